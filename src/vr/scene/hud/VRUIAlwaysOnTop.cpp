/*
 * Makes interface graphics draw over scene geometry and keeps them that way as widgets and
 * materials change. Attach puts a watcher on a root, and its Rescan sorts the graphics below into
 * two groups. Labels are tracked by the watcher and switched again in every late step, while other
 * graphics get a component that swaps in a patched material copy.
 */
#include "vr/scene/hud/VRUIAlwaysOnTop.h"

#include "engine/core/Time.h"
#include "engine/render/Material.h"

namespace qz::vr {

using namespace engine;

std::unordered_set<uint64_t>& VRTextZTest::Applied() {
    static std::unordered_set<uint64_t> applied;
    return applied;
}

void VRTextZTest::ApplyAlways(Material* material) {
    if (!material) return;
    // Only the first call for an instance id writes the property, which makes the repeated calls
    // from OnLateStep cheap. The set holds ids, so it keeps no material alive.
    if (Applied().insert(material->InstanceId()).second)
        material->SetInt(MaterialProperty::DepthTest, AlwaysZTest);
}

void VRTextZTest::ApplyAlways(Label* text) {
    if (!text) return;
    if (text->material) ApplyAlways(text->material.get());
    text->drawOverGeometry = true;
}

std::shared_ptr<Material> VRUIZTestAlways::GetModifiedMaterial(
    const std::shared_ptr<Material>& baseMaterial) {
    // After the first Apply the graphic holds the patched copy itself, so the next late step ends
    // here instead of copying the copy.
    if (!baseMaterial || baseMaterial == patched) return baseMaterial;
    // With the same shader the existing copy is refreshed in place and its pointer stays valid;
    // another shader needs a new copy.
    if (patched && patched->SameShader(*baseMaterial)) {
        patched->CopyPropertiesFrom(*baseMaterial);
    } else {
        patched = baseMaterial->Copy();
    }
    // Must follow the copying, which brings over the base material's own depth test.
    patched->SetInt(MaterialProperty::DepthTest, VRTextZTest::AlwaysZTest);
    return patched;
}

void VRUIZTestAlways::Apply() {
    Graphic* graphic = GetComponent<Graphic>();
    if (!graphic) return;
    // The interface's own material has a twin that draws over geometry; a graphic's own material gets
    // an owned copy.
    if (!graphic->material) {
        graphic->drawOverGeometry = true;
        return;
    }
    graphic->material = GetModifiedMaterial(graphic->material);
}

VRUIAlwaysOnTop* VRUIAlwaysOnTop::Attach(Object* target) {
    if (!target) return nullptr;
    auto& component = target->GetOrAddComponent<VRUIAlwaysOnTop>();
    component.Rescan();
    return &component;
}

void VRUIAlwaysOnTop::Rescan() {
    nextRescanTime = Time::UnscaledSinceStart() + RescanInterval;
    // Rebuilt from nothing, so labels that were destroyed or moved out of the subtree drop off the
    // list.
    trackedTexts.clear();
    for (Graphic* graphic : GetObject().GetComponentsInChildren<Graphic>(true)) {
        if (auto* text = dynamic_cast<Label*>(graphic)) {
            trackedTexts.emplace_back(text);
        } else if (!graphic->GetObject().GetComponent<VRUIZTestAlways>()) {
            // Repeated scans meet the same graphics, hence the check for an existing component.
            // Apply runs here so that a new widget need not wait for its own late step.
            graphic->GetObject().AddComponent<VRUIZTestAlways>().Apply();
        }
    }
}

void VRUIAlwaysOnTop::OnLateStep() {
    if (Time::UnscaledSinceStart() >= nextRescanTime) Rescan();
    for (const auto& ref : trackedTexts)
        if (Label* text = ref.Get(); text && text->IsActiveAndEnabled()) VRTextZTest::ApplyAlways(text);
}

}  // namespace qz::vr
