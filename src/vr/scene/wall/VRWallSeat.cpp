/*
 * Copies the eye and forward of the bootstrap that Find returns into a seat, or gives none without
 * a usable one.
 */
#include "vr/scene/wall/VRWallSeat.h"

#include "vr/scene/VRSceneBootstrap.h"

namespace qz::vr {

std::optional<VRWallSeat> VRWallSeat::FromBootstrap(bool activeOnly) {
    VRSceneBootstrap* bootstrap = VRSceneBootstrap::Find();
    if (!bootstrap || (activeOnly && !bootstrap->GetObject().ActiveInHierarchy())) return std::nullopt;
    return VRWallSeat{bootstrap->SeatEye(), bootstrap->SeatForward()};
}

}  // namespace qz::vr
