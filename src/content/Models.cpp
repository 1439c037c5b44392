#include "content/Models.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"

namespace qz::content {

using namespace engine;

std::shared_ptr<Material> LitMaterial(const Surface& surface) {
    auto material = Material::Create("lit", surface.texture);
    if (!surface.texture.empty()) material->SetMainTexture(LoadTextureNow(surface.texture));
    material->SetColor(surface.color);
    material->SetFloat("_Smoothness", surface.smoothness);
    material->SetFloat("_Specular", surface.specular);
    return material;
}

Object& AddModel(Object* parent, std::string name, const std::string& meshAddress,
                 const std::vector<Surface>& surfaces, Vec3 position, Quat rotation) {
    Object& object = Object::Create(std::move(name), parent);
    object.GetTransform().SetLocalPositionAndRotation(position, rotation);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = LoadMeshNow(meshAddress);
    for (const Surface& surface : surfaces) renderer.materials.push_back(LitMaterial(surface));
    return object;
}

}  // namespace qz::content
