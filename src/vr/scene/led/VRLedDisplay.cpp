/*
 * Gives one named mesh under a model its own material and feeds that material the picture to show.
 * The pointer from SetupMaterial, null included, can go straight to Apply, which does nothing
 * without a material.
 */
#include "vr/scene/led/VRLedDisplay.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace qz::vr {

using namespace engine;

std::shared_ptr<Material> VRLedDisplay::SetupMaterial(Object* model, const std::string& name,
                                                      const std::string& owner) {
    if (model)
        for (MeshRenderer* renderer : model->GetComponentsInChildren<MeshRenderer>(true)) {
            if (renderer->GetObject().Name() != name) continue;
            std::shared_ptr<Material> shared = renderer->SharedMaterial();
            // The copy keeps later changes to this face off other renderers that share the
            // material; a renderer without a material gets a new "led" one.
            std::shared_ptr<Material> copy = shared ? shared->Copy() : Material::Create("led");
            copy->name = name + " (Instance)";
            renderer->SetSharedMaterial(copy);
            renderer->castShadows = false;
            return copy;
        }
    Log::Warning("[{}] 表示面が見つかりません: {}", owner, name);
    return nullptr;
}

void VRLedDisplay::Apply(Material* material, std::shared_ptr<Texture> texture, IVec2 grid, IVec2 source,
                         float scrollDotsPerSecond) {
    if (!material) return;
    material->SetMainTexture(texture ? std::move(texture) : Texture::Black());
    // One vector carries both sizes: the face's dots in x and y, the content's in z and w.
    material->SetVector("_Grid", Vec4(grid.x, grid.y, source.x, source.y));
    material->SetVector("_Scroll",
                        scrollDotsPerSecond > 0.0f ? Vec4(scrollDotsPerSecond, source.x, 0, 0) : Vec4(0.0f));
}

}  // namespace qz::vr
