// Sends the pause menu's Exit to title through the headset's own way back: behind the black fade, with
// the headset's resets, to the headset's title. The flat menu keeps its own handler, which now hangs on a
// hidden stand-in button, so it never runs as well.
#pragma once

#include "engine/scene/Component.h"

namespace qz {
class MenuPause;
}

namespace qz::vr {

class VRExitToTitleOverride : public engine::Component {
public:
    static constexpr const char* DummyName = "ExitToTitle_Dummy(VR)";

    bool IsRerouted() const { return rerouted; }
    bool HasRun() const { return executed; }

protected:
    void OnCreated() override;

private:
    void Run();

    engine::Ref<MenuPause> pause;
    bool rerouted = false, executed = false;
};

}  // namespace qz::vr
