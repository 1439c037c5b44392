// A real grilling scene dressed for the headset, as the game builds it when started in one: the
// scripted headset poses the head and hands and presses their buttons, and the game steps on a stepped
// clock. Hands are placed by where their tool tips should be in the world, whatever the recentre did to
// the rig.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "tests/vr/ScriptedHeadset.h"

namespace qz::vr {
class VRMeatInteractor;
}

namespace qz::testing {

class VRSceneTest : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 60;

    void SetUp() override;
    void TearDown() override;

    // Loads a scene by name and steps until its game manager is up.
    void LoadScene(const std::string& name);
    void Frames(int count);
    void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / Frame))); }
    engine::xr::XrRig& Rig() const;

    void PlaceTip(engine::xr::Hand hand, engine::Vec3 tip, engine::Quat rotation);
    void MoveTip(engine::xr::Hand hand, engine::Vec3 to, float seconds);
    engine::Vec3 Tip(engine::xr::Hand hand) const;
    engine::Quat Turn(engine::xr::Hand hand) const;
    void Grip(engine::xr::Hand hand, bool down);
    // Brings the right tool tip to `from` over `seconds`, swings it by `step` a frame for eight frames,
    // turned as it is, and lets go mid-swing: a throw.
    void SwingAndLetGo(engine::Vec3 from, float seconds, engine::Vec3 step);
    void PressMenu();
    std::vector<Meat*> Pieces() const;
    static vr::VRMeatInteractor* RightHand();
    // A piece from the beef dish in the right hand; none, and the grip let go, when none came.
    Meat* TakeFromDish();
    engine::Vec3 DishPoint(const char* name) const;
    engine::Vec3 HeadPosition() const;
    // The right hand held well above and before the free table's onion plate, pointing at an onion out
    // of the tool's reach; the onion, or none when the table has no such plate.
    engine::Object* PointFromAfarAtAnOnion();

    engine::xr::ScriptedDriver* driver = nullptr;
    GameManager* manager = nullptr;

private:
    PlacedTips tips;
    void Repose() { tips.Repose(*driver); }
};

}  // namespace qz::testing
