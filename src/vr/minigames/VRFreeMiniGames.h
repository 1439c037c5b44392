// The build switches of the headset's mini-games, and the free table's mini-game corner: the corner
// holds the dart board (and the pachinko boards with their stands); it is taken away at an online
// table, keeps pachinko hidden while it is switched off, and hands the dart board to the darts hanger.
#pragma once

#include "engine/scene/Component.h"

namespace qz::vr {

struct VRFeatureFlags {
    static constexpr bool MeatPachinko = false;
    static constexpr bool ResultLeaderboard = true;
};

class VRFreeMiniGames : public engine::Component {
protected:
    void OnCreated() override;
};

}  // namespace qz::vr
