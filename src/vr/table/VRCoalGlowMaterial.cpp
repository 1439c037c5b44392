/*
 * Attach hands the flat glow's material and hottest colour to a component on the same object,
 * which then recolours that shared material every step.
 */
#include "vr/table/VRCoalGlowMaterial.h"

#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "match/table/CharcoalGlow.h"
#include "match/table/HeatController.h"

namespace qz::vr {

using namespace engine;

VRCoalGlowMaterial* VRCoalGlowMaterial::Attach(Object& table) {
    CharcoalGlow* flat = table.GetComponentInChildren<CharcoalGlow>(true);
    if (!flat || !flat->material) return nullptr;
    auto& glow = flat->GetObject().AddComponent<VRCoalGlowMaterial>();
    glow.material = flat->material;
    glow.hottest = flat->hottest;
    glow.material->EnableKeyword(Keyword);
    // Both drivers write to one material, so the flat one must stop before this one's first step.
    flat->SetEnabled(false);
    glow.OnStep();
    return &glow;
}

void VRCoalGlowMaterial::OnStep() {
    if (!material) return;
    material->SetColor(
        CharcoalGlow::GlowFor(HeatController::LEVEL_MAX, static_cast<float>(Time::SinceStart()), hottest));
}

}  // namespace qz::vr
