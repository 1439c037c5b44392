// What the headset shows over the table: score labels, the throw notice, hiding the HUD under menus,
// lifting menus over the table, built buttons, drawing over geometry and the mini-game texts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/meat/Meat.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/menus/Result.h"
#include "shell/text/TextSetting.h"
#include "tests/vr/hud/HudFixture.h"
#include "vr/scene/hud/VRHudLock.h"
#include "vr/scene/hud/VRHudSuppressor.h"
#include "vr/scene/hud/VRLazyHud.h"
#include "vr/scene/hud/VRLocalizedLabel.h"
#include "vr/scene/hud/VRMenuTableClearance.h"
#include "vr/scene/hud/VRMiniGameTexts.h"
#include "vr/scene/hud/VRScoreLabelPresenter.h"
#include "vr/scene/hud/VRThrowNotice.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"
#include "vr/scene/hud/VRUIBuilder.h"

namespace qz::testing {

using namespace engine;
using namespace qz::vr;

namespace {

// A pool of free score labels on a flat canvas, as the flat game builds it.
ScoreLabelManager& MakePool(int count) {
    // Every label gets the same place, 140 units under the centre, so a label still sitting there
    // can be told from one the presenter has moved to its slot. Each is switched off once it is
    // wired up, so the pool starts out free.
    Object& canvas = Object::Create("Canvas");
    canvas.AddComponent<Canvas>();
    auto& manager = Object::Create("ScoreLabels", &canvas).AddComponent<ScoreLabelManager>();
    for (int i = 0; i < count; ++i) {
        Object& root = Object::Create("ScoreLabel_" + std::to_string(i), &manager.GetObject());
        AddRect(root).Place({0.5f, 0.5f}, {520, 120}, {0, -140});
        Object& text = Object::Create("Text", &root);
        AddRect(text).Place({0.5f, 0.5f}, {520, 100});
        auto& label = root.AddComponent<ScoreLabel>();
        label.textLabel = Ref<Label>(text.AddComponent<Label>());
        root.SetActive(false);
        manager.labels.emplace_back(label);
    }
    return manager;
}

// Degrees above the horizontal at which `to` is seen from `from`, negative below it: the arcsine
// of the unit vector's height. From (0, 0.5, 0) to (0, 0.1, 0.1) that height is -0.4 / 0.412,
// about -76 degrees. The two points must differ, or there is no direction to measure.
float PitchOf(Vec3 from, Vec3 to) {
    const Vec3 d = Math::Normalized(to - from);
    return std::asin(d.y) * Math::Rad2Deg;
}

}  // namespace

// Score labels and the throw notice keep static state that outlives a test's objects: the override
// that sends ScoreLabelManager::Show to a presenter, and the notice's memory of having been shown.
// TearDown clears both, so no test depends on which one ran before it.
class LabelsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        ScoreLabelManager::ShowOverride = nullptr;
    }
    void TearDown() override {
        ScoreLabelManager::ShowOverride = nullptr;
        VRThrowNotice::ResetSession();
        HudTest::TearDown();
    }
    Vec3 Eye() { return Head().Position(); }
};

// The test fills a pool of four step by step: two gaze labels share a frame, an owned label joins
// them, a later gaze label pushes out the first two, and then the pool runs full. The later checks
// go by index, so a Show added in the middle shifts what follows it.
TEST_F(LabelsTest, ScoreLabelsComeUpInFrontOfTheGazeStackedAndMakingWay) {
    ScoreLabelManager& pool = MakePool(4);
    VRScoreLabelPresenter* presenter = VRScoreLabelPresenter::Create(&pool);
    ASSERT_NE(presenter, nullptr);
    EXPECT_EQ(VRScoreLabelPresenter::Create(nullptr), nullptr);
    ASSERT_EQ(presenter->Slots().size(), 4u);
    Object& slot0 = presenter->Slots()[0]->GetObject();
    EXPECT_EQ(slot0.Name(), "VRScoreLabelSlot");
    EXPECT_EQ(slot0.GetComponent<Canvas>()->sortingOrder, 95);
    // At 0.0009 m a unit, a label 520 units wide is 0.468 m across.
    EXPECT_NEAR(slot0.GetTransform().LocalScale().x, 0.0009f, 1e-7);
    EXPECT_NE(slot0.GetComponent<VRUIAlwaysOnTop>(), nullptr);

    Look(0, 0);
    Step();
    // Two scores in one frame: 0.09 m apart at 0.7 m, 12 degrees under the gaze.
    ScoreLabelManager::Show("+4", ScorePos::Solo, ScoreType::Common);
    // The second label is moved straight up, not along the arc, so only the first is exactly 0.7 m
    // from the eyes. At 12 degrees down, that one is 0.146 m under them and 0.685 m ahead.
    ScoreLabelManager::Show("+8", ScorePos::Friend2, ScoreType::Perfect);
    const Vec3 a = presenter->Slots()[0]->Position(), b = presenter->Slots()[1]->Position();
    EXPECT_NEAR(glm::distance(a, Eye()), 0.7f, 1e-3);
    EXPECT_NEAR(PitchOf(Eye(), a), -12, 0.05);
    EXPECT_TRUE(Near(b - a, Vec3(0, 0.09f, 0), 1e-4f));
    EXPECT_EQ(AddRect(presenter->Labels()[1]->GetObject()).AnchoredPosition(), Vec2(0, 0))
        << "the flat places of the labels do not apply";
    // Labels raised in the same frame stack and leave each other alone; a gaze label from a later
    // frame sends them off. This step ends the shared frame.
    Step();
    EXPECT_TRUE(presenter->Labels()[0]->IsBusy() && presenter->Labels()[1]->IsBusy());

    // A throw label held by its owner survives the next gaze label; the older gaze labels fade fast.
    int owner = 0;
    // The owner is only an address that tells callers apart, so the int's value does not matter.
    // The label is held for 2 s, far longer than the steps below, so if it were gone by then, the
    // next gaze label would be the cause.
    ASSERT_TRUE(presenter->ShowAt("50", ScoreType::Common, {0.5f, 0.4f, 2.5f}, 3.5f, 2.0f,
                                  VRScoreLabelPresenter::ThrowLabelColor, &owner));
    Step();
    ScoreLabelManager::Show("+5", ScorePos::Solo, ScoreType::Common);
    // 0.2 s is 12 frames, less than the 0.5 s of an ordinary fade, so "+4" and "+8" must have gone
    // by the quick fade that "+5" set off. That frees indices 0 and 1.
    Step(0.2f);
    EXPECT_FALSE(presenter->Labels()[0]->IsBusy());
    EXPECT_FALSE(presenter->Labels()[1]->IsBusy());
    EXPECT_TRUE(presenter->Labels()[2]->IsBusy()) << "the owner's label stays";
    EXPECT_EQ(presenter->Labels()[2]->Text(), "50");
    EXPECT_TRUE(presenter->Labels()[3]->IsBusy());

    // With every label busy a score is dropped (the fading "+5" is still busy).
    ScoreLabelManager::Show("+1", ScorePos::Solo, ScoreType::Common);
    ScoreLabelManager::Show("+2", ScorePos::Solo, ScoreType::Common);
    ScoreLabelManager::Show("-2", ScorePos::Solo, ScoreType::Negative);
    // "+1" and "+2" took the freed indices 0 and 1, while "50" and "+5" still hold 2 and 3, so
    // "-2" found no place and left no trace. The extra parentheses in the check keep the commas
    // inside the braces from splitting the macro's arguments.
    std::vector<std::string> texts;
    for (const auto& label : presenter->Labels()) texts.push_back(label->Text());
    EXPECT_EQ(texts, (std::vector<std::string>{"+1", "+2", "50", "+5"}));
    Step(0.2f);
    EXPECT_FALSE(presenter->Labels()[3]->IsBusy());

    // Billboarded about the vertical only, its front toward the eyes.
    const Vec3 forward = presenter->Slots()[0]->Forward();
    EXPECT_NEAR(forward.y, 0, 1e-4);
    // A canvas is read looking along its forward axis, so facing the player means that forward
    // points away from the eyes, and its dot product with the line from eye to slot is positive.
    EXPECT_GT(glm::dot(forward, presenter->Slots()[0]->Position() - Eye()), 0);

    // Gone with the presenter: the flat pool shows its labels again.
    presenter->GetObject().Destroy();
    // The presenter has to take its override with it, or the next Show would call into an object
    // that no longer exists.
    Step();
    EXPECT_EQ(VRScoreLabelPresenter::Current(), nullptr);
    EXPECT_FALSE(static_cast<bool>(ScoreLabelManager::ShowOverride));
}

// Both placements are static functions of the eye, the gaze and, for a world point, the target, so
// they are checked here without a pool or a presenter.
TEST_F(LabelsTest, GazeAndWorldPlacementKeepLabelsInViewAndOutOfTheFace) {
    const Vec3 eye{0, 0.5f, 0};
    struct Case {
        float lookPitch, expected;
    } cases[] = {{-60, -52}, {30, 3}, {0, -12}, {-90, -52}};
    // A label sits 12 degrees under the gaze, but its own pitch is kept between -52 and 3. Looking
    // 60 down would give -72, held at -52; looking 30 up would give 18, held at 3; looking level
    // gives -12, untouched. Straight down, the gaze has no heading left, yet pitch and distance
    // must still come out right.
    for (const Case& c : cases) {
        // A positive pitch in Math::Euler tips the gaze down, while the cases count up as
        // positive, hence the minus.
        const Vec3 forward = Math::Euler(-c.lookPitch, 0, 0) * Math::Forward;
        const Vec3 at = VRScoreLabelPresenter::GazePosition(eye, forward);
        EXPECT_NEAR(PitchOf(eye, at), c.expected, 0.05) << "looking " << c.lookPitch;
        EXPECT_NEAR(glm::distance(eye, at), 0.7f, 1e-4);
    }
    // A piece on the table right under the eyes: shown 25 degrees down and 0.45 m away at least.
    const Vec3 placed = VRScoreLabelPresenter::PlaceWorldPoint(eye, Math::Forward, {0, 0.1f, 0.1f});
    // The point itself is about 76 degrees under the eyes and 0.41 m from them, so both limits
    // act: the angle is raised to -25 and the distance stretched to 0.45 m.
    EXPECT_NEAR(PitchOf(eye, placed), -25, 0.05);
    EXPECT_NEAR(glm::distance(eye, placed), 0.45f, 1e-3);
    // This one is 1.53 m away and less than 4 degrees under the eyes, so neither limit touches it.
    const Vec3 far = VRScoreLabelPresenter::PlaceWorldPoint(eye, Math::Forward, {0.3f, 0.4f, 1.5f});
    EXPECT_TRUE(Near(far, Vec3(0.3f, 0.4f, 1.5f), 1e-4f)) << "a point well in view stays";
}

// Within one frame, Show comes first and Meat::Eaten after it: the labels are already up when the
// event tells where the piece was, and it moves them there. The number raised with the event says
// who ate, here 1 for a guest and 0 for the player. The Step after each event closes the frame, so
// the next Show starts a new group.
TEST_F(LabelsTest, AGuestsPieceShowsItsLabelsOverThePieceAndOwnersReplaceTheirLabels) {
    ScoreLabelManager& pool = MakePool(4);
    VRScoreLabelPresenter* presenter = VRScoreLabelPresenter::Create(&pool);
    Step();
    Object& piece = Object::Create("Meat");
    piece.SetActive(false);  // a bare piece: only its place counts here
    Meat& meat = piece.AddComponent<Meat>();
    piece.GetTransform().SetPosition({0.1f, 0.0f, 0.8f});
    ScoreLabelManager::Show("+6", ScorePos::Friend1, ScoreType::Common);
    ScoreLabelManager::Show("x2", ScorePos::Friend1, ScoreType::Common);
    Meat::Eaten().Raise(&meat, 1);
    const Vec3 first = presenter->Slots()[0]->Position(), second = presenter->Slots()[1]->Position();
    // The first label goes 0.04 m above the piece and the second another 0.09 m up, at 0.13 m. The
    // expected points pass through PlaceWorldPoint because the view limits count here too: the
    // first lies nearly 30 degrees under the eyes, beyond the 25 allowed.
    EXPECT_TRUE(Near(
        first, VRScoreLabelPresenter::PlaceWorldPoint(Eye(), Head().Forward(), {0.1f, 0.04f, 0.8f}), 1e-4f));
    EXPECT_TRUE(Near(
        second, VRScoreLabelPresenter::PlaceWorldPoint(Eye(), Head().Forward(), {0.1f, 0.13f, 0.8f}), 1e-4f));
    Step();
    // The player's own mouth keeps the gaze place.
    ScoreLabelManager::Show("+3", ScorePos::Solo, ScoreType::Common);
    const Vec3 gaze = presenter->Slots()[2]->Position();
    Meat::Eaten().Raise(&meat, 0);
    EXPECT_EQ(presenter->Slots()[2]->Position(), gaze);
    Step();

    // ShowAt: a tiny scale is held to 0.1, no hold time means the usual one, an owner's second label
    // takes the first one's place at once, and HideAll forgets the owners.
    presenter->HideAll();
    int board = 0;
    // The scale of 0.05 is raised to 0.1, and 0.1 times the slot's 0.0009 gives the 0.00009
    // checked below.
    ASSERT_TRUE(presenter->ShowAt("10", ScoreType::Common, {0, 1, 2.5f}, 0.05f, 0, std::nullopt, &board));
    EXPECT_NEAR(presenter->Slots()[0]->LocalScale().x, 0.00009f, 1e-8);
    // Index 0 is used again because the owner's first label is freed before a place is sought. The
    // other way round, "20" would land at index 1.
    ASSERT_TRUE(presenter->ShowAt("20", ScoreType::Common, {0, 1, 2.5f}, 3.5f, 2, std::nullopt, &board));
    EXPECT_EQ(presenter->Labels()[0]->Text(), "20") << "the owner's first label made way at once";
    EXPECT_FALSE(presenter->Labels()[1]->IsBusy());
    EXPECT_EQ(presenter->Labels()[0]->HoldSeconds, VRScoreLabelPresenter::VRHoldSeconds);
    // 1.9 s is still inside the 2 s hold. Another 0.7 s makes 2.6 s, just past the 2.5 s at which
    // hold and fade are both over.
    Step(1.9f);
    EXPECT_TRUE(presenter->Labels()[0]->IsBusy());
    Step(0.7f);
    EXPECT_FALSE(presenter->Labels()[0]->IsBusy()) << "held 2 s, then faded in 0.5 s";
    ASSERT_TRUE(presenter->ShowAt("30", ScoreType::Common, {0, 1, 2.5f}, 1, 0, std::nullopt, &board));
    presenter->HideAll();
    // A label without an owner now takes index 0, where the owner's "30" stood before HideAll. If
    // the owner were still remembered there, showing "b" would hide "a".
    ASSERT_TRUE(presenter->ShowAt("a", ScoreType::Common, {0, 1, 2.5f}, 1, 0, std::nullopt, nullptr));
    ASSERT_TRUE(presenter->ShowAt("b", ScoreType::Common, {0, 1, 2.5f}, 1, 0, std::nullopt, &board));
    EXPECT_TRUE(presenter->Labels()[0]->IsBusy()) << "after HideAll the old owner hides nothing";
    // With "a" and "b" up, two more fill the pool of four. The next ShowAt returns false and
    // replaces nothing.
    for (int i = 0; i < 2; ++i) presenter->ShowAt("x", ScoreType::Common, {0, 1, 2.5f}, 1, 0);
    EXPECT_FALSE(presenter->ShowAt("full", ScoreType::Common, {0, 1, 2.5f}, 1, 0));
}

// The fade curve is checked first as a plain function of time; then a live notice is taken through
// the same course. It runs on a clock of its own that stops while the game is paused.
TEST_F(LabelsTest, TheThrowNoticeShowsOncePerRunAndWaitsForTheNextGrab) {
    // INFINITY means not dismissed, and such a notice stays up even at 100 s. The fade-out starts
    // at the dismissal or at 4.25 s, whichever is later, and takes 0.4 s: dismissed at 1 s, it is
    // half gone at 4.45 s; dismissed at 10 s, at 10.2 s. The fade-in takes 0.25 s and is quickest
    // at its start, so halfway through alpha is already 0.75.
    struct Case {
        float time, dismissedAt, alpha;
        bool finished;
    } cases[] = {
        {0, INFINITY, 0, false},     {0.125f, INFINITY, 0.75f, false},
        {0.25f, INFINITY, 1, false}, {100, INFINITY, 1, false},
        {4.25f, 1, 1, false},        {4.45f, 1, 0.5f, false},
        {4.66f, 1, 0, true},         {10.2f, 10, 0.5f, false},
        {10.41f, 10, 0, true},
    };
    for (const Case& c : cases) {
        const auto frame = VRThrowNotice::Evaluate(c.time, c.dismissedAt);
        EXPECT_NEAR(frame.alpha, c.alpha, 1e-3) << c.time << " dismissed " << c.dismissedAt;
        EXPECT_EQ(frame.finished, c.finished) << c.time;
    }
    // -425.1 is -2000 times the tangent of 12 degrees, the scale on which
    // VRHudLock::CanvasUnitsForAngle gives -352.6 for -10 degrees.
    EXPECT_NEAR(VRThrowNotice::PanelAnchoredPosition().y, -425.1f, 0.1f);
    EXPECT_FLOAT_EQ(VRThrowNotice::MinTotalDuration, 4.65f);

    // With no notice up this must leave no mark: if it counted as this run's notice, the ShowOnce
    // below would refuse.
    VRThrowNotice::Dismiss();  // nothing to dismiss
    ASSERT_TRUE(VRThrowNotice::ShowOnce());
    EXPECT_FALSE(VRThrowNotice::ShowOnce());
    VRThrowNotice* notice = VRThrowNotice::Current();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetObject().Parent(), &VRHudLock::GetOrCreate().GetObject());
    Step(1);
    EXPECT_NEAR(notice->Alpha(), 1, 1e-4);
    EXPECT_NEAR(notice->Panel()->AnchoredPosition().y, VRThrowNotice::PanelAnchoredPosition().y, 1e-3);
    // Paused, the notice stands still.
    GameDeltaTime::IsPause = true;
    const float before = notice->Elapsed();
    Step(5);
    EXPECT_FLOAT_EQ(notice->Elapsed(), before);
    GameDeltaTime::IsPause = false;
    VRThrowNotice::Dismiss();
    // This brings the notice's clock to about 3.5 s, 1 s from before the pause and 2.5 s from
    // after it. It is still up although dismissed at 1 s, because it lasts at least 4.65 s. The
    // 1.3 s further down take it to 4.8 s, past its end.
    Step(2.5f);
    VRThrowNotice::Dismiss();  // a second grab does not move the fade
    EXPECT_NE(VRThrowNotice::Current(), nullptr);
    Step(1.3f);
    EXPECT_EQ(VRThrowNotice::Current(), nullptr) << "gone at 4.65 s";
    EXPECT_FALSE(VRThrowNotice::ShowOnce()) << "nor shown again in this run";
    VRThrowNotice::ResetSession();
    EXPECT_TRUE(VRThrowNotice::ShouldShow());
}

// A menu counts as open while its object is active. Either menu hides the HUD, but only the
// results dim the walls. Hiding switches the canvases off and leaves their objects active, which
// is why visible() reads Canvas::Enabled.
TEST_F(LabelsTest, PauseAndResultsHideTheHudAndResultsDimTheWalls) {
    ScoreLabelManager& pool = MakePool(2);
    VRScoreLabelPresenter* presenter = VRScoreLabelPresenter::Create(&pool);
    VRLazyHud& hud = VRLazyHud::GetOrCreate(HudLayer::Gameplay);
    Object& pauseObject = Object::Create("MenuPause");
    pauseObject.SetActive(false);
    auto& pause = pauseObject.AddComponent<MenuPause>();
    Object& resultObject = Object::Create("Result");
    resultObject.SetActive(false);
    auto& result = resultObject.AddComponent<qz::Result>();
    std::vector<bool> dims;
    // Each call is written down, so the checks cover how often the dimmer is called as well as its
    // last value: pausing adds nothing, opening the results adds one true, closing them one false.
    // The lambda refers to the local `dims`, so it has to be removed before the test returns.
    VRHudSuppressor::WallBoardsDimmer = [&](bool on) { dims.push_back(on); };
    Object& host = Object::Create("Adapter");
    VRHudSuppressor* suppressor = VRHudSuppressor::Attach(&host, &pause, &result, nullptr);
    ASSERT_NE(suppressor, nullptr);
    Step();
    VRHudLock& lock = VRHudLock::GetOrCreate();  // made after the suppressor: still hidden with the rest
    auto visible = [&] {
        return std::vector<bool>{hud.GetComponent<Canvas>()->Enabled(),
                                 lock.GetComponent<Canvas>()->Enabled(),
                                 presenter->Slots()[0]->GetObject().GetComponent<Canvas>()->Enabled(),
                                 presenter->Slots()[1]->GetObject().GetComponent<Canvas>()->Enabled()};
    };
    EXPECT_EQ(visible(), std::vector<bool>(4, true));

    pauseObject.SetActive(true);
    Step();
    EXPECT_EQ(visible(), std::vector<bool>(4, false));
    EXPECT_TRUE(dims.empty());
    resultObject.SetActive(true);  // a result while paused: nothing more hides, the walls dim
    Step();
    EXPECT_EQ(visible(), std::vector<bool>(4, false));
    EXPECT_EQ(dims, std::vector<bool>{true});
    pauseObject.SetActive(false);
    resultObject.SetActive(false);
    Step();
    EXPECT_EQ(visible(), std::vector<bool>(4, true));
    EXPECT_EQ(dims, (std::vector<bool>{true, false}));

    resultObject.SetActive(true);
    Step();
    // No Step follows, so the canvases and the walls have to be restored within SetEnabled itself,
    // not in a later frame.
    suppressor->SetEnabled(false);  // a suppressor going away leaves nothing hidden or dimmed
    EXPECT_EQ(visible(), std::vector<bool>(4, true));
    EXPECT_EQ(dims.back(), false);
    VRHudSuppressor::WallBoardsDimmer = nullptr;
}

// The lift is counted in canvas units, here 1000 to the metre, so a panel raised by 0.13 m reports
// 130. That is why the expected metres are multiplied by 1000 below.
TEST_F(LabelsTest, AMenuPanelIsLiftedClearOfTheTableTopAndNoFurther) {
    // A world canvas at 1 mm a unit facing the seat, with a 400-unit-high panel, and a table whose top
    // is at y 0.
    Object& table = Object::Create("Table");
    table.SetTag("table");
    // One triangle is enough of a mesh, since the bounds are set by hand to a unit cube. Scaled by
    // 0.1 in height and centred at y -0.05, they span y -0.1 to 0, and in depth z 0.05 to 0.95,
    // just short of the canvas at z 1.
    MeshData box;
    box.positions = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}};
    box.indices = {0, 1, 2};
    box.subMeshes = {{0, 3}};
    box.bounds = {Vec3(-0.5f), Vec3(0.5f)};
    table.AddComponent<MeshRenderer>().mesh = Mesh::Create(box);
    table.GetTransform().SetLocalScale({1.8f, 0.1f, 0.9f});
    table.GetTransform().SetPosition({0, -0.05f, 0.5f});
    Object& canvasObject = Object::Create("Menu");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    canvasObject.GetTransform().SetLocalScale(Vec3(0.001f));
    Object& panel = Object::Create("Panel", &canvasObject);
    AddRect(panel).Place({0.5f, 0.5f}, {600, 400}, {0, 0});
    panel.AddComponent<Image>();
    Look(0, 0, {0, 0.4f, 0});
    struct Case {
        float canvasY, lift;  // the panel's bottom is 0.2 m under the canvas's centre
    } cases[] = {
        {0.15f, 0.13f},  // bottom 5 cm under the table-top line: 13 cm up, for the 8 cm clearance
        {0.6f, 0.0f},    // well above: no lift
        {-2.0f, 0.7f},   // far below: the most it may lift, 700 units
    };
    for (const Case& c : cases) {
        canvasObject.GetTransform().SetPosition({0, c.canvasY, 1});
        // The panel goes back to 0 before each case, so a lift left from the case before cannot
        // pass for part of its own place.
        AddRect(panel).SetAnchoredPosition({0, 0});
        VRMenuTableClearance* clearance = VRMenuTableClearance::Attach(&AddRect(panel));
        Step();
        Step();
        EXPECT_NEAR(clearance->CurrentLiftUi(), c.lift * 1000, 1.0) << "canvas at " << c.canvasY;
        Object::Destroy(*clearance);
        Step();
    }
    // A panel that shows nothing is put back where it was.
    canvasObject.GetTransform().SetPosition({0, 0.15f, 1});
    VRMenuTableClearance* clearance = VRMenuTableClearance::Attach(&AddRect(panel));
    Step();
    ASSERT_GT(clearance->CurrentLiftUi(), 100);
    // The image is all that the panel draws, so without it there is nothing left to keep clear of
    // the table.
    panel.GetComponent<Image>()->SetEnabled(false);
    Step();
    EXPECT_FLOAT_EQ(clearance->CurrentLiftUi(), 0);
}

// Persistent listeners, the kind set up in a scene, go along to the copy, while those added by
// code stay with the original. One Click on the copy must therefore raise sceneClicks to 1 and
// leave codeClicks at 0.
TEST_F(LabelsTest, ClonedButtonsCarryTheirNewLabelAndNoneOfTheTemplatesCodeListeners) {
    Object& menu = Object::Create("Menu");
    menu.AddComponent<Canvas>();
    Object& templateObject = Object::Create("Btn_Continue", &menu);
    AddRect(templateObject).Place({0.5f, 0.5f}, {400, 100}, {0, 60});
    templateObject.AddComponent<Image>();
    auto& button = templateObject.AddComponent<Button>();
    int sceneClicks = 0, codeClicks = 0;
    button.onClick.AddPersistentListener([&] { ++sceneClicks; });
    button.onClick.AddListener([&] { ++codeClicks; });
    Object& labelObject = Object::Create("Text", &templateObject);
    AddRect(labelObject).Place({0.5f, 0.5f}, {380, 90});
    auto& label = labelObject.AddComponent<Label>();
    label.SetFontSize(50);
    labelObject.AddComponent<UICommonText>().id = 156;
    labelObject.AddComponent<TextSetting>();
    templateObject.SetActive(false);

    Button* copy = VRUIBuilder::CloneButton(&button, "Reset Seat Position");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(templateObject.ActiveSelf()) << "an inactive template stays inactive";
    EXPECT_TRUE(copy->GetObject().ActiveSelf());
    EXPECT_EQ(copy->GetObject().Name(), "Btn_Reset Seat Position");
    EXPECT_EQ(copy->GetObject().Parent(), &menu);
    Label* copyLabel = copy->GetObject().GetComponentInChildren<Label>(true);
    EXPECT_EQ(copyLabel->Text(), "Reset Seat Position");
    // The copy's text sizes itself to fit, from 20 up to the template's own 50, so a longer label
    // shrinks and a short one looks like its template.
    EXPECT_TRUE(copyLabel->Settings().autoSize);
    EXPECT_FLOAT_EQ(copyLabel->Settings().minSize, 20);
    EXPECT_FLOAT_EQ(copyLabel->Settings().maxSize, 50);
    EXPECT_EQ(copy->GetObject().GetComponentInChildren<UICommonText>(true), nullptr);
    EXPECT_NE(copyLabel->GetObject().GetComponent<TextSetting>(), nullptr)
        << "it keeps following the language";
    copy->Click();
    EXPECT_EQ(sceneClicks, 1);
    EXPECT_EQ(codeClicks, 0);

    templateObject.SetActive(true);
    // Here the text comes from a function, so the copy can ask for it again later. Cloning that
    // copy takes the function along: "Again" is only the first text shown, and Refresh replaces it
    // with the function's answer, "Later".
    Button* later = VRUIBuilder::CloneButton(&button, [] { return std::string("Later"); });
    EXPECT_TRUE(templateObject.ActiveSelf()) << "an active template is active again";
    // A copy of a copy asks the same function, for its own label.
    Button* again = VRUIBuilder::CloneButton(later, "Again");
    ASSERT_NE(again, nullptr);
    auto* asked = again->GetObject().GetComponentInChildren<vr::VRLocalizedLabel>(true);
    ASSERT_NE(asked, nullptr);
    // Refresh runs as if the game had started up. The static state is reset straight after,
    // because the MiniGameTexts test below expects the texts as they are before the start-up.
    SystemManager::isInitialized = true;
    asked->Refresh();
    SystemManager::ResetForTests();
    EXPECT_EQ(again->GetObject().GetComponentInChildren<Label>(true)->Text(), "Later");
    EXPECT_EQ(later->GetObject().GetComponentInChildren<Label>(true)->Text(), "Later");

    Label* heading = VRUIBuilder::CreateSectionLabel(&button, "Rooms", menu, {0, 300}, {600, 80}, &menu);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetObject().Name(), "Section_Rooms");
    EXPECT_EQ(heading->color, VRUIBuilder::SectionLabelColor);
    // A heading may grow to 55, a tenth above the template's 50.
    EXPECT_FLOAT_EQ(heading->Settings().maxSize, 55);
    EXPECT_FALSE(heading->raycastTarget);
    Object& bare = Object::Create("Bare", &menu);
    auto& bareButton = bare.AddComponent<Button>();
    // Counted after "Bare" was added, so an equal count later means the refused call left no
    // half-made heading under the menu.
    const size_t children = menu.ChildCount();
    EXPECT_EQ(VRUIBuilder::CreateSectionLabel(&bareButton, "x", menu, {0, 0}, {10, 10}, nullptr), nullptr);
    EXPECT_EQ(menu.ChildCount(), children) << "a template without a label makes nothing";
}

TEST_F(LabelsTest, APanelKeptOnTopCoversWidgetsAddedLaterAndEachMaterialOnce) {
    Object& panel = Object::Create("Panel");
    panel.AddComponent<Canvas>().mode = CanvasMode::World;
    Object& text = Object::Create("Text", &panel);
    auto& label = text.AddComponent<Label>();
    VRUIAlwaysOnTop::Attach(&panel);
    Step();
    EXPECT_TRUE(label.drawOverGeometry);
    Step(0.3f);
    Object& late = Object::Create("Late", &panel);
    auto& image = late.AddComponent<Image>();
    // This default material is shared. The image must end up with a material of its own, or
    // everything else drawn with the default would ignore depth too.
    image.material = CanvasRenderer::DefaultMaterial(false);
    // The panel was attached about 0.32 s ago, so a scan every half second has not yet seen the
    // new image. This step takes the time to about 0.62 s, past the next scan.
    Step(0.3f);
    ASSERT_NE(late.GetComponent<VRUIZTestAlways>(), nullptr) << "found by the rescan within half a second";
    EXPECT_NE(image.material, CanvasRenderer::DefaultMaterial(false));
    EXPECT_EQ(image.material->EffectiveDepthTest(), CompareFunction::Always);

    // The modifier remembers the copy it made, so asking again with the same base makes no new
    // material. Handed its own copy, it returns that copy rather than copying a copy, and null
    // stays null.
    auto& modifier = *late.GetComponent<VRUIZTestAlways>();
    auto base = Material::Create("ui", "base");
    auto copy = modifier.GetModifiedMaterial(base);
    EXPECT_EQ(modifier.GetModifiedMaterial(base), copy) << "the same base keeps its copy";
    EXPECT_EQ(modifier.GetModifiedMaterial(copy), copy);
    auto other = Material::Create("text", "other");
    EXPECT_NE(modifier.GetModifiedMaterial(other), copy) << "another shader gets a new copy";
    EXPECT_EQ(modifier.GetModifiedMaterial(nullptr), nullptr);

    auto shared = Material::Create("ui", "shared");
    VRTextZTest::ApplyAlways(shared.get());
    EXPECT_EQ(shared->EffectiveDepthTest(), CompareFunction::Always);
    // Setting the depth test by hand undoes the switch, which makes a second one visible.
    // ApplyAlways leaves the material alone this time, so a value set after the first switch
    // survives.
    shared->SetInt(MaterialProperty::DepthTest, 4);
    VRTextZTest::ApplyAlways(shared.get());
    EXPECT_NE(shared->EffectiveDepthTest(), CompareFunction::Always) << "switched once only";
    VRTextZTest::ApplyAlways(static_cast<Material*>(nullptr));
}

// The texts come from static functions that need no scene, so this test does without the HUD
// fixture. The comparisons are exact, down to the two spaces before "Rules" in the title.
TEST(MiniGameTexts, FallBackToEnglishBeforeTheStartUpAndFillTheirPlaceholders) {
    EXPECT_EQ(VRMiniGameTexts::ThrowCount(3, 11), "Throw 3 / 11");
    EXPECT_EQ(VRMiniGameTexts::RuleThrows(15), "Score as much as you can in 15 throws");
    EXPECT_EQ(VRMiniGameTexts::DartsRuleGoal(11), "Throw meat 11 times and go for a high score!");
    EXPECT_EQ(VRMiniGameTexts::RulesTitle("MEAT DARTS"), "MEAT DARTS  Rules");
    EXPECT_EQ(VRMiniGameTexts::ComboOrderCaption(), "EAT IN THIS ORDER (FROM LEFT)");
    EXPECT_EQ(VRMiniGameTexts::Result(), "Result");
    EXPECT_EQ(VRMiniGameTexts::PachinkoRule(),
              "Meat drops from where it hits the board. Outer pockets score more");
    EXPECT_EQ(VRMiniGameTexts::PachinkoRuleHoles(),
              "Drop into a hole on the way to score. Tulips open when hit; corner holes are JACKPOT 1000");
}

}  // namespace qz::testing
