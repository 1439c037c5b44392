// Scene changes of the headset game, all behind the black fade: a load by name, and the way back to
// the title that resets the online, pause and save state on the way.
#pragma once

#include <string>
#include <string_view>

namespace qz::vr {

class VRSceneLoader {
public:
    // Fades out, loads the scene on the third black frame, fades in once its seat is recentred.
    static void Load(std::string sceneName);
    // The engine's single-scene load, at once.
    static void LoadImmediate(std::string_view sceneName);
};

class VRReturnToTitle {
public:
    static constexpr const char* TitleSceneName = "TitleVR";

    // The headset's title, or the flat one in a build that has no headset title.
    static std::string TitleScene();
    // Behind the fade: RunNow.
    static void Run();
    // Leaves play for the title: no online mode, no pause, the save and the meat count on their way.
    // It leaves no lobby and does not wait for the session to stop.
    static void RunNow();
};

}  // namespace qz::vr
