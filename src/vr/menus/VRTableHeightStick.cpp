/*
 * Turns the thumbsticks into steps of the table's offsets, the right stick for height and the left
 * for distance, and shows the result in a fading toast on the headset's display. OnStep runs each
 * stick through UpdateChannel, which settles the direction, times the repeats and calls StepHeight
 * or StepDepth. Those clamp the saved offset, pass it to the scene bootstrap and put off the save.
 * Both sticks share one pending save, written when the delay has passed and both are at rest, or
 * at once when the component is disabled.
 */
#include "vr/menus/VRTableHeightStick.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "shell/app/SystemManager.h"
#include "vr/menus/VRSettingsExtras.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRHudLock.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"
#include "vr/scene/wall/VRWorldPanel.h"

namespace qz::vr {

using namespace engine;

// ---- Toast ----

VRTableHeightToast* VRTableHeightToast::Create() {
    VRHudLock& hud = VRHudLock::GetOrCreate();
    Object& object = Object::Create("VRTableHeightToast", &hud.GetObject());
    RectTransform& rect = AddRect(object);
    // Stretched over the whole of its parent; the visible panel below is a small child of it.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    auto& toast = object.AddComponent<VRTableHeightToast>();
    auto& group = object.AddComponent<CanvasGroup>();
    // Starts invisible and lets pointer rays through, so the toast does not get in the way of what
    // lies behind it.
    group.alpha = 0;
    group.blocksRaycasts = false;
    toast.group = Ref<CanvasGroup>(group);
    hud.AttachContent(&rect);
    // The negative height hangs the panel 18 degrees below the middle of the view.
    RectTransform& panel =
        VRWorldPanel::CreateRect("Panel", object, {560, 90}, {0, -VRHudLock::CanvasUnitsForAngle(18)});
    VRWorldPanel::AddImage(panel, {0, 0, 0, 0.72f});
    toast.label =
        Ref<Label>(VRWorldPanel::AddLabel(panel.GetObject(), "Label", {520, 80}, {0, 0}, 44, {1, 1, 1, 1},
                                          text::HorizontalAlign::Center, text::VerticalAlign::Middle, ""));
    VRUIAlwaysOnTop::Attach(&object);
    return &toast;
}

// Another call during the hold or the fade starts the time again at full strength, so a run of
// steps keeps one toast up with changing words.
void VRTableHeightToast::Show(const std::string& text) {
    if (label) label->SetText(text);
    shownAt = Time::UnscaledSinceStart();
    if (group) group->alpha = 1;
}

float VRTableHeightToast::Alpha() const {
    return group ? group->alpha : 0;
}

void VRTableHeightToast::OnLateStep() {
    if (!group) return;
    // Full strength up to HoldSeconds, then a straight fall: half of FadeSeconds later alpha is
    // 0.5. The clamp keeps it at 0 afterwards, and the object stays for the next Show.
    const double e = Time::UnscaledSinceStart() - shownAt;
    group->alpha = e < HoldSeconds
                       ? 1.0f
                       : std::clamp(1.0f - static_cast<float>(e - HoldSeconds) / FadeSeconds, 0.0f, 1.0f);
}

// ---- Sticks ----

VRTableHeightStick* VRTableHeightStick::Attach(Object* host, VRSceneBootstrap* sceneBootstrap) {
    // Needs both arguments. A second call reuses the stick already on the host and points it at
    // the new bootstrap.
    if (!host || !sceneBootstrap) return nullptr;
    auto* stick = host->GetComponent<VRTableHeightStick>();
    if (!stick) stick = &host->AddComponent<VRTableHeightStick>();
    stick->sceneBootstrap = Ref<VRSceneBootstrap>(*sceneBootstrap);
    return stick;
}

void VRTableHeightStick::OnEnabled() {
    height.action = xr::Hand::Right;
    depth.action = xr::Hand::Left;
}

void VRTableHeightStick::OnDisabled() {
    // No further step will come to write a pending save, so it is forced out here, whatever the
    // delay or the sticks say.
    height.action.reset();
    depth.action.reset();
    SaveIfPending(true);
}

int VRTableHeightStick::ResolveDirection(float vertical, int held) {
    // Multiplying by the held direction lets one test serve both ways: -0.8 held at -1 gives 0.8.
    // A held direction lasts until the stick falls to ReleaseThreshold, while a new one must pass
    // PressThreshold. A stick swung right across makes the product negative and goes on to the
    // tests for a new press.
    if (held != 0 && vertical * static_cast<float>(held) > ReleaseThreshold) return held;
    if (vertical > PressThreshold) return 1;
    if (vertical < -PressThreshold) return -1;
    return 0;
}

void VRTableHeightStick::OnStep() {
    // Ahead of the pause test, so a change made just before a pause is still saved during it.
    SaveIfPending(false);
    GameManager* manager = GameManager::Instance();
    if (sceneBootstrap && !GameDeltaTime::IsPause && manager && manager->CanAdjustVRTable()) {
        UpdateChannel(height, &VRTableHeightStick::StepHeight);
        UpdateChannel(depth, &VRTableHeightStick::StepDepth);
    } else {
        height.heldDirection = depth.heldDirection = 0;  // a hold does not outlast a pause
    }
}

// Both sticks share this timing; the member pointer says which offset a step moves.
void VRTableHeightStick::UpdateChannel(Channel& channel, void (VRTableHeightStick::*step)(int)) {
    if (!channel.action || !xr::XrSystem::IsActive()) {
        channel.heldDirection = 0;
        return;
    }
    const double t = Time::UnscaledSinceStart();
    const float y = xr::XrSystem::GetHand(*channel.action).stick.y;
    const int direction = ResolveDirection(y, channel.heldDirection);
    if (direction == 0) {
        channel.heldDirection = 0;
        return;
    }
    // A new direction steps at once and then waits for RepeatDelay; while it is held, further
    // steps follow at RepeatInterval.
    if (direction != channel.heldDirection) {
        channel.heldDirection = direction;
        channel.nextRepeatAt = t + RepeatDelay;
        (this->*step)(direction);
    } else if (t >= channel.nextRepeatAt) {
        // Counted from now and not from the time that was due, so a long frame gives one step and
        // not a burst to catch up.
        channel.nextRepeatAt = t + RepeatInterval;
        (this->*step)(direction);
    }
}

void VRTableHeightStick::StepHeight(int direction) {
    const float a = VRSceneBootstrap::ResolveSavedTableHeightOffset();
    const float b =
        std::clamp(a + Step * static_cast<float>(direction), VRSceneBootstrap::TableHeightOffsetMin,
                   VRSceneBootstrap::TableHeightOffsetMax);
    // At either limit the clamp leaves the value unchanged, so nothing is set or saved, yet the
    // toast still appears and shows the player the limit.
    if (!Math::Approximately(a, b) && sceneBootstrap) {
        sceneBootstrap->SetTableHeightOffset(b);
        saveAt = Time::UnscaledSinceStart() + SaveDelay;
    }
    // Reads the offset back, so the toast shows what is stored and not what was asked for.
    ShowToast(VRSettingsExtras::GetTableHeightLabel(), VRSceneBootstrap::ResolveSavedTableHeightOffset());
}

void VRTableHeightStick::StepDepth(int direction) {
    const float a = VRSceneBootstrap::ResolveSavedTableDepthOffset();
    // The sign is the reverse of the height's: pushing the stick up lowers the distance offset.
    const float b = std::clamp(a - Step * static_cast<float>(direction),
                               VRSceneBootstrap::TableDepthOffsetMin, VRSceneBootstrap::TableDepthOffsetMax);
    if (!Math::Approximately(a, b) && sceneBootstrap) {
        sceneBootstrap->SetTableDepthOffset(b);
        saveAt = Time::UnscaledSinceStart() + SaveDelay;
    }
    ShowToast(VRSettingsExtras::GetTableDepthLabel(), VRSceneBootstrap::ResolveSavedTableDepthOffset());
}

void VRTableHeightStick::ShowToast(const std::string& label, float offset) {
    // Made at the first step that needs it, and again if the earlier toast is gone.
    if (!toast)
        if (VRTableHeightToast* made = VRTableHeightToast::Create()) toast = Ref<VRTableHeightToast>(*made);
    if (toast) toast->Show(label + "  " + VRSettingsExtras::FormatTableHeightOffset(offset));
}

void VRTableHeightStick::SaveIfPending(bool force) {
    // A negative time means that nothing is waiting to be saved.
    if (saveAt < 0) return;
    // Each step moves saveAt on, and a held stick blocks the save as well, so a whole run of steps
    // ends in one write.
    if (!force &&
        (Time::UnscaledSinceStart() < saveAt || height.heldDirection != 0 || depth.heldDirection != 0))
        return;
    saveAt = -1;
    if (SystemManager::IsInitialized())
        if (SystemManager* system = SystemManager::Current()) system->SaveAsync().Forget();
}

}  // namespace qz::vr
