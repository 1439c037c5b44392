// The headset's result board: where the solver hangs it, and that in every headset scene, from every seat
// of an online table, it hangs in full view and clear of the room's ducts, lanterns and other tables.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "match/meat/Meat.h"
#include "match/table/Dish.h"
#include "online/avatars/FreeMultiStage.h"
#include "online/table/Result_Net.h"
#include "shell/menus/Result.h"
#include "tests/vr/scene/SceneFixture.h"
#include "vr/hands/rig/VRAvatarPose.h"
#include "vr/menus/VRResultBoard.h"
#include "vr/menus/VRResultBoardLayout.h"
#include "vr/menus/VRResultPresenter.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRHudLock.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/table/VRShichirinLayout.h"

namespace qz::testing {

using namespace engine;
using Layout = vr::VRResultBoardLayout;

namespace {

Layout::Input OpenRoom() {
    Layout::Input input;
    input.Eye = {0, 0.48f, -0.7f};
    input.Forward = {0, 0, 1};
    input.CeilingY = 2.28f;
    input.TableTopY = 0;
    input.BoardSize = vr::VRResultBoard::Size;
    return input;
}

Bounds Box(Vec3 centre, Vec3 size) {
    return {centre - size * 0.5f, centre + size * 0.5f};
}

}  // namespace

TEST(ResultBoardLayout, HangsAtReadingDistanceUnderTheCeilingAndGivesWayToTheRoom) {
    // Nothing in the way: 2.3 m ahead, the top at the lower of the ceiling's limit and the eye's reach.
    Layout::Placement open = Layout::Solve(OpenRoom());
    EXPECT_NEAR(open.Distance, 2.3f, 1e-4f);
    EXPECT_NEAR(open.Position.z, 1.6f, 1e-4f);
    EXPECT_NEAR(open.Position.y, std::min(2.28f - 0.18f, 0.48f + 1.25f), 1e-4f);
    EXPECT_EQ(open.Scale, 1);
    EXPECT_EQ(open.Note, "");
    EXPECT_NEAR(glm::dot(open.Rotation * Math::Forward, Vec3(0, 0, -1)), 1, 1e-4f) << "facing the eye";

    // A wall 1.2 m away still leaves the board 1.5 m away.
    Layout::Input near = OpenRoom();
    near.WallDistance = 1.2f;
    EXPECT_NEAR(Layout::Solve(near).Distance, 1.5f, 1e-4f);

    // A low ceiling shrinks the board, at most to three quarters.
    Layout::Input low = OpenRoom();
    low.CeilingY = 1.2f;
    Layout::Placement small = Layout::Solve(low);
    EXPECT_EQ(small.Scale, 0.75f);
    EXPECT_EQ(small.Note, "partly-hidden scaled(0.75)");

    // A lantern above the eye between the player and the board lowers the top; one below the eye does not.
    Layout::Input lantern = OpenRoom();
    lantern.SightBlockers = {Box({0, 1.2f, 0.3f}, {0.3f, 0.4f, 0.3f})};
    Layout::Placement limited = Layout::Solve(lantern);
    EXPECT_EQ(limited.Note, "sight-limited");
    EXPECT_LT(limited.Position.y, open.Position.y);
    lantern.SightBlockers = {Box({0, 0.3f, 0.3f}, {0.3f, 0.2f, 0.3f})};
    EXPECT_EQ(Layout::Solve(lantern).Note, "");

    // A duct in the drop column pushes the board nearer; one everywhere leaves it at the start, reported.
    Layout::Input duct = OpenRoom();
    duct.ColumnBlockers = {Box({0, 2.2f, 1.6f}, {3, 0.1f, 0.2f})};
    Layout::Placement nearer = Layout::Solve(duct);
    EXPECT_FALSE(nearer.ColumnBlocked);
    EXPECT_LT(nearer.Distance, 2.3f - 0.05f);
    duct.ColumnBlockers = {Box({0, 2.2f, 0.4f}, {3, 0.1f, 3})};
    Layout::Placement blocked = Layout::Solve(duct);
    EXPECT_TRUE(blocked.ColumnBlocked);
    EXPECT_EQ(blocked.Note.rfind("column-blocked", 0), 0u);
    EXPECT_NEAR(blocked.Distance, 2.3f, 1e-4f);
}

TEST(ResultBoardLayout, ABoxBehindTheBoardSlidesAsideInStepsUntilItShows) {
    Layout::Input input = OpenRoom();
    Layout::Placement p = Layout::Solve(input);
    const Bounds behind = Box({0.9f, 1.0f, 1.9f}, {0.6f, 0.6f, 0.1f});
    EXPECT_TRUE(Layout::Overlaps(p, behind, input.BoardSize, input.Eye, input.Forward, 2));
    EXPECT_FALSE(Layout::Overlaps(p, Box({4, 1, 1.9f}, {0.5f, 0.5f, 0.1f}), input.BoardSize, input.Eye,
                                  input.Forward, 2));
    float shift = 0;
    ASSERT_TRUE(
        Layout::SolveAside(p, behind, shift, input.BoardSize, input.Eye, input.Forward, {1, 0, 0}, 3));
    EXPECT_GT(shift, 0);
    EXPECT_NEAR(std::fmod(shift + 1e-4f, 0.05f), 0, 2e-4f) << shift;
    const Bounds moved{behind.min + Vec3(shift, 0, 0), behind.max + Vec3(shift, 0, 0)};
    EXPECT_FALSE(Layout::Overlaps(p, moved, input.BoardSize, input.Eye, input.Forward, 3));
    EXPECT_FALSE(
        Layout::SolveAside(p, behind, shift, input.BoardSize, input.Eye, input.Forward, {1, 0, 0}, 0.2f))
        << "the wall stops it before it clears";
}

TEST(ResultBoardLayout, CurvesStartAndEndWhereTheyShould) {
    EXPECT_EQ(Layout::EvaluateDrop(0, 3, 1), 3);
    EXPECT_EQ(Layout::EvaluateDrop(1, 3, 1), 1);
    EXPECT_NEAR(Layout::EvaluateDrop(0.82f, 3, 1), 1, 1e-4f);
    EXPECT_EQ(Layout::EvaluatePlace(0), 1);
    EXPECT_NEAR(Layout::EvaluatePlace(Layout::PlaceTouchdown), 0, 1e-4f);
    EXPECT_GT(Layout::EvaluatePlace(0.86f), 0) << "the bounce";
    EXPECT_NEAR(Layout::EvaluatePlace(1), 0, 1e-4f);
    EXPECT_NEAR(Layout::EvaluateRise(0), 0, 1e-6f);
    EXPECT_NEAR(Layout::EvaluateRise(1), 1, 1e-6f);
    EXPECT_GT(Layout::EvaluateRise(0.8f), 1) << "it overshoots on the way";
    EXPECT_EQ(vr::VRResultBoard::TrimSeconds("05:12:33"), "05:12");
    EXPECT_EQ(vr::VRResultBoard::TrimSeconds("3日05:12:33"), "3日05:12");
    EXPECT_EQ(vr::VRResultBoard::TrimSeconds(":12"), ":12");
}

// ---- In the real scenes ----

class ResultBoardPlacement : public VRSceneTest {
protected:
    struct Fixtures {
        std::vector<std::pair<std::string, Bounds>> boxes;
        float ceiling = INFINITY;
    };

    static Fixtures RoomFixtures() {
        Fixtures f;
        for (MeshRenderer* r : World::FindAll<MeshRenderer>()) {
            const std::string_view name = r->GetObject().Name();
            if (name == "Ceiling") f.ceiling = std::min(f.ceiling, r->WorldBounds().min.y);
            if (name.starts_with("Duct_") || name.starts_with("Lantern_") || name.starts_with("OtherTable_"))
                f.boxes.emplace_back(std::string(name), r->WorldBounds());
        }
        return f;
    }

    static bool Intersects(const Bounds& a, const Bounds& b) {
        return a.min.x < b.max.x && a.max.x > b.min.x && a.min.y < b.max.y && a.max.y > b.min.y &&
               a.min.z < b.max.z && a.max.z > b.min.z;
    }

    // The board where the presenter would drop it, seen from the seat's eye.
    void ExpectInViewAndClear(const std::string& where) {
        auto* presenter = World::FindFirst<vr::VRResultPresenter>();
        ASSERT_NE(presenter, nullptr) << where;
        vr::VRSceneBootstrap* seat = vr::VRSceneBootstrap::Find();
        ASSERT_NE(seat, nullptr);
        const Layout::Placement p = presenter->SolvePlacement();
        const Vec3 eye = Camera::Main()->GetTransform().Position();
        const Vec3 forward = Layout::HorizontalDirection(seat->SeatForward());
        const Vec2 size = vr::VRResultBoard::Size * p.Scale;
        const Vec3 right = glm::cross(Math::Up, forward);
        const Vec3 faceRight = p.Rotation * Math::Right;
        SCOPED_TRACE(where + " note: " + p.Note);

        EXPECT_FALSE(p.ColumnBlocked);
        EXPECT_GT(glm::dot(p.Rotation * Math::Forward, eye - p.Position), 0) << "its face turned to the eye";
        // Every corner within a comfortable look from the seat: 40 degrees aside, 40 up, 20 down.
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {0.0f, -1.0f}) {
                const Vec3 corner = p.Position + faceRight * (sx * size.x) + Math::Up * (sy * size.y);
                const Vec3 d = corner - eye;
                const float ahead = glm::dot(d, forward);
                ASSERT_GT(ahead, 0.5f);
                EXPECT_LT(std::abs(glm::degrees(std::atan2(glm::dot(d, right), ahead))), 40.0f);
                const float pitch = glm::degrees(std::atan2(d.y, glm::length(Vec2(d.x, d.z))));
                EXPECT_LT(pitch, 40.0f);
                EXPECT_GT(pitch, -20.0f);
            }
        // Its body and the column it drops through touch no duct, lantern or other table; it hangs under
        // the ceiling and over the table.
        const Fixtures room = RoomFixtures();
        ASSERT_FALSE(room.boxes.empty()) << "the room has its fixtures";
        const Vec3 half = glm::abs(faceRight) * (size.x / 2) + glm::abs(forward) * 0.1f;
        const Bounds body{p.Position - half - Vec3(0, size.y, 0), p.Position + half};
        const Bounds column{body.min, {body.max.x, room.ceiling, body.max.z}};
        for (const auto& [name, box] : room.boxes) {
            EXPECT_FALSE(Intersects(body, box)) << name;
            EXPECT_FALSE(Intersects(column, box)) << name << " in the drop";
        }
        EXPECT_LT(p.Position.y, room.ceiling - 0.1f);
        EXPECT_GT(p.Position.y - size.y, 0.1f);
    }

    // Each seat of an online table in turn, as the table's own seat anchors place the player.
    void EachOnlineSeat(const std::string& scene, int seats) {
        SceneManager::Load(scene);
        Frames(30);
        auto* stage = World::FindFirst<FreeMultiStage>(true);
        ASSERT_NE(stage, nullptr) << scene;
        vr::VRSceneBootstrap* bootstrap = vr::VRSceneBootstrap::Find();
        ASSERT_NE(bootstrap, nullptr);
        for (int seat = 0; seat < seats; ++seat) {
            Transform* anchor = stage->GetSeatAnchor(seat);
            ASSERT_NE(anchor, nullptr) << scene << " seat " << seat;
            const Vec3 at{anchor->Position().x, 0, anchor->Position().z};
            bootstrap->SetSeatAnchor(at, vr::VRNetBootstrap::SeatFacing(*anchor));
            bootstrap->Recenter();
            Frames(2);
            ExpectInViewAndClear(scene + " seat " + std::to_string(seat));
        }
    }
};

TEST_F(ResultBoardPlacement, InEveryHeadsetSceneTheBoardHangsInViewClearOfTheFixtures) {
    for (const char* scene : {"GameFree", "GameScore", "GameTimeAttack", "GameCombo", "GameGrillMaster",
                              "GameBestFriend", "GameMeatDarts"}) {
        SceneManager::Load(scene);
        Run(5);  // past the countdown: a darts challenge has begun
        ExpectInViewAndClear(scene);
    }
}

// In a darts challenge the dart board rises into the ceiling and its scoreboard slides aside in steps of
// 5 cm, so that the result board hangs where the player looks without hiding either.
TEST_F(ResultBoardPlacement, InADartsChallengeTheDartBoardGoesUpAndItsScoreboardAside) {
    SceneManager::Load("GameMeatDarts");
    Run(5);
    auto* presenter = World::FindFirst<vr::VRResultPresenter>();
    ASSERT_NE(presenter, nullptr);
    const Layout::Placement p = presenter->SolvePlacement();
    EXPECT_TRUE(p.Note.starts_with("darts-lift=")) << p.Note;
    const Vec3 lift = presenter->DartsBoardOffset(), aside = presenter->DartsScoreboardOffset();
    EXPECT_GT(lift.y, 0.0f);
    EXPECT_EQ(Vec2(lift.x, lift.z), Vec2(0.0f));
    EXPECT_EQ(aside.y, 0.0f);
    const float steps = glm::length(aside) / 0.05f;
    EXPECT_NEAR(steps, std::round(steps), 1e-3f) << glm::length(aside);
}

TEST_F(ResultBoardPlacement, FromEverySeatOfAnOnlineTableTheBoardHangsInViewClearOfTheFixtures) {
    EachOnlineSeat("GameNet_2p", 2);
    EachOnlineSeat("GameNet_3p", 3);
    EachOnlineSeat("GameNet_4p", 4);
    EachOnlineSeat("GameFree", 4);
}

// ---- Presenting ----

class ResultPresenting : public VRSceneTest {
protected:
    vr::VRResultPresenter& WaitForLanding() {
        vr::VRResultPresenter* presenter = nullptr;
        for (int i = 0; i < 400; ++i) {
            presenter = World::FindFirst<vr::VRResultPresenter>();
            if (presenter && presenter->Board() && presenter->Board()->Landed()) break;
            Frames(1);
        }
        EXPECT_TRUE(presenter && presenter->Board() && presenter->Board()->Landed());
        return *presenter;
    }
    void Press(bool& button) {
        button = true;
        Frames(1);
        button = false;
        Frames(1);
    }
};

TEST_F(ResultPresenting, TheShortcutsWaitForTheBoardAndXHidesAndShowsIt) {
    LoadScene("GameScore");
    Result* result = World::FindFirst<Result>(true);
    ASSERT_NE(result, nullptr);
    int replays = 0;
    result->ReplayButton()->onClick.AddListener([&replays] { ++replays; });
    result->GetObject().SetActive(true);
    vr::VRResultPresenter& presenter = WaitForLanding();
    vr::VRResultBoard& board = *presenter.Board();
    ASSERT_TRUE(presenter.IsChooser());
    auto& left = driver->hands[static_cast<size_t>(xr::Hand::Left)];
    auto& right = driver->hands[static_cast<size_t>(xr::Hand::Right)];

    // X hides the board and shows it again.
    Press(left.primary);
    EXPECT_TRUE(presenter.IsBoardHidden());
    EXPECT_FALSE(board.GetObject().ActiveSelf());
    Press(left.primary);
    EXPECT_FALSE(presenter.IsBoardHidden());
    EXPECT_TRUE(board.GetObject().ActiveSelf());

    // A too soon after the landing does nothing; from 0.6 s it replays, once however often it is pressed.
    while (Time::UnscaledSinceStart() - board.LandedAt() < 0.5) Frames(1);
    Press(right.primary);
    EXPECT_FALSE(presenter.IsChoosing());
    while (Time::UnscaledSinceStart() - board.LandedAt() < 0.62) Frames(1);
    right.primary = true;
    Frames(1);
    EXPECT_TRUE(presenter.IsChoosing());
    presenter.Choose(vr::VRResultButtonStand::Kind::Title, true);
    right.primary = false;
    ASSERT_NE(presenter.Stand(), nullptr);
    EXPECT_TRUE(presenter.Stand()->IsLocked()) << "the stand shows the choice and takes no more";
    EXPECT_EQ(replays, 0) << "the flat button is clicked a moment later";
    Run(0.3f);
    EXPECT_EQ(replays, 1);
}

// While the rankings are on their way an empty column says so, after a failure it says that, and once
// they are in an empty column stays blank; the own row is lit, and only the all-time board has no reset.
TEST_F(ResultPresenting, TheBoardShowsWhereTheRankingsAre) {
    LoadScene("GameScore");
    Result* result = World::FindFirst<Result>(true);
    ASSERT_NE(result, nullptr);
    result->GetObject().SetActive(true);
    vr::VRResultBoard& board = *WaitForLanding().Board();
    using State = Result::BoardData::State;
    Result::BoardData data;
    data.Score = 1234;
    data.HighScore = -1;
    data.Phase = State::Connecting;
    board.ShowSolo(data);
    EXPECT_EQ(board.RowText(0, 0), "…");
    EXPECT_EQ(board.RowText(0, 1), "");
    EXPECT_NE(board.HeaderText().find("---  Loading ranking"), std::string::npos) << board.HeaderText();
    data.Phase = State::Error;
    board.ShowSolo(data);
    EXPECT_EQ(board.RowText(2, 0), "---");
    EXPECT_NE(board.HeaderText().find("Offline"), std::string::npos) << board.HeaderText();
    data.Phase = State::Ready;
    data.Daily = {{3, "Ken", 500, false}, {4, "Mio", 400, true}};
    board.ShowSolo(data);
    EXPECT_EQ(board.RowText(0, 0), "");
    EXPECT_EQ(board.RowText(1, 1), "4 Mio 400");
    EXPECT_TRUE(board.RowIsMine(1, 1));
    EXPECT_FALSE(board.RowIsMine(1, 0));
    EXPECT_EQ(board.ColumnRemainText(0), "") << "the all-time board never resets";
    EXPECT_NE(board.ColumnRemainText(1), "");
}

// Where the stand is the grill's lid, its landing hides the pieces it covers, leaves those beside the grate
// or held above it, and puts the coals out.
TEST_F(ResultPresenting, TheLidCoversThePiecesOnTheGrateAndPutsTheCoalsOut) {
    LoadScene("GameScore");
    vr::VRShichirinLayout* layout = vr::VRShichirinLayout::ForScene(&SceneManager::Active());
    ASSERT_NE(layout, nullptr);
    const Vec3 grate = layout->GrateCenter();
    Dish* dish = World::FindFirst<Dish>();
    ASSERT_NE(dish, nullptr);
    auto place = [&](Vec3 at) {
        Meat* piece = dish->CreateMeat(at, at, true, false);
        piece->GetTransform().SetPosition(at);
        return piece;
    };
    auto shown = [](Meat* piece) {
        for (Renderer* r : piece->GetObject().GetComponentsInChildren<Renderer>(true))
            if (r->Enabled()) return true;
        return false;
    };
    Meat* covered = place(grate + Vec3(0.12f, 0.01f, 0.05f));
    Meat* beside = place(grate + Vec3(0.35f, 0.01f, 0));
    Meat* lifted = place(grate + Vec3(0, 0.15f, 0));
    ASSERT_TRUE(shown(covered));
    vr::VRResultPresenter::CoverGrill(grate);
    EXPECT_FALSE(shown(covered));
    EXPECT_TRUE(shown(beside));
    EXPECT_TRUE(shown(lifted));
    EXPECT_TRUE(vr::VRCoalGlow::IsExtinguished());

    // In play: the next scene lights the coals again, and the lid's landing puts them out.
    LoadScene("GameScore");
    EXPECT_FALSE(vr::VRCoalGlow::IsExtinguished());
    Result* result = World::FindFirst<Result>(true);
    ASSERT_NE(result, nullptr);
    result->GetObject().SetActive(true);
    vr::VRResultButtonStand* stand = WaitForLanding().Stand();
    ASSERT_NE(stand, nullptr);
    ASSERT_TRUE(stand->IsOnGrill());
    EXPECT_FALSE(vr::VRCoalGlow::IsExtinguished());
    for (int i = 0; i < 120 && !stand->HasLanded(); ++i) Frames(1);
    ASSERT_TRUE(stand->HasLanded());
    EXPECT_TRUE(vr::VRCoalGlow::IsExtinguished());
}

// The stand takes a fresh grip within reach, and a poke only from a tool that came from farther away: a
// hand that was already gripping, or a tool already resting on a button, when the stand arms does not
// choose for the player.
class StandPressing : public ResultPresenting {
protected:
    // The stand of a score attack's result, landed and armed, with the right tool resting at `offset`
    // from the top of `kind` since before it armed, gripping or not.
    vr::VRResultButtonStand& ArmWithToolAt(vr::VRResultButtonStand::Kind kind, Vec3 offset, bool gripping) {
        LoadScene("GameScore");
        result = World::FindFirst<Result>(true);
        EXPECT_NE(result, nullptr);
        result->ReplayButton()->onClick.AddListener([this] { ++replays; });
        result->TitleButton()->onClick.AddListener([this] { ++titles; });
        result->GetObject().SetActive(true);
        presenter = &WaitForLanding();
        vr::VRResultButtonStand* stand = presenter->Stand();
        EXPECT_NE(stand, nullptr);
        // Down on the grate and done bouncing, not armed yet.
        for (int i = 0; i < 120 && !stand->HasLanded(); ++i) Frames(1);
        Run(0.25f);
        EXPECT_FALSE(stand->Armed());
        PlaceTip(xr::Hand::Right, stand->ButtonTop(kind) + offset, Math::LookRotation({0, -0.8f, 0.6f}));
        if (gripping) Grip(xr::Hand::Right, true);
        for (int i = 0; i < 240 && !stand->Armed(); ++i) Frames(1);
        EXPECT_TRUE(stand->Armed());
        Frames(10);
        return *stand;
    }

    Result* result = nullptr;
    vr::VRResultPresenter* presenter = nullptr;
    int replays = 0, titles = 0;
};

TEST_F(StandPressing, AGripHeldWhileTheStandArmsNeverPressesAFreshOneDoes) {
    using Kind = vr::VRResultButtonStand::Kind;
    vr::VRResultButtonStand& stand = ArmWithToolAt(Kind::Title, {0, 0.045f, 0}, true);
    EXPECT_EQ(stand.HoveredButton(), Kind::Title);
    EXPECT_FALSE(presenter->IsChoosing()) << "the grip was held before the stand armed";
    Grip(xr::Hand::Right, false);
    Grip(xr::Hand::Right, true);
    EXPECT_TRUE(presenter->IsChoosing());
    EXPECT_TRUE(stand.IsLocked());
    Grip(xr::Hand::Right, false);
    Run(0.3f);
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(replays, 0);
}

TEST_F(StandPressing, AToolRestingOnAButtonMustLeaveBeforeItsPokeCounts) {
    using Kind = vr::VRResultButtonStand::Kind;
    vr::VRResultButtonStand& stand = ArmWithToolAt(Kind::Replay, {0, 0, 0}, false);
    EXPECT_FALSE(presenter->IsChoosing()) << "resting on the button since before it armed";
    const Vec3 top = stand.ButtonTop(Kind::Replay);
    MoveTip(xr::Hand::Right, top + Vec3(0, 0.04f, 0), 0.1f);
    MoveTip(xr::Hand::Right, top, 0.1f);
    EXPECT_FALSE(presenter->IsChoosing()) << "not far enough away to arm the poke";
    MoveTip(xr::Hand::Right, top + Vec3(0, 0.12f, 0), 0.15f);
    MoveTip(xr::Hand::Right, top, 0.15f);
    EXPECT_TRUE(presenter->IsChoosing());
    Run(0.3f);
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(titles, 0);
}

TEST_F(ResultPresenting, AtAnOnlineTableAGuestSeesThePlacingsAndWaitsForTheHost) {
    SceneManager::Load("GameNet_3p");
    Frames(30);
    Result_Net* net = World::FindFirst<Result_Net>(true);
    ASSERT_NE(net, nullptr);
    net->Show({{1, "Aiko", 120, false}, {2, "Bruno\U0001F356", 95, true}, {3, "   ", 10, false}});
    vr::VRResultPresenter& presenter = WaitForLanding();
    vr::VRResultBoard& board = *presenter.Board();
    EXPECT_TRUE(board.IsNet());
    EXPECT_FALSE(presenter.IsChooser());
    EXPECT_EQ(presenter.Stand(), nullptr) << "only the host gets the stand";
    EXPECT_EQ(board.RowText(0, 0), "#1 Aiko 120");
    EXPECT_EQ(board.RowText(0, 1), "#2 Bruno? 95");
    EXPECT_TRUE(board.RowIsMine(0, 1));
    EXPECT_EQ(board.RowText(0, 2), "#3 --- 10");
    EXPECT_EQ(board.RowText(0, 3), "");
    EXPECT_NE(board.HeaderText().find("You placed #2"), std::string::npos) << board.HeaderText();
    Frames(2);
    // Behind the result the table's monitor dims and the heads-up canvases hide, as for a solo result.
    std::vector<vr::VRWallGameBoard*> monitors = World::FindAll<vr::VRWallGameBoard>(true);
    ASSERT_FALSE(monitors.empty());
    for (vr::VRWallGameBoard* monitor : monitors) EXPECT_TRUE(monitor->IsDimmed());
    vr::VRHudLock* lock = World::FindFirst<vr::VRHudLock>(true);
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->GetObject().GetComponent<Canvas>()->Enabled());
    const std::string ticker = board.TickerText();
    EXPECT_EQ(ticker.substr(ticker.size() - std::string("Waiting for the host…").size()),
              "Waiting for the host…");
    presenter.Choose(vr::VRResultButtonStand::Kind::Replay, false);
    EXPECT_FALSE(presenter.IsChoosing()) << "a guest's choice is not taken";
}

}  // namespace qz::testing
