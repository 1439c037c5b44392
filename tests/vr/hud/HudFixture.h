// A headset rig driven by the scripted headset, on a stepped clock, for the heads-up pieces: tests turn
// the head and step frames.
#pragma once

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"

namespace qz::testing {

// Within `tolerance` metres of each other.
inline bool Near(engine::Vec3 a, engine::Vec3 b, float tolerance = 1e-4f) {
    return glm::distance(a, b) <= tolerance;
}

class HudTest : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 60;

    void SetUp() override;
    void TearDown() override;

    // The head at `position` (tracking space), turned by yaw and pitch in degrees.
    void Look(float yaw, float pitch = 0, engine::Vec3 position = {0, 0.5f, 0});
    void Step(float seconds = Frame);
    engine::Transform& Head() { return *rig->head; }

    engine::xr::ScriptedDriver* driver = nullptr;
    engine::xr::XrRig* rig = nullptr;
};

}  // namespace qz::testing
