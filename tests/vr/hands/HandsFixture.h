// The solo table as a headset player finds it: the real table, a headset rig at the near seat with the
// hands on it, and a wall and a floor to throw at. Tests pose the scripted headset's hands, press their
// buttons and step the game on a stepped clock.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Math.h"
#include "engine/xr/ScriptedDriver.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "match/modes/GameControllerBase.h"
#include "tests/match/TableFixture.h"
#include "tests/vr/ScriptedHeadset.h"
#include "vr/hands/interaction/VRHandRig.h"

namespace qz::testing {

class HandsTest : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 60;
    static inline const engine::Vec3 Seat{0.0f, 0.0f, -0.70f};  // the rig's origin
    static constexpr float EyeHeight = 0.48f;
    static constexpr float WallZ = 2.30f, FloorY = -0.72f;

    void SetUp() override;
    void TearDown() override;

    void Frames(int count);
    void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / Frame))); }

    // Places a hand so that its tool tip lies at a world point, the tool turned as given.
    void PlaceTip(engine::xr::Hand hand, engine::Vec3 tip, engine::Quat rotation);
    // Moves the tool tip in even steps to a point over `seconds`, keeping its rotation.
    void MoveTip(engine::xr::Hand hand, engine::Vec3 to, float seconds, engine::Quat rotation);
    void MoveTip(engine::xr::Hand hand, engine::Vec3 to, float seconds) {
        MoveTip(hand, to, seconds, Turn(hand));
    }
    void Grip(engine::xr::Hand hand, bool down);
    engine::Vec3 Tip(engine::xr::Hand hand) const;
    engine::Quat Turn(engine::xr::Hand hand) const;
    std::vector<Meat*> Pieces() const;
    engine::Vec3 DishPoint(const char* name) const;
    int Pulses(engine::xr::Hand hand) const;

    engine::xr::ScriptedDriver* driver = nullptr;
    GameManager* manager = nullptr;
    RecordingMode* mode = nullptr;
    vr::VRHandRig hands;

private:
    PlacedTips tips;
};

}  // namespace qz::testing
