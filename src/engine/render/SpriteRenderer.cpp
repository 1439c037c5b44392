/*
 * Draws a quad through a mesh that each sprite owns and a material that all share. Collect
 * rebuilds the quad only when its rectangle, size or pivot changed, then puts texture and colour
 * in the overrides, so changing those never touches the mesh.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/QuadMesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"

namespace qz::engine {

SpriteRenderer::SpriteRenderer() : mesh(Mesh::Create({}, true)) {
    materials = {DefaultMaterial()};
    castShadows = false;
    receiveShadows = false;
}

// A copy draws with a mesh of its own.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Cloneable(other),
      texture(other.texture),
      uvRect(other.uvRect),
      size(other.size),
      pivot(other.pivot),
      color(other.color),
      mesh(Mesh::Create({}, true)) {}

std::shared_ptr<Material> SpriteRenderer::DefaultMaterial() {
    static const auto material = Material::CreateTransparent("unlit", "Default-Sprite");
    return material;
}

void SpriteRenderer::Rebuild() {
    // The built values start at -1 and are not copied, so a new sprite or a copy fills its empty
    // mesh on the first Collect.
    if (builtUv == uvRect && builtSize == size && builtPivot == pivot) return;
    MeshData& data = mesh->Edit();
    QuadMesh::Clear(data);
    // Puts the pivot at the origin: size 2 by 1 with pivot 0.5 spans -1 to 1 across and -0.5 to
    // 0.5 up.
    const Vec2 min = -pivot * size;
    QuadMesh::AddRect(data, min, min + size, uvRect, Vec4(1.0f));
    QuadMesh::Finish(data);
    builtUv = uvRect;
    builtSize = size;
    builtPivot = pivot;
}

Bounds SpriteRenderer::WorldBounds() const {
    const Vec2 min = -pivot * size;
    return Bounds{Vec3(min, 0.0f), Vec3(min + size, 0.0f)}.Transformed(GetTransform().LocalToWorld());
}

void SpriteRenderer::Collect(Frame& frame) {
    Rebuild();
    // The picture and colour are this sprite's own values over the shared material.
    SetColorOverride("_Color", color);
    // White is set explicitly, so that a texture taken away does not linger in the overrides.
    Overrides().Set(MaterialProperty::MainTexture, texture ? texture : Texture::White());
    AddItems(frame, *mesh, GetTransform().LocalToWorld(), WorldBounds());
}

}  // namespace qz::engine
