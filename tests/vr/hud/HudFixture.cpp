/*
 * Puts a scripted headset and its rig on a freshly reset frame loop for each test, and takes both
 * down afterwards. Look only writes the driver's head pose; time moves only in Step.
 */
#include "tests/vr/hud/HudFixture.h"

#include "engine/core/Time.h"
#include "engine/xr/XrSystem.h"
#include "foundation/core/GameDeltaTime.h"

namespace qz::testing {

using namespace engine;

void HudTest::SetUp() {
    FrameLoop::Shutdown();
    Time::Reset();
    GameDeltaTime::IsPause = false;
    auto owned = std::make_unique<xr::ScriptedDriver>();
    driver = owned.get();
    driver->renderEyes = false;
    xr::XrSystem::SetDriver(std::move(owned));
    rig = &xr::XrRig::Create();
    Look(0);
}

void HudTest::TearDown() {
    xr::XrSystem::SetDriver(nullptr);
    FrameLoop::Shutdown();
    GameDeltaTime::IsPause = false;
    Time::SetTimeScale(1);
}

void HudTest::Look(float yaw, float pitch, Vec3 position) {
    driver->head.position = position;
    driver->head.rotation = Math::Euler(pitch, yaw, 0);
}

void HudTest::Step(float seconds) {
    // At least one frame runs, even for 0.001 s; 0.15 s gives 9 frames.
    const int frames = std::max(1, static_cast<int>(std::lround(seconds / Frame)));
    for (int i = 0; i < frames; ++i) FrameLoop::RunFrame(Frame);
}

}  // namespace qz::testing
