/*
 * Draws the charcoal mesh a second time with an unlit additive material and hands that same
 * material to a CharcoalGlow component on the new object.
 */
#include "content/table/CharcoalGlowModel.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "match/table/CharcoalGlow.h"

namespace qz::content {

using namespace engine;

void AddCharcoalGlow(Object& table) {
    Object& glow = Object::Create("CharcoalGlow", &table);
    glow.GetTransform().SetLocalPosition({0, 0.0005f, 0});  // just over the lumps, so it never fights them
    auto& renderer = glow.AddComponent<MeshRenderer>();
    renderer.mesh = LoadMeshNow("grill/charcoal.mesh");
    auto material = Material::Create("unlit", "charcoal glow");
    material->SetMainTexture(LoadTextureNow("grill/charcoal_glow.png"));
    // Additive blending can only brighten: black parts of the mask add nothing, so the lumps
    // already drawn show through there.
    material->blend = BlendMode::Additive;
    material->depthWrite = false;
    material->queue = RenderQueue::Transparent;
    renderer.materials.push_back(material);
    renderer.castShadows = false;
    glow.AddComponent<CharcoalGlow>().material = material;
}

}  // namespace qz::content
