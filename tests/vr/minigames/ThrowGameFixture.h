// A mini-game in the real headset scenes, its pieces thrown at the board by the scripted headset's
// right hand, and a challenge's result checked on the leaderboard it names.
#pragma once

#include <string>

#include "tests/vr/scene/SceneFixture.h"

namespace qz::vr {
class MeatThrowController;
}

namespace qz::testing {

class ThrowGameScene : public VRSceneTest {
protected:
    // The application with its backend, as the game starts it, so that a result reaches the boards;
    // the test holds the world it runs in.
    void StartApplication();
    // Swings the held piece up and forward from before the right shoulder and lets go; `rise` and
    // `reach` are the hand's steps a frame while it swings, `aside` moves it sideways.
    vr::MeatThrowController* Throw(float rise, float reach, float aside = 0);
    // Steps until no piece is in flight, `frames` at the most.
    void Fly(int frames = 240);
    // The result screen is up with `total` for `leaderboard`, where the player leads and keeps it as a
    // record.
    void ExpectResultOnBoard(const std::string& leaderboard, int total);
};

}  // namespace qz::testing
