// Draws a mesh where its object is, one material slot per sub-mesh.
#pragma once

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace qz::engine {

class MeshRenderer : public Cloneable<MeshRenderer, Renderer> {
public:
    std::shared_ptr<Mesh> mesh;

    Bounds WorldBounds() const override;
    void Collect(Frame& frame) override;
};

}  // namespace qz::engine
