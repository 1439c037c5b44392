// The heads-up pieces in the real headset tables: the rays press the pause menu, the countdown rides the
// head-locked canvas, scores float before the eyes, menus hide them, and the first throw brings the
// reminder.
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/xr/XrRayInteractor.h"
#include "match/hud/CountDown.h"
#include "match/hud/ScoreLabelManager.h"
#include "shell/menus/MenuPause.h"
#include "tests/vr/scene/SceneFixture.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/scene/hud/VRHudLock.h"
#include "vr/scene/hud/VRScoreLabelPresenter.h"
#include "vr/scene/hud/VRThrowNotice.h"
#include "vr/scene/hud/VRUIFollower.h"

namespace qz::testing {

using namespace engine;
using xr::Hand;

namespace {

// Corners 0 and 2 are diagonally opposite, so their midpoint is the centre of the rectangle.
// Taking them in world space keeps this right however the canvas is turned or scaled.
Vec3 CentreOf(Object& object) {
    const auto corners = AddRect(object).WorldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}

}  // namespace

class HudScene : public VRSceneTest {
protected:
    void TearDown() override {
        // The session reset is static and belongs to no scene object, so it is called here for
        // each test. Without it, a reminder brought in one test could affect the next one that
        // expects the first throw to bring it.
        vr::VRThrowNotice::ResetSession();
        VRSceneTest::TearDown();
    }
    // Holds a hand at `from` with its pointing ray toward `at`.
    void AimRay(Hand hand, Vec3 from, Vec3 at) {
        const Quat rotation = Math::LookRotation(at - from);
        // PlaceTip positions the tool's tip, not the hand. Adding the tip's offset, turned into
        // world space, leaves the hand itself at `from`, so the ray starts there. `from` and `at`
        // must differ, or there is no direction to look along.
        PlaceTip(hand, from + rotation * vr::VRHandRig::ToolTip, rotation);
    }
    void PullTrigger(Hand hand) {
        // The trigger is down for one frame and up for the next, so each call gives a complete
        // press and release. Left at 1, a second call would bring no new press.
        driver->hands[static_cast<size_t>(hand)].trigger = 1;
        Frames(1);
        driver->hands[static_cast<size_t>(hand)].trigger = 0;
        Frames(1);
    }
};

TEST_F(HudScene, TheRayPressesThePauseMenuBesideTheApplicationsSleepingPointer) {
    // The application keeps an event system of its own for a pad's pointer, asleep until a pad is used.
    Object& pointer = Object::Create("VirtualMouse");
    // Disabled and kept across loads before the scene is loaded, so this second event system is
    // already present when the headset's ray has to work the menu.
    pointer.AddComponent<EventSystem>().SetEnabled(false);
    pointer.KeepAcrossLoads();
    LoadScene("GameFree");
    Run(0.5f);
    PressMenu();
    MenuPause* pause = World::FindFirst<MenuPause>(true);
    ASSERT_TRUE(pause && pause->IsActive());
    Object& settings = pause->uiParam.buttonGameSettings->GetObject();
    const Vec3 from = HeadPosition() + Vec3(0.15f, -0.25f, 0.1f);

    // Beside the menu: nothing is met and nothing pressed.
    AimRay(Hand::Right, from, CentreOf(settings) + Vec3(0.6f, 0, 0));
    Frames(2);
    xr::XrRayInteractor* ray = xr::XrRayInteractor::For(Hand::Right);
    ASSERT_NE(ray, nullptr);
    // The miss comes first as a baseline: the pull must leave the menu open and the settings
    // closed, so that the settings opening later can only come from the aimed pull.
    EXPECT_FALSE(ray->IsOverUi());
    PullTrigger(Hand::Right);
    EXPECT_TRUE(pause->IsActive());
    EXPECT_FALSE(pause->SettingsObject()->ActiveSelf());

    AimRay(Hand::Right, from, CentreOf(settings));
    Frames(2);
    ASSERT_TRUE(ray->IsOverUi());
    // The ray may meet a graphic nested in the button, such as its label, so the hit is checked by
    // ancestry.
    EXPECT_TRUE(ray->CurrentUiHit()->graphic->GetObject().IsChildOf(settings));
    EXPECT_TRUE(ray->LineVisible()) << "a ray over a menu shows its line";
    PullTrigger(Hand::Right);
    EXPECT_TRUE(pause->SettingsObject()->ActiveSelf()) << "the trigger pressed Settings";
}

TEST_F(HudScene, TheCountdownRidesTheHeadAndScoresFloatBeforeTheEyesUntilAMenuOpens) {
    // The countdown runs while the game manager sets up, behind and after the fade.
    SceneManager::Load("GameTimeAttack");
    Frames(1);
    CountDown* countdown = World::FindFirst<CountDown>(true);
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->GetObject().Parent(), &vr::VRHudLock::GetOrCreate().GetObject());
    // The search above includes inactive objects, so the countdown can be found before it starts.
    // The wait is capped at 120 frames, so a countdown that never starts fails the assertion
    // instead of hanging the test.
    for (int i = 0; i < 120 && !countdown->IsActive(); ++i) Frames(1);
    ASSERT_TRUE(countdown->IsActive());
    Frames(60);
    // Its number hangs 1.2 m straight ahead of the eyes, whichever way they look.
    const Transform& head = Rig().head->GetTransform();
    const Vec3 number = CentreOf(countdown->text->GetObject());
    EXPECT_NEAR(glm::distance(number, head.Position()), 1.2f, 0.06f);
    // Distance alone would accept a number anywhere on a sphere around the head. A dot product
    // above 0.99 keeps it within about 8 degrees of straight ahead.
    EXPECT_GT(glm::dot(Math::Normalized(number - head.Position()), head.Forward()), 0.99f);
    EXPECT_TRUE(vr::VRHudLock::GetOrCreate().GetComponent<Canvas>()->Enabled());
    EXPECT_FALSE(countdown->text->Text().empty());
    // The instance is tested before it is used because the manager may not exist yet. The loop can
    // also end by running out of frames, hence the same condition again in the assertion.
    for (int i = 0; i < 600 && !(GameManager::Instance() && GameManager::Instance()->IsInitialized()); ++i)
        Frames(1);
    ASSERT_TRUE(GameManager::Instance() && GameManager::Instance()->IsInitialized());
    Object* cursorRoot = World::FindWithTag("cursor_root", true);
    ASSERT_NE(cursorRoot, nullptr);
    EXPECT_NE(cursorRoot->GetComponentInParent<vr::VRUIFollower>(true), nullptr)
        << "the flat interface follows the head";

    vr::VRScoreLabelPresenter* presenter = vr::VRScoreLabelPresenter::Current();
    ASSERT_NE(presenter, nullptr);
    ScoreLabelManager::Show("+12", ScorePos::Solo, ScoreType::Perfect);
    Frames(1);
    const Transform& slot = *presenter->Slots()[0];
    // This checks only how far the slot is from the eyes, 0.69 to 0.71 m, not in which direction.
    EXPECT_NEAR(glm::distance(slot.Position(), HeadPosition()), 0.7f, 0.01f);
    EXPECT_TRUE(presenter->Labels()[0]->IsBusy());
    EXPECT_TRUE(slot.GetObject().GetComponent<Canvas>()->Enabled());

    PressMenu();
    // Hiding is read from the canvas being disabled; the slot object stays, so the same reference
    // serves when the second menu press shows it again.
    EXPECT_FALSE(slot.GetObject().GetComponent<Canvas>()->Enabled()) << "hidden under the pause menu";
    PressMenu();
    EXPECT_TRUE(slot.GetObject().GetComponent<Canvas>()->Enabled());
}

TEST_F(HudScene, TheFirstThrowBringsTheReminderAndTheNextGrabSendsItAway) {
    LoadScene("GameFree");
    ASSERT_NE(RightHand(), nullptr);
    ASSERT_NE(TakeFromDish(), nullptr);
    // Taking a piece is not enough to bring the reminder; only after the throw below may one
    // exist.
    EXPECT_EQ(vr::VRThrowNotice::Current(), nullptr);
    SwingAndLetGo({0.2f, 0.25f, -0.3f}, 0.6f, {0.0f, 0.02f, 0.06f});
    vr::VRThrowNotice* notice = vr::VRThrowNotice::Current();
    ASSERT_NE(notice, nullptr) << "the throw brought the reminder";
    EXPECT_TRUE(notice->GetObject().IsChildOf(vr::VRHudLock::GetOrCreate().GetObject()));
    Run(1.0f);
    // One second after the throw the reminder must be fully opaque.
    EXPECT_NEAR(notice->Alpha(), 1.0f, 1e-3f);
    ASSERT_NE(TakeFromDish(), nullptr);
    Run(4.0f);
    // The second grab starts the reminder's departure, and four seconds cover it. `notice` may
    // dangle by now, so the check asks Current() again instead of using the old pointer.
    EXPECT_EQ(vr::VRThrowNotice::Current(), nullptr) << "gone once its time was up after the grab";
}

}  // namespace qz::testing
