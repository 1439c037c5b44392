// The headset title's menus, left again by the controllers alone: every sub-menu the main menu opens has
// a way back to it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/game/GameOptions.h"
#include "apps/game/GameServices.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "shell/menus/Settings.h"
#include "tests/play/GamePlayer.h"
#include "tests/server/TestClock.h"
#include "vr/menus/VRTitle.h"

namespace qz::play {
namespace {

using namespace engine;
using xr::Hand;

class HeadsetTitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto scripted = std::make_unique<xr::ScriptedDriver>(IVec2{64, 64});
        scripted->renderEyes = false;
        scripted->head.position = {0.0f, 1.2f, 0.0f};
        driver = scripted.get();
        xr::XrSystem::SetDriver(std::move(scripted));
        player = std::make_unique<GamePlayer>();
        options.vr = true;
        options.dataDir = folder.Path() / "headset";
        options.noAds = true;
        services = std::make_unique<apps::GameServices>(options);
        apps::StartApplication(options, *services, nullptr);
        apps::BeginStartup();
        SceneManager::Load("Logo");
        // Frames at about the wall clock's pace, as the service answers in real time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(title = World::FindFirst<vr::VRTitle>()) || !title->IsBuilt()) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the headset title never came up";
            player->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        player->RunFor(0.5);
    }
    void TearDown() override {
        apps::FinishApplication();
        player.reset();
        xr::XrSystem::SetDriver(nullptr);
    }

    // Points the right controller from beside the head at the middle of `object` and pulls the trigger.
    void PressByRay(const Object& object) {
        xr::XrRig* rig = xr::XrRig::Current();
        ASSERT_NE(rig, nullptr);
        const Transform& origin = rig->GetTransform();
        const Vec3 from = rig->head->Position() + origin.Rotation() * Vec3(0.15f, -0.25f, 0.1f);
        Vec3 at(0.0f);
        if (const RectTransform* rect = RectOf(object))
            for (const Vec3& corner : rect->WorldCorners()) at += corner * 0.25f;
        auto& hand = driver->hands[static_cast<size_t>(Hand::Right)];
        hand.pose.position = origin.InverseTransformPoint(from);
        hand.pose.rotation = Math::Inverse(origin.Rotation()) * Math::LookRotation(at - from);
        player->Step(2);
        hand.trigger = 1;
        player->Step(2);
        hand.trigger = 0;
        player->Step(30);
    }

    server::testing::TempFolder folder;
    xr::ScriptedDriver* driver = nullptr;
    std::unique_ptr<GamePlayer> player;
    apps::GameOptions options;
    std::unique_ptr<apps::GameServices> services;
    vr::VRTitle* title = nullptr;
};

TEST_F(HeadsetTitleTest, TheSettingsPanelClosesBackToTheMainMenu) {
    PressByRay(title->SettingsButton()->GetObject());
    Object* panel = title->SettingsPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->ActiveInHierarchy());
    Settings* settings = panel->GetComponentInChildren<Settings>();
    ASSERT_NE(settings, nullptr);
    PressByRay(settings->ButtonExit()->GetObject());
    EXPECT_FALSE(settings->GetObject().ActiveInHierarchy());
    EXPECT_TRUE(title->SettingsButton()->GetObject().ActiveInHierarchy());
    // And again: the panel opens a second time and closes as the first.
    PressByRay(title->SettingsButton()->GetObject());
    ASSERT_TRUE(settings->GetObject().ActiveInHierarchy());
    PressByRay(settings->ButtonExit()->GetObject());
    EXPECT_FALSE(settings->GetObject().ActiveInHierarchy());
    EXPECT_TRUE(title->SettingsButton()->GetObject().ActiveInHierarchy());
}

}  // namespace
}  // namespace qz::play
