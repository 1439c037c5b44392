/*
 * Polls both controllers' menu buttons in a frame-loop hook and raises an event, which the
 * component turns into the manager's BackMenu call. Enabling the component sets up the hook and
 * then the subscription, and disabling drops both. Zero stands for no hook and a negative number
 * for no subscription, so repeated calls add nothing twice.
 */
#include "vr/scene/VRPauseInput.h"

#include "engine/scene/Scene.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"

namespace qz::vr {

using namespace engine;

void VRMenuButtonAction::Enable() {
    if (hook) return;
    // After the headset's frame has been read, before anything steps.
    hook = FrameLoop::AddHook(
        FrameLoop::Phase::Input,
        [this] {
            if (!xr::XrSystem::IsActive()) return;
            // Both hands share one test, so pressing the two buttons in the same frame still
            // raises a single event.
            if (xr::XrSystem::GetHand(xr::Hand::Left).menuButton.WasPressedThisFrame() ||
                xr::XrSystem::GetHand(xr::Hand::Right).menuButton.WasPressedThisFrame())
                performed.Raise();
        },
        -1000);
}

void VRMenuButtonAction::Disable() {
    if (hook) FrameLoop::RemoveHook(hook);
    hook = 0;
}

void VRPauseInput::OnEnabled() {
    menuAction.Enable();
    if (subscription < 0) subscription = menuAction.performed.Subscribe(this, [this] { OnMenuPerformed(); });
}

void VRPauseInput::OnDisabled() {
    if (subscription >= 0) menuAction.performed.Unsubscribe(subscription);
    subscription = -1;
    menuAction.Disable();
}

void VRPauseInput::OnMenuPerformed() {
    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->IsInitialized() || manager->IsResultPhase()) return;
    manager->BackMenu();
}

}  // namespace qz::vr
