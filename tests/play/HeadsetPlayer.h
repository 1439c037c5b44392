// A player in the scripted headset: the real game, started as the program starts it in a headset, whose
// right controller points its ray at the interface and pulls the trigger. Frames run at about the wall
// clock's pace, as the service answers in real time.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "apps/game/GameOptions.h"
#include "engine/xr/ScriptedDriver.h"
#include "tests/play/GamePlayer.h"

namespace qz::engine {
class Object;
}
namespace qz::apps {
class GameServices;
}
namespace qz::vr {
class VRTitle;
}

namespace qz::play {

class HeadsetPlayer {
public:
    // Installs the scripted headset as the game's headset and starts the game with its data in
    // `dataDir`, against the service at `server` ("HOST:PORT"; empty for the game's own test service).
    explicit HeadsetPlayer(const std::filesystem::path& dataDir, const std::string& server = {});
    ~HeadsetPlayer();
    HeadsetPlayer(const HeadsetPlayer&) = delete;
    HeadsetPlayer& operator=(const HeadsetPlayer&) = delete;

    // From the splash to the headset title with its menus built; none when it did not come within
    // `seconds` of the wall clock.
    vr::VRTitle* OpenTitle(double seconds = 60);
    // Steps until `done` holds; false after `seconds` of the wall clock.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    // Points the right controller from beside the head at the middle of `object`, pulls the trigger and
    // lets go, then runs `settleFrames` more frames.
    void PressByRay(const engine::Object& object, int settleFrames = 2);

    GamePlayer& Player() { return *player; }
    engine::xr::ScriptedDriver& Driver() { return *driver; }

private:
    engine::xr::ScriptedDriver* driver = nullptr;
    std::unique_ptr<GamePlayer> player;
    apps::GameOptions options;
    std::unique_ptr<apps::GameServices> services;
};

}  // namespace qz::play
