/*
 * Decides once, on creation, what remains of the corner it sits on: at an online table the whole
 * object is switched off and nothing is built, otherwise pachinko is put away and the darts hanger
 * is made from the same root.
 */
#include "vr/minigames/VRFreeMiniGames.h"

#include <string>

#include "engine/scene/Object.h"
#include "vr/minigames/VRDartsHanger.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/scene/VRNetBootstrap.h"

namespace qz::vr {

using namespace engine;

void VRFreeMiniGames::OnCreated() {
    if (VRNetBootstrap::IsOnline()) {
        GetObject().SetActive(false);
        return;
    }
    // While pachinko is switched off its boards, and each board's stand, are put away.
    if (!VRFeatureFlags::MeatPachinko)
        for (VRPachinkoBoard* board : GetObject().GetComponentsInChildren<VRPachinkoBoard>(true)) {
            const std::string stand = board->GetObject().Name() + "_PachinkoStand";
            // Only direct children are compared, and the first match ends the search.
            for (size_t i = 0; i < GetObject().ChildCount(); ++i)
                if (GetObject().Child(i).Name() == stand) {
                    GetObject().Child(i).SetActive(false);
                    break;
                }
            board->GetObject().SetActive(false);
        }
    VRDartsHanger::Create(GetTransform());
}

}  // namespace qz::vr
