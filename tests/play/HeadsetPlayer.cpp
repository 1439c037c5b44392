/*
 * Runs the game in this process and drives it through a scripted driver that the headset system
 * owns and this class only points into. Construction starts the application, OpenTitle loads the
 * scenes up to the title, and PressByRay then needs a current rig. Waiting is bounded by
 * wall-clock time, while presses count frames.
 */
#include "tests/play/HeadsetPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/game/GameServices.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "vr/menus/VRTitle.h"

namespace qz::play {

using namespace engine;

HeadsetPlayer::HeadsetPlayer(const std::filesystem::path& dataDir, const std::string& server) {
    auto scripted = std::make_unique<xr::ScriptedDriver>(IVec2{64, 64});
    scripted->renderEyes = false;
    scripted->head.position = {0.0f, 1.2f, 0.0f};
    // The raw pointer is taken before the move, which leaves `scripted` empty.
    driver = scripted.get();
    xr::XrSystem::SetDriver(std::move(scripted));
    player = std::make_unique<GamePlayer>();
    options.vr = true;
    options.dataDir = dataDir;
    options.server = server;
    options.noAds = true;
    services = std::make_unique<apps::GameServices>(options);
    apps::StartApplication(options, *services, nullptr);
    apps::BeginStartup();
}

// Teardown runs against construction order: the application finishes while its services, player
// and driver still exist.
HeadsetPlayer::~HeadsetPlayer() {
    apps::FinishApplication();
    services.reset();
    player.reset();
    xr::XrSystem::SetDriver(nullptr);
}

vr::VRTitle* HeadsetPlayer::OpenTitle(double seconds) {
    SceneManager::Load("Logo");
    vr::VRTitle* title = nullptr;
    if (!RunUntil(
            [&] {
                title = World::FindFirst<vr::VRTitle>();
                return title && title->IsBuilt();
            },
            seconds))
        return nullptr;
    player->RunFor(0.5);
    return title;
}

bool HeadsetPlayer::RunUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds without a
    // step, even with zero seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        player->Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    return true;
}

void HeadsetPlayer::PressByRay(const Object& object, int settleFrames) {
    xr::XrRig* rig = xr::XrRig::Current();
    // A failed assertion leaves only this function; the caller carries on.
    ASSERT_NE(rig, nullptr);
    const Transform& origin = rig->GetTransform();
    // The offset turns with the rig, not the head: a head at (0, 1.2, 0) in an unturned rig gives
    // (0.15, 0.95, 0.1).
    const Vec3 from = rig->head->Position() + origin.Rotation() * Vec3(0.15f, -0.25f, 0.1f);
    Vec3 at(0.0f);
    if (const RectTransform* rect = RectOf(object))
        for (const Vec3& corner : rect->WorldCorners()) at += corner * 0.25f;
    auto& hand = driver->hands[static_cast<size_t>(xr::Hand::Right)];
    // Poses are relative to the rig, so the world position and aim are converted back.
    hand.pose.position = origin.InverseTransformPoint(from);
    hand.pose.rotation = Math::Inverse(origin.Rotation()) * Math::LookRotation(at - from);
    player->Step(2);
    hand.trigger = 1;
    player->Step(2);
    hand.trigger = 0;
    player->Step(settleFrames);
}

}  // namespace qz::play
