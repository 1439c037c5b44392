// Nudges the virtual table to the player's real one during play, without a menu: the right thumbstick
// raises or lowers it, the left one brings it nearer or farther, in 2 cm steps with key repeat. Each step
// moves the rig at once and shows the new offset in a small toast before the eyes; the settings are
// saved a second after the last step, once both sticks are let go.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/xr/XrDevice.h"

namespace qz::vr {

class VRSceneBootstrap;

class VRTableHeightToast : public engine::Component {
public:
    static constexpr float HoldSeconds = 1.2f, FadeSeconds = 0.3f;

    static VRTableHeightToast* Create();
    void Show(const std::string& text);
    engine::Label* TextLabel() const { return label.Get(); }
    float Alpha() const;

protected:
    void OnLateStep() override;

private:
    engine::Ref<engine::CanvasGroup> group;
    engine::Ref<engine::Label> label;
    double shownAt = -100;
};

class VRTableHeightStick : public engine::Component {
public:
    static constexpr float PressThreshold = 0.7f, ReleaseThreshold = 0.4f;
    static constexpr float RepeatDelay = 0.45f, RepeatInterval = 0.18f, SaveDelay = 1.0f;
    static constexpr float Step = 0.02f;

    // One stick: which hand's it is (none when unread), the direction held and when it repeats.
    struct Channel {
        std::optional<engine::xr::Hand> action;
        int heldDirection = 0;
        double nextRepeatAt = 0;
    };

    static VRTableHeightStick* Attach(engine::Object* host, VRSceneBootstrap* sceneBootstrap);
    static int ResolveDirection(float vertical, int held);

    void StepHeight(int direction);
    void StepDepth(int direction);
    void ShowToast(const std::string& label, float offset);
    void SaveIfPending(bool force);
    bool SavePending() const { return saveAt >= 0; }
    VRTableHeightToast* Toast() const { return toast.Get(); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;

private:
    void UpdateChannel(Channel& channel, void (VRTableHeightStick::*step)(int));

    Channel height, depth;
    engine::Ref<VRSceneBootstrap> sceneBootstrap;
    double saveAt = -1;
    engine::Ref<VRTableHeightToast> toast;
};

}  // namespace qz::vr
