// Puts the solo player's hands on a headset rig: a tool point in front of each controller with the hand
// that grabs through it and the highlight of what it would take, and the mouth under the head, where a
// piece brought close is eaten.
#pragma once

#include "engine/xr/XrRig.h"

namespace qz::vr {

class VRMeatInteractor;
class VRHeadFollower;

struct VRHandRig {
    // Where the tools pinch, in the controller's frame (m): at the tips of the tongs and chopsticks, whose
    // models stand centred 0.13 ahead of the controller with their hand ends in the palm.
    static inline const engine::Vec3 ToolTip{0.0f, 0.0f, 0.24f};

    VRMeatInteractor* left = nullptr;
    VRMeatInteractor* right = nullptr;
    VRHeadFollower* mouth = nullptr;

    static VRHandRig Attach(engine::xr::XrRig& rig);
};

}  // namespace qz::vr
