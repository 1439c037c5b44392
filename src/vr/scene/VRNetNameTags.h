// Two small pieces of the online headset table. The name tags float each other player's name over their
// avatar's head, turned to the viewer, in place of the flat cursors' name labels (kept hidden while the
// tags live). The quit dialog asks whether to leave the match for the title; the menu button toggles it
// during online play, where the pause menu never opens.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"

namespace qz {
class PlayerAvatarSync;
}

namespace qz::engine {
class Button;
class Renderer;
class WorldLabel;
namespace xr {
class XrRig;
}
}  // namespace qz::engine

namespace qz::vr {

class VRNetNameTagController : public engine::Component {
public:
    static constexpr float NameTagFontSize = 36;
    static constexpr float NameTagScale = 0.01f;
    static constexpr float NameTagHeight = 0.28f;     // m over the head anchor
    static constexpr float NameTagClearance = 0.12f;  // m over the top of the avatar's model
    static constexpr float ReconcileIntervalSeconds = 0.5f;

    static VRNetNameTagController* Attach(engine::Object* host);
    engine::Transform* HeadCamera() const;
    // Where a tag goes: over the head anchor, or over the model's top when that is higher.
    static float TagHeight(float headAnchorY, const std::vector<engine::Renderer*>& renderers);
    void Reconcile();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;
    void OnLateStep() override;

private:
    struct NameTagEntry {
        engine::Ref<engine::WorldLabel> text;
        std::vector<engine::Ref<engine::Renderer>> renderers;
    };
    void CreateTag(PlayerAvatarSync& avatar);

    std::unordered_map<engine::Ref<PlayerAvatarSync>, NameTagEntry> nameTags;
    std::vector<engine::Renderer*> liveRenderers;  // kept from frame to frame
    engine::Ref<engine::xr::XrRig> xrOrigin;
    double nextReconcileTime = 0;
    int spawnedSubscription = -1;
};

class VRNetQuitDialog : public engine::Component {
public:
    static constexpr int TextIdMessage = 2015, TextIdYes = 2016, TextIdNo = 2017;

    // Built hidden on the flat interface's root canvas; none without one.
    static VRNetQuitDialog* Create();
    void Toggle();
    bool IsOpen() const;
    engine::Button* YesButton() const { return yes.Get(); }
    engine::Button* NoButton() const { return no.Get(); }

private:
    void Build(engine::Object& canvas);

    engine::Ref<engine::Object> panel;
    engine::Ref<engine::Button> yes, no;
};

}  // namespace qz::vr
