// Keeps headset panels readable through the table, the grill and the hands: their materials draw with
// the depth test off ("GUIZTestMode" 8). `VRTextZTest` switches a text or a material once;
// `VRUIZTestAlways` gives one graphic a material copy of its own that draws on top; `VRUIAlwaysOnTop`
// keeps a whole subtree on top, looking again every half second for widgets added since.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"

namespace qz::vr {

class VRTextZTest {
public:
    static constexpr int AlwaysZTest = 8;
    // Switches a material to depth test always; each material once in the application's run.
    static void ApplyAlways(engine::Material* material);
    // A text draws with its own font materials, which follow the label's over-geometry switch.
    static void ApplyAlways(engine::Label* text);

private:
    static std::unordered_set<uint64_t>& Applied();
};

// On one graphic: the material it draws with becomes an owned copy with the depth test off.
class VRUIZTestAlways : public engine::Cloneable<VRUIZTestAlways> {
public:
    VRUIZTestAlways() = default;
    // A copy (a cloned button) makes its own material copy.
    VRUIZTestAlways(const VRUIZTestAlways& other) : Cloneable(other) {}

    // The material to draw with in place of `baseMaterial`: the owned copy, kept while the shader stays.
    std::shared_ptr<engine::Material> GetModifiedMaterial(
        const std::shared_ptr<engine::Material>& baseMaterial);
    // Puts the graphic on its object on top now.
    void Apply();
    const std::shared_ptr<engine::Material>& Patched() const { return patched; }

protected:
    void OnEnabled() override { Apply(); }
    void OnLateStep() override { Apply(); }
    int ExecutionOrder() const override { return 150; }

private:
    std::shared_ptr<engine::Material> patched;
};

class VRUIAlwaysOnTop : public engine::Cloneable<VRUIAlwaysOnTop> {
public:
    VRUIAlwaysOnTop() = default;
    // A copy looks through its own subtree when it is enabled.
    VRUIAlwaysOnTop(const VRUIAlwaysOnTop& other) : Cloneable(other) {}

    static constexpr float RescanInterval = 0.5f;  // seconds, unscaled

    static VRUIAlwaysOnTop* Attach(engine::Object* target);
    void Rescan();
    const std::vector<engine::Ref<engine::Label>>& TrackedTexts() const { return trackedTexts; }

protected:
    void OnEnabled() override { Rescan(); }
    void OnLateStep() override;

private:
    std::vector<engine::Ref<engine::Label>> trackedTexts;
    double nextRescanTime = 0;
};

}  // namespace qz::vr
