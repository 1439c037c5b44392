#include "vr/minigames/VRFreeMiniGames.h"

#include "engine/scene/Object.h"
#include "vr/minigames/VRDartsHanger.h"
#include "vr/scene/VRNetBootstrap.h"

namespace qz::vr {

using namespace engine;

void VRFreeMiniGames::OnCreated() {
    if (VRNetBootstrap::IsOnline()) {
        GetObject().SetActive(false);
        return;
    }
    // Pachinko's boards and their stands are not built yet; while the switch is off there is none to hide.
    static_assert(!VRFeatureFlags::MeatPachinko);
    VRDartsHanger::Create(GetTransform());
}

void VRFreeMiniGames::OnStart() {
    if (VRNetBootstrap::IsOnline()) return;
    if (VRDartsHanger* hanger = VRDartsHanger::Current()) VRDartsCallButton::Create(hanger);
}

}  // namespace qz::vr
