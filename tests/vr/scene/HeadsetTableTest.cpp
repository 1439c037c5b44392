// The real grilling scenes dressed for the headset, played by the scripted headset's poses and buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/table/TableFlat.h"
#include "content/vr/TableVR.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/cursor/Cursor.h"
#include "match/cursor/NetProjection.h"
#include "match/modes/GameControllerBase.h"
#include "match/table/Dish.h"
#include "match/table/EatAreaCollider.h"
#include "match/table/HeatController.h"
#include "match/table/Veggy.h"
#include "match/vr/VRTabletop.h"
#include "online/avatars/FreeMultiStage.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "tests/vr/scene/SceneFixture.h"
#include "vr/hands/interaction/VRHandRig.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/hands/online/VRNetCursorDriver.h"
#include "vr/hands/rig/VRAvatarPose.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/menus/VRExitToTitleOverride.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRNetNameTags.h"
#include "vr/scene/VRPauseInput.h"
#include "vr/scene/VRRecenterMenuButton.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/VRScreenFader.h"
#include "vr/scene/hud/VRLazyHud.h"
#include "vr/scene/hud/VRThrowNotice.h"
#include "vr/table/VRSeatTableware.h"
#include "vr/table/VRShichirinLayout.h"

namespace qz::testing {

namespace {

engine::RectTransform* RectNamed(engine::Object& root, const char* name) {
    for (auto* rect : root.GetComponentsInChildren<engine::RectTransform>(true))
        if (rect->GetObject().Name() == name) return rect;
    return nullptr;
}

}  // namespace

using namespace engine;
using xr::Hand;

namespace {

const Quat Down = Math::Euler(60, 0, 0);
const Quat Level = Math::Euler(15, 0, 0);

}  // namespace

class HeadsetTable : public VRSceneTest {
protected:
    void TearDown() override {
        if (hosting) {
            SceneManager::Load("Title");
            Frames(1);
            SystemManager::ResetForTests();
        }
        VRSceneTest::TearDown();
    }
    // The application up and hosting an online table, with a fresh save; put down again with the test.
    SystemManager& HostOnline() {
        Object& systemObject = Object::Create("SystemManager");
        systemObject.KeepAcrossLoads();
        auto& system = systemObject.AddComponent<SystemManager>();
        system.SaveData = std::make_shared<save::SaveDataContainer>();
        system.SaveData->settings.emplace();
        system.onlineMode = OnlineMode::FreeMulti_Host;
        SystemManager::isInitialized = true;
        hosting = true;
        return system;
    }
    Meat* TakeFromDish() {
        PlaceTip(Hand::Right, DishPoint("Dish_Beef") + Vec3(0.0f, 0.03f, 0.0f), Down);
        Frames(2);
        EXPECT_NE(dynamic_cast<Dish*>(RightHand()->CurrentHoverTarget()), nullptr);
        Grip(Hand::Right, true);
        return RightHand()->HeldMeat();
    }

    bool hosting = false;
};

TEST_F(HeadsetTable, ComesUpSeatedBehindTheFadeWithTheFlatGameHooked) {
    int recentres = 0;
    const int subscription = vr::VRSceneBootstrap::Recentered().Subscribe([&] { ++recentres; });
    SceneManager::Load("GameFree");
    FrameLoop::RunFrame(Frame);
    ASSERT_NE(vr::VRScreenFader::Instance(), nullptr);
    EXPECT_FLOAT_EQ(vr::VRScreenFader::Alpha(), 1.0f) << "the first headset scene comes up behind black";
    for (int i = 0; i < 10 && recentres == 0; ++i) Frames(1);
    ASSERT_EQ(recentres, 1) << "the head was tracked at once";
    // The frame of the recentre and the two after it hold black; the fade-in starts on the fourth.
    int black = 0;
    while (vr::VRScreenFader::Alpha() >= 1.0f && black < 10) {
        ++black;
        Frames(1);
    }
    EXPECT_EQ(black, 3);
    Run(0.3f);
    EXPECT_FLOAT_EQ(vr::VRScreenFader::Alpha(), 0.0f);
    EXPECT_FALSE(vr::VRScreenFader::IsTransitioning());
    vr::VRSceneBootstrap::Recentered().Unsubscribe(subscription);

    // The head sits at the near seat, eyes 0.48 m over the table, looking at it.
    const Vec3 head = HeadPosition();
    EXPECT_NEAR(head.x, 0.0f, 1e-4f);
    EXPECT_NEAR(head.y, 0.48f, 1e-4f);
    EXPECT_NEAR(head.z, -0.70f, 1e-4f);
    Vec3 look = Rig().head->Forward();
    look.y = 0;
    EXPECT_NEAR(glm::dot(glm::normalize(look), Math::Forward), 1.0f, 1e-4f);

    // The head draws; the fixed camera stays for the network's projection only.
    EXPECT_EQ(Camera::Main(), Rig().camera.Get());
    EXPECT_TRUE(NetProjection::HasOverride());
    EXPECT_TRUE(GameManager::TitleLoadOverride && GameManager::SceneTransitionOverride &&
                Cursor::WorldMapper);
    EXPECT_TRUE(World::FindAll<Cursor>(true).empty()) << "the hands stand in for the chopsticks";
    Object* eatArea = World::Find("Table/EatArea_0");
    ASSERT_NE(eatArea, nullptr);
    EXPECT_FALSE(eatArea->ActiveSelf()) << "the hands eat at the mouth";
    // The interface hangs in the room before the seat, and the walls stop what is thrown.
    Canvas* canvas = Canvas::Of(*World::FindWithTag("cursor_root", true));
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->mode, CanvasMode::World);
    EXPECT_GT(canvas->GetTransform().Position().z, head.z + 1.0f);
    Object* wall = World::Find("[VRWallColliders]/VRWallCollider_Wall_N");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->Layer(), 10);
}

TEST_F(HeadsetTable, TakeGrillFlipByTheWristAndEatForTheModesScore) {
    LoadScene("GameScore");
    GameControllerBase* mode = manager->gameController.Get();
    ASSERT_NE(mode, nullptr);
    Run(4.0f);  // the countdown
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    MoveTip(Hand::Right, {0.0f, 0.06f, 0.0f}, 0.8f);
    Grip(Hand::Right, false);
    Run(0.5f);
    ASSERT_TRUE(meat->IsOnPan());
    // Grill side A, turn it over by the wrist, grill side B.
    Run(6.0f);
    PlaceTip(Hand::Right, meat->GetTransform().Position() + Vec3(0.0f, 0.025f, -0.05f), Level);
    Frames(2);
    ASSERT_EQ(RightHand()->CurrentHoverTarget(), meat);
    Grip(Hand::Right, true);
    for (int degrees = 5; degrees <= 70; degrees += 5) {
        PlaceTip(Hand::Right, Tip(Hand::Right),
                 Level * Math::AngleAxis(static_cast<float>(degrees), Math::Forward));
        Frames(1);
    }
    EXPECT_EQ(meat->SideValue(), static_cast<int>(Meat::Side::B));
    MoveTip(Hand::Right, {0.0f, 0.06f, 0.0f}, 0.3f);
    Grip(Hand::Right, false);
    Run(6.0f);
    ASSERT_GE(meat->GrillProgress(Meat::Side::A), 5.0f);
    ASSERT_GE(meat->GrillProgress(Meat::Side::B), 5.0f);

    // To the mouth, under the eyes, and let go: eaten and scored by the mode.
    PlaceTip(Hand::Right, meat->GetTransform().Position() + Vec3(0.0f, 0.025f, -0.05f), Level);
    Frames(2);
    Grip(Hand::Right, true);
    ASSERT_TRUE(RightHand()->IsHolding());
    MoveTip(Hand::Right, HeadPosition() + Vec3(0.0f, -0.08f, 0.06f), 0.8f);
    Grip(Hand::Right, false);
    Run(1.5f);
    EXPECT_TRUE(Pieces().empty());
    EXPECT_GT(mode->GetResult(), 0);
}

TEST_F(HeadsetTable, AThrownPieceSticksToTheRoomsWall) {
    LoadScene("GameFree");
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    SwingAndLetGo({0.2f, 0.25f, -0.3f}, 0.6f, {0.0f, 0.02f, 0.06f});
    auto* flight = meat->GetComponent<vr::MeatThrowController>();
    ASSERT_NE(flight, nullptr);
    for (int i = 0; i < 180 && flight->CurrentPhase() == vr::MeatThrowController::Phase::Flight; ++i)
        Frames(1);
    ASSERT_EQ(flight->CurrentPhase(), vr::MeatThrowController::Phase::WallStick);
    // The room's north wall stands at z 2.30, its wainscot and rails a little into the room.
    EXPECT_GT(meat->GetTransform().Position().z, 2.1f);
    EXPECT_LT(meat->GetTransform().Position().z, 2.30f);
    // The first throw of the run brings up the reminder; the next start-up of the application in this
    // process reminds the player once again.
    EXPECT_NE(vr::VRThrowNotice::Current(), nullptr);
    EXPECT_FALSE(vr::VRThrowNotice::ShouldShow());
    content::UseHeadsetTables();
    EXPECT_TRUE(vr::VRThrowNotice::ShouldShow());
}

// The pause freezes the table: a piece put down off the grate stops shrinking away where it is, and one
// that has just splatted on the wall stays squashed; on Continue both go on from there.
TEST_F(HeadsetTable, PausedAPieceShrinkingAwayAndOneSquashedOnTheWallStandStill) {
    LoadScene("GameFree");
    Meat* meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    MoveTip(Hand::Right, {0.3f, 0.08f, -0.1f}, 0.8f);
    Grip(Hand::Right, false);
    const Ref<Meat> dropped(meat);
    const float full = meat->GetTransform().LocalScale().x;
    for (int i = 0; i < 240 && dropped && dropped->GetTransform().LocalScale().x > 0.8f * full; ++i)
        Frames(1);
    ASSERT_TRUE(dropped) << "gone before it was seen shrinking";
    PressMenu();
    ASSERT_TRUE(GameDeltaTime::IsPause);
    const Vec3 shrunk = dropped->GetTransform().LocalScale();
    EXPECT_LT(shrunk.x, 0.8f * full);
    EXPECT_GT(shrunk.x, 0.0f);
    Run(2.0f);
    ASSERT_TRUE(dropped) << "finished while paused";
    EXPECT_EQ(dropped->GetTransform().LocalScale(), shrunk) << "it went on shrinking while paused";
    PressMenu();
    ASSERT_FALSE(GameDeltaTime::IsPause);
    Run(1.0f);
    EXPECT_FALSE(dropped) << "gone once play goes on";

    // Thrown at the wall: it splats there, squashed, and springs back only once play goes on.
    meat = TakeFromDish();
    ASSERT_NE(meat, nullptr);
    const Vec3 base = meat->GetTransform().LocalScale();
    MoveTip(Hand::Right, {0.2f, 0.25f, -0.3f}, 0.6f);
    for (int i = 0; i < 8; ++i) {
        PlaceTip(Hand::Right, Tip(Hand::Right) + Vec3(0.0f, 0.02f, 0.06f), Turn(Hand::Right));
        Frames(1);
    }
    driver->hands[static_cast<size_t>(Hand::Right)].grip = 0;
    Frames(1);
    auto* flight = meat->GetComponent<vr::MeatThrowController>();
    ASSERT_NE(flight, nullptr);
    for (int i = 0; i < 180 && flight->CurrentPhase() == vr::MeatThrowController::Phase::Flight; ++i)
        Frames(1);
    ASSERT_EQ(flight->CurrentPhase(), vr::MeatThrowController::Phase::WallStick);
    PressMenu();
    ASSERT_TRUE(GameDeltaTime::IsPause);
    const Vec3 squashed = meat->GetTransform().LocalScale();
    EXPECT_LT(squashed.y, 0.95f * base.y) << "squashed by the splat";
    Run(1.0f);
    EXPECT_EQ(meat->GetTransform().LocalScale(), squashed) << "it sprang back while paused";
    EXPECT_EQ(flight->CurrentPhase(), vr::MeatThrowController::Phase::WallStick);
    PressMenu();
    Run(0.3f);
    EXPECT_NEAR(meat->GetTransform().LocalScale().y, base.y, 1e-4f);
}

TEST_F(HeadsetTable, PauseRecentreAndLeave) {
    LoadScene("GameFree");
    Run(10.2f);  // without the application the button is built once its wait for it is over
    MenuPause* pause = World::FindFirst<MenuPause>(true);
    ASSERT_NE(pause, nullptr);
    // Every pause and resume of the menu, with whether the grill's sizzle and smoke go with it.
    std::vector<std::pair<bool, bool>> pauses;
    auto inner = pause->onPause;
    pause->onPause = [&pauses, inner](bool isPause, bool withEffects) {
        pauses.push_back({isPause, withEffects});
        if (inner) inner(isPause, withEffects);
    };

    PressMenu();
    EXPECT_TRUE(pause->IsActive());
    EXPECT_TRUE(GameDeltaTime::IsPause);

    // The room moved the head: the pause menu's button puts it back in the seat and closes the menu as
    // Continue does, the grill's sizzle going on again.
    auto* recenter = World::FindFirst<vr::VRRecenterMenuButton>();
    ASSERT_NE(recenter, nullptr);
    ASSERT_NE(recenter->Built(), nullptr);
    // The new button stands on the pause card, a column's margin inside its lower edge, and the title
    // stays on it above.
    {
        const auto* card = RectNamed(pause->GetObject(), "Card");
        const auto* title = RectNamed(pause->GetObject(), "Title_Text");
        ASSERT_TRUE(card && title);
        const float cardBottom = card->AnchoredPosition().y - card->SizeDelta().y / 2;
        const float cardTop = card->AnchoredPosition().y + card->SizeDelta().y / 2;
        const auto* added = recenter->Built()->GetObject().GetComponent<RectTransform>();
        EXPECT_EQ(added->GetObject().Parent(), card->GetObject().Parent());
        EXPECT_GE(added->AnchoredPosition().y - added->SizeDelta().y / 2, cardBottom + 40.0f);
        EXPECT_LE(title->AnchoredPosition().y + title->SizeDelta().y / 2, cardTop);
    }
    driver->head.position += Vec3(0.25f, -0.1f, 0.3f);
    Frames(2);
    EXPECT_GT(glm::length(HeadPosition() - Vec3(0.0f, 0.48f, -0.70f)), 0.2f);
    recenter->Built()->Click();
    Frames(1);
    EXPECT_LT(glm::length(HeadPosition() - Vec3(0.0f, 0.48f, -0.70f)), 1e-3f);
    EXPECT_FALSE(pause->IsActive());
    EXPECT_FALSE(GameDeltaTime::IsPause);
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[1], std::make_pair(false, true)) << "resumed as Continue resumes, sizzle and smoke too";

    // Pause again and leave: the title comes up behind the fade, the headset's way, once however often
    // Exit is pressed; the flat menu's own handler hangs on a hidden stand-in and never runs.
    PressMenu();
    ASSERT_TRUE(pause->IsActive());
    auto* reroute = World::FindFirst<vr::VRExitToTitleOverride>();
    ASSERT_NE(reroute, nullptr);
    ASSERT_TRUE(reroute->IsRerouted());
    Button* dummy = pause->uiParam.buttonExitToTitle.Get();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetObject().Name(), vr::VRExitToTitleOverride::DummyName);
    EXPECT_FALSE(dummy->GetObject().ActiveSelf());
    Button* exit = dummy->GetObject().Parent()->GetComponent<Button>();
    ASSERT_NE(exit, nullptr);
    int loads = 0;
    SceneManager::Loaded().Subscribe([&loads](Scene&) { ++loads; });
    exit->Click();
    exit->Click();
    EXPECT_TRUE(reroute->HasRun());
    EXPECT_FALSE(pause->IsActive()) << "the menu closes at once";
    EXPECT_FALSE(pause->isExit) << "the flat way out never starts";
    for (int i = 0; i < 600 && SceneManager::ActiveName() != "TitleVR"; ++i) Frames(1);
    EXPECT_EQ(SceneManager::ActiveName(), "TitleVR");
    EXPECT_EQ(loads, 1);
    EXPECT_FLOAT_EQ(vr::VRScreenFader::Alpha(), 1.0f) << "the change happened behind black";
    // The headset's title has no adapter: no hook of the table is left behind.
    EXPECT_FALSE(GameManager::TitleLoadOverride || GameManager::SceneTransitionOverride ||
                 Cursor::WorldMapper);
    EXPECT_FALSE(NetProjection::HasOverride());
    // The title starts loading its font from a background thread; let that load land before the
    // frame loop stops, so that nothing is left waiting on it.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frames(1);
    }
}

TEST_F(HeadsetTable, AtAnOnlineTableTheHandsDriveTheCursorAndTheMenuButtonOpensTheQuitDialog) {
    // Where the flat table sets its dishes and plates: an online headset table keeps them there, for the
    // host picks what a flat player presses from its own table.
    const char* items[] = {"Table/Dish_Beef", "Table/Dish_Tongue", "Table/Plate_lemon", "Table/SauceCup",
                           "Table/Plate_veggies"};
    content::SetTableAddOn(content::BuildTableFlat);
    SceneManager::Load("GameFree");
    Frames(1);
    std::vector<Vec3> flat;
    for (const char* item : items) flat.push_back(World::Find(item)->GetTransform().Position());
    content::UseHeadsetTables();

    // The application is up with an online table chosen and a player without a name.
    SystemManager& system = HostOnline();
    system.SaveData->settings->playerName = "  ";

    SceneManager::Load("GameFree");
    Frames(3);
    auto* adapter = World::FindFirst<vr::VRNetBootstrap>();
    ASSERT_NE(adapter, nullptr);
    ASSERT_TRUE(vr::VRNetBootstrap::IsOnline());
    auto* driver = adapter->GetObject().GetComponent<vr::VRNetCursorDriver>();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Hands().size(), 2u);
    for (vr::VRMeatInteractor* hand : World::FindAll<vr::VRMeatInteractor>(true))
        EXPECT_FALSE(hand->Enabled()) << "the host owns the meat: the hands only drive the cursor";
    for (vr::VRPauseInput* pause : World::FindAll<vr::VRPauseInput>(true)) EXPECT_FALSE(pause->Enabled());
    EXPECT_NE(adapter->GetObject().GetComponent<vr::VRNetNameTagController>(), nullptr);
    ASSERT_TRUE(system.SaveData->settings->playerName.has_value());
    EXPECT_FALSE(system.SaveData->settings->playerName->empty())
        << "a blank name becomes the headset's default";

    for (size_t i = 0; i < std::size(items); ++i)
        EXPECT_EQ(World::Find(items[i])->GetTransform().Position(), flat[i]) << items[i];
    // The heat dial is not put on the table online: it hangs on the gameplay heads-up canvas.
    HeatController* heat = World::FindFirst<HeatController>(true);
    ASSERT_NE(heat, nullptr);
    vr::VRLazyHud* hud = heat->GetObject().GetComponentInParent<vr::VRLazyHud>(true);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->Layer(), vr::HudLayer::Gameplay);
    EXPECT_EQ(heat->GetObject().GetComponent<RectTransform>()->AnchoredPosition(),
              vr::VRNetBootstrap::HeaterHudPosition);

    vr::VRNetQuitDialog* dialog = adapter->QuitDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsOpen());
    PressMenu();
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_FALSE(GameDeltaTime::IsPause) << "the pause menu never opens online";
    PressMenu();
    EXPECT_FALSE(dialog->IsOpen());
}

// Wherever the host seats a headset player, the dishes and the vegetables are served within a seated
// reach: the player sees and touches a copy of each beside the grill, and the item itself, hidden, stays
// where every peer has it. No copy stands where a seat's cup is or comes up when its diner sits down.
TEST_F(HeadsetTable, AtEveryOnlineSeatTheDishesAndVegetablesAreServedWithinReach) {
    HostOnline();
    constexpr float Reach = 0.5f;  // m across the table from a shoulder to the middle of a dish

    for (const char* scene : {"GameFree", "GameNet_2p", "GameNet_3p", "GameNet_4p"}) {
        SCOPED_TRACE(scene);
        SceneManager::Load(scene);
        Frames(2);
        auto* tableware = World::FindFirst<vr::VRSeatTableware>();
        auto* stage = World::FindFirst<FreeMultiStage>(true);
        ASSERT_NE(tableware, nullptr);
        ASSERT_NE(stage, nullptr);
        // The dishes and the vegetables, each with the collider that stands where every peer has it.
        std::vector<Collider*> items;
        for (Dish* dish : World::FindAll<Dish>()) items.push_back(dish->GetComponent<Collider>());
        ASSERT_EQ(items.size(), 2u);
        for (Veggy* veggy : World::FindAll<Veggy>()) items.push_back(veggy->GetComponent<Collider>());
        ASSERT_EQ(items.size(), 5u) << "three vegetables";
        std::vector<Vec3> logical;
        for (const Collider* item : items) logical.push_back(item->GetTransform().Position());
        // Every seat's cup with its eat area, shown or put away until its seat is taken.
        std::vector<std::pair<std::string, Bounds>> cups;
        for (const Renderer* r : World::Find("Table")->GetComponentsInChildren<Renderer>(true))
            if (const Object* cup = r->GetObject().Parent();
                r->GetObject().Name() == "Cup" && cup && cup->Name().rfind("SeatCup_", 0) == 0)
                cups.emplace_back(cup->Name(), r->WorldBounds());
        for (EatAreaCollider* area : World::FindAll<EatAreaCollider>(true))
            if (const Object* cup = area->GetObject().Parent(); cup && cup->Name().rfind("SeatCup_", 0) == 0)
                cups.emplace_back(area->GetObject().Name(), area->GetComponent<Collider>()->WorldBounds());
        ASSERT_FALSE(cups.empty());
        for (int seat = 0; seat < static_cast<int>(stage->seatAnchors.size()); ++seat) {
            const Transform* anchor = stage->GetSeatAnchor(seat);
            ASSERT_NE(anchor, nullptr);
            tableware->ServeAt(anchor->Position(), vr::VRNetBootstrap::SeatFacing(*anchor) * Math::Forward);
            Frames(1);
            const Vec3 right = vr::VRNetBootstrap::SeatFacing(*anchor) * Math::Right;
            const Bounds top = World::FindWithTag("table")->GetComponent<Collider>()->WorldBounds();
            for (size_t i = 0; i < items.size(); ++i) {
                const std::string name = items[i]->GetObject().Name();
                EXPECT_EQ(items[i]->GetTransform().Position(), logical[i]) << name << " itself stays";
                VRTabletopProp* copy = VRTabletopProp::For(items[i]);
                ASSERT_NE(copy, nullptr) << name;
                if (auto* dish = items[i]->GetComponent<Dish>()) EXPECT_EQ(tableware->CopyOf(*dish), copy);
                EXPECT_TRUE(copy->SourceRenderer()->forceRenderingOff) << name;
                EXPECT_EQ(VRTabletopProp::Resolve(copy->ContactCollider()), copy->Target()) << name;
                const Bounds shown = copy->ContactCollider()->WorldBounds();
                float nearest = INFINITY;
                for (float side : {-0.18f, 0.18f}) {
                    const Vec3 d = shown.Center() - (anchor->Position() + right * side);
                    nearest = std::min(nearest, glm::length(Vec2(d.x, d.z)));
                }
                EXPECT_LE(nearest, Reach + 0.05f) << "seat " << seat << " " << name << " at "
                                                  << shown.Center().x << ", " << shown.Center().z;
                EXPECT_TRUE(shown.min.x >= top.min.x && shown.max.x <= top.max.x &&
                            shown.min.z >= top.min.z && shown.max.z <= top.max.z)
                    << "seat " << seat << " " << name << " off the table";
                for (const auto& [cup, at] : cups)
                    EXPECT_FALSE(shown.min.x < at.max.x && at.min.x < shown.max.x && shown.min.z < at.max.z &&
                                 at.min.z < shown.max.z)
                        << "seat " << seat << " " << name << " served on " << cup;
            }
            // A tip at a served vegetable finds it there.
            for (Veggy* veggy : World::FindAll<Veggy>()) {
                const Vec3 at =
                    VRTabletopProp::For(veggy->GetComponent<Collider>())->GetTransform().Position();
                EXPECT_EQ(vr::VRSeatTableware::TouchedVegetable(at + Vec3(0, 0.04f, 0), 0.02f,
                                                                &SceneManager::Active()),
                          veggy);
            }
        }
    }
}

// Wherever the host seats a headset player, a corner of the table of four as much as the middle of a long
// side, both hands reach the middle of the grate from the shoulders without leaning: the grip within an
// arm's length of its shoulder, the tool held along the reach.
TEST_F(HeadsetTable, AtEveryOnlineSeatBothHandsReachTheMiddleOfTheGrate) {
    HostOnline();
    constexpr float ArmsLength = 0.6f;  // m, from a shoulder to the hand's grip
    const float tool = glm::length(vr::VRHandRig::ToolTip);

    for (const char* scene : {"GameFree", "GameNet_2p", "GameNet_3p", "GameNet_4p"}) {
        SCOPED_TRACE(scene);
        SceneManager::Load(scene);
        Frames(2);
        auto* stage = World::FindFirst<FreeMultiStage>(true);
        auto* bootstrap = vr::VRSceneBootstrap::Find();
        auto* layout = vr::VRShichirinLayout::ForScene(&SceneManager::Active());
        ASSERT_TRUE(stage && bootstrap && layout);
        const Vec3 grate = layout->GrateCenter();
        for (int seat = 0; seat < static_cast<int>(stage->seatAnchors.size()); ++seat) {
            const Transform* anchor = stage->GetSeatAnchor(seat);
            ASSERT_NE(anchor, nullptr);
            bootstrap->SetSeatAnchor(anchor->Position(), vr::VRNetBootstrap::SeatFacing(*anchor));
            bootstrap->Recenter();
            Frames(1);
            const Transform& head = *Rig().head;
            const Quat heading = Math::AngleAxis(head.EulerAngles().y, Math::Up);
            for (const float side : {-0.18f, 0.18f}) {
                const Vec3 shoulder = head.Position() + heading * Vec3(side, -0.25f, 0.0f);
                const Vec3 along = Math::Normalized(grate - shoulder);
                PlaceTip(side < 0 ? Hand::Left : Hand::Right, grate, Math::LookRotation(along, Math::Up));
                Frames(1);
                const Vec3 grip = Rig().Controller(side < 0 ? Hand::Left : Hand::Right)->Position();
                EXPECT_LE(glm::distance(grip, shoulder), ArmsLength)
                    << "seat " << seat << (side < 0 ? " left" : " right") << " hand: the grip "
                    << glm::distance(grip, shoulder) << " m from the shoulder, the tool " << tool << " m";
            }
        }
    }
}

// What the others see of a hand at a served dish: its avatar's hand at the dish itself, where the piece
// comes from, easing back to the hand's own pose as it leaves, and the hand's own pose away from it.
TEST_F(HeadsetTable, OthersSeeAHandAtAServedDishReachForTheDishItself) {
    HostOnline();
    SceneManager::Load("GameNet_4p");
    Frames(3);
    auto* stage = World::FindFirst<FreeMultiStage>(true);
    auto* tableware = World::FindFirst<vr::VRSeatTableware>();
    auto* avatarPose = World::FindFirst<vr::VRAvatarDriver>();
    ASSERT_TRUE(stage && tableware && avatarPose);
    const Transform& seat = *stage->GetSeatAnchor(0);
    vr::VRSceneBootstrap::Find()->SetSeatAnchor(seat.Position(), vr::VRNetBootstrap::SeatFacing(seat));
    vr::VRSceneBootstrap::Find()->Recenter();
    tableware->ServeAt(seat.Position(), vr::VRNetBootstrap::SeatFacing(seat) * Math::Forward);
    Frames(1);
    Dish* dish = dynamic_cast<Dish*>(World::Find("Table/Dish_Beef")->GetComponent<Dish>());
    const VRTabletopProp* copy = tableware->CopyOf(*dish);
    ASSERT_NE(copy, nullptr);
    const Vec3 served = copy->ContactCollider()->WorldBounds().Center();
    ASSERT_GT(glm::distance(served, dish->GetTransform().Position()), 0.3f) << "served away from the dish";

    // The tip at the served dish: the avatar's tip is at the same spot of the dish itself.
    const auto seenTip = [&] {
        AvatarPose head, left, right;
        EXPECT_TRUE(avatarPose->TryGetPose(head, left, right));
        return right.position + right.rotation * vr::VRHandRig::ToolTip;
    };
    const Vec3 touch = served + Vec3(0.0f, 0.02f, 0.0f);
    PlaceTip(Hand::Right, touch, Down);
    Frames(1);
    EXPECT_LT(glm::distance(seenTip(), copy->DisplayShift().Undo(touch)), 0.01f);

    // Lifted away, in steps of a centimetre: the avatar's hand comes back to the player's own without a
    // jump, and from a third of a metre away it is the player's own.
    Vec3 last = seenTip();
    for (int cm = 1; cm <= 50; ++cm) {
        PlaceTip(Hand::Right, touch + Vec3(0.0f, 0.01f * static_cast<float>(cm), 0.0f), Down);
        Frames(1);
        const Vec3 now = seenTip();
        EXPECT_LT(glm::distance(now, last), 0.1f) << cm << " cm up";
        last = now;
    }
    const Vec3 own = Rig().Controller(Hand::Right)->TransformPoint(vr::VRHandRig::ToolTip);
    EXPECT_LT(glm::distance(last, own), 1e-4f);
}

}  // namespace qz::testing
