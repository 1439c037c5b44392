// Shows a controller ray's line only where it helps: over an interface, over meat that the ray itself
// hovers, or while a menu is open. While the hand holds meat the line is hidden and the ray presses no
// interface, so that letting go of a piece over a menu never clicks it.
#pragma once

#include "engine/scene/Component.h"

namespace qz::engine::xr {
class XrRayInteractor;
}

namespace qz::vr {

class VRMeatInteractor;

class VRRayVisibilityController : public engine::Component {
public:
    // The game is paused or the free table's leave dialog is open.
    static bool IsMenuOpen();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;

private:
    engine::Ref<engine::xr::XrRayInteractor> ray;
    engine::Ref<VRMeatInteractor> meatInteractor;
    int enteredSubscription = -1, exitedSubscription = -1;
};

}  // namespace qz::vr
