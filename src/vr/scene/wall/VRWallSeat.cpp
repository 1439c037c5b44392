#include "vr/scene/wall/VRWallSeat.h"

namespace qz::vr {

std::optional<VRWallSeat> VRWallSeat::FromBootstrap(bool) {
    return std::nullopt;
}

}  // namespace qz::vr
