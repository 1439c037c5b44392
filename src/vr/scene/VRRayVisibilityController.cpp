/*
 * Decides each step whether a controller's ray may work interfaces and whether its line is drawn,
 * from what the hand holds, what the ray meets and whether a menu is open. The hover events change
 * the line as soon as the ray enters or leaves a panel, and the next step settles it again with
 * the held meat taken into account.
 */
#include "vr/scene/VRRayVisibilityController.h"

#include "engine/scene/Object.h"
#include "engine/xr/XrRayInteractor.h"
#include "foundation/core/GameDeltaTime.h"
#include "shell/online/FreeMultiExitDialog.h"
#include "vr/hands/interaction/VRMeatInteractor.h"

namespace qz::vr {

using namespace engine;

bool VRRayVisibilityController::IsMenuOpen() {
    return GameDeltaTime::IsPause || FreeMultiExitDialog::IsOpen();
}

void VRRayVisibilityController::OnCreated() {
    ray = Ref<xr::XrRayInteractor>(GetObject().GetComponent<xr::XrRayInteractor>());
    meatInteractor = Ref<VRMeatInteractor>(GetObject().GetComponentInParent<VRMeatInteractor>(true));
}

void VRRayVisibilityController::OnEnabled() {
    xr::XrRayInteractor* r = ray.Get();
    if (!r) return;
    r->SetLineVisible(false);
    enteredSubscription = r->uiHoverEntered.Subscribe(this, [this] {
        if (xr::XrRayInteractor* live = ray.Get()) live->SetLineVisible(true);
    });
    exitedSubscription = r->uiHoverExited.Subscribe(this, [this] {
        // On leaving a panel the line goes out, unless an open menu still needs aiming at.
        if (xr::XrRayInteractor* live = ray.Get()) live->SetLineVisible(IsMenuOpen());
    });
}

void VRRayVisibilityController::OnDisabled() {
    if (xr::XrRayInteractor* r = ray.Get()) {
        if (enteredSubscription >= 0) r->uiHoverEntered.Unsubscribe(enteredSubscription);
        if (exitedSubscription >= 0) r->uiHoverExited.Unsubscribe(exitedSubscription);
    }
    enteredSubscription = exitedSubscription = -1;
}

void VRRayVisibilityController::OnStep() {
    xr::XrRayInteractor* r = ray.Get();
    if (!r) return;
    const VRMeatInteractor* hand = meatInteractor.Get();
    // Without a meat interactor the hand counts as empty, so the ray still works panels and menus.
    const bool holding = hand && hand->IsHolding();
    r->SetUiInteraction(!holding);
    // The line shows what the ray would work: a panel, a vegetable it found, or an open menu.
    const bool rayTarget = hand && hand->IsRayHover() && hand->CurrentHoverTarget();
    r->SetLineVisible(!holding && (r->IsOverUi() || rayTarget || IsMenuOpen()));
}

}  // namespace qz::vr
