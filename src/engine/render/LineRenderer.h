// A line through points, with a width and colour that run from its start to its end, always facing the
// camera: the controller's ray, guides.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/render/LineStrip.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace qz::engine {

class LineRenderer : public Cloneable<LineRenderer, Renderer> {
public:
    LineRenderer();
    LineRenderer(const LineRenderer& other);

    std::vector<Vec3> positions;
    float startWidth = 0.005f, endWidth = 0.005f;  // metres
    Vec4 startColor{1.0f}, endColor{1.0f};
    bool useWorldSpace = true;  // otherwise the points move with the object
    bool loop = false;

    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    // Keeps the list's storage: a line set anew each frame allocates nothing.
    void SetPositions(std::initializer_list<Vec3> points) { positions.assign(points); }

    Bounds WorldBounds() const override;
    void Collect(Frame& frame) override;

    // Unlit, blended, seen from both sides.
    static std::shared_ptr<Material> DefaultMaterial();

private:
    std::shared_ptr<Mesh> mesh;
    std::vector<LinePoint> points;
};

}  // namespace qz::engine
