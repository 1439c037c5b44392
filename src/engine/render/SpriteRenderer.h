// A flat picture in the world: a quad of `size` metres facing -z (toward a camera that looks along +z),
// showing part of a texture in a colour, blended and seen from both sides, in sorting order with the
// other transparent things. With no texture it is a plain coloured block.
#pragma once

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace qz::engine {

class Texture;

class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
public:
    SpriteRenderer();
    SpriteRenderer(const SpriteRenderer& other);

    std::shared_ptr<Texture> texture;  // none: white
    Vec4 uvRect{0, 0, 1, 1};           // x, y, width, height in the texture, v = 0 at the bottom
    Vec2 size{1.0f};                   // metres
    Vec2 pivot{0.5f};                  // the point of the quad at the object, 0 to 1
    Vec4 color{1.0f};

    Bounds WorldBounds() const override;
    void Collect(Frame& frame) override;

    // Unlit, blended, both sides, transparent queue: shared by every sprite.
    static std::shared_ptr<Material> DefaultMaterial();

private:
    void Rebuild();

    std::shared_ptr<Mesh> mesh;
    Vec4 builtUv{-1.0f};
    Vec2 builtSize{-1.0f}, builtPivot{-1.0f};
};

}  // namespace qz::engine
