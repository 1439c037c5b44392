/*
 * Checks the two boards that hang on the room's walls: a monitor that mirrors the flat HUD of a
 * game mode, and an LED scoreboard beside a dart board. The monitor reads its score from the flat
 * label frame by frame, so tests change that label, run a frame and then look at the board. The
 * scoreboard is driven by a score sheet passed to Refresh, which rewrites its texts. Both are
 * placed from the camera and the walls, so the fixture sets these up before a board is created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/modes/HudFollower.h"
#include "content/modes/ModeHud.h"
#include "content/wall/WallProps.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "match/modes/GameController_Combo.h"
#include "match/modes/GameController_Free.h"
#include "match/modes/GameController_Score.h"
#include "match/modes/GameController_TimeAttack.h"
#include "tests/shell/ShellFixture.h"
#include "tests/vr/wall/WallFixture.h"
#include "vr/scene/hud/VRHudSuppressor.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/scene/wall/VRWallProps.h"
#include "vr/scene/wall/VRWallScoreboard.h"

namespace qz::testing {
namespace {

using namespace engine;
using vr::VRWallGameBoard;
using vr::VRWallScoreboard;

// ---- The monitor's text helpers ----

TEST(WallGameBoardText, ClockScoreAndWidthHelpers) {
    // Seconds round up, but a tiny excess is forgiven: 120.0005 stays 120 while 120.002 already
    // shows 121. Without that, float noise would show one second too many. Negative times stop at
    // 0.
    EXPECT_EQ(VRWallGameBoard::RemainingSeconds(120.0005f), 120);
    EXPECT_EQ(VRWallGameBoard::RemainingSeconds(120.002f), 121);
    EXPECT_EQ(VRWallGameBoard::RemainingSeconds(0.0005f), 0);
    EXPECT_EQ(VRWallGameBoard::RemainingSeconds(-3), 0);
    EXPECT_EQ(VRWallGameBoard::RemainingSeconds(10.0004f), 10);
    EXPECT_EQ(VRWallGameBoard::RemainingSeconds(10.002f), 11);
    EXPECT_EQ(VRWallGameBoard::FormatSeconds(120), "2:00");
    EXPECT_EQ(VRWallGameBoard::FormatSeconds(9), "0:09");
    EXPECT_EQ(VRWallGameBoard::FormatSeconds(605), "10:05");
    EXPECT_EQ(VRWallGameBoard::FormatSeconds(-5), "0:00");
    EXPECT_EQ(VRWallGameBoard::FormatElapsed(0), "0.0");
    EXPECT_EQ(VRWallGameBoard::FormatElapsed(12.34f), "12.3");
    // The elapsed time stops at 999.9, which keeps it within the five characters of the "000.0"
    // template.
    EXPECT_EQ(VRWallGameBoard::FormatElapsed(5000), "999.9");
    // Each run of digits is grouped by itself, so the slash between score and goal survives.
    // Commas already present are taken out first, which is how "12,34,5" becomes "12,345".
    EXPECT_EQ(VRWallGameBoard::GroupDigits("1234/5000"), "1,234/5,000");
    EXPECT_EQ(VRWallGameBoard::GroupDigits("12,34,5"), "12,345");
    EXPECT_EQ(VRWallGameBoard::GroupDigits("99999999999999999999"),
              "99999999999999999999");  // too long: kept
    EXPECT_EQ(VRWallGameBoard::GroupDigits(""), "");
    // The value is one character shorter than the template, so one transparent 0 fills the front
    // and the visible digits keep their places as the score grows. Digits get 0.6 em and
    // punctuation 0.36 em, with neighbouring digits sharing one tag.
    EXPECT_EQ(
        VRWallGameBoard::FixedWidth("1,000", "00,000"),
        "<alpha=#00>0<alpha=#FF><mspace=0.6em>1</mspace><mspace=0.36em>,</mspace><mspace=0.6em>000</mspace>");
    EXPECT_EQ(VRWallGameBoard::VisibleText(VRWallGameBoard::FixedWidth("2:00", "0:00")), "2:00");
    // Two transparent zeros pad this one to "000.0"; VisibleText has to drop them together with
    // the tags, or the result would read "000.0".
    EXPECT_EQ(VRWallGameBoard::VisibleText(VRWallGameBoard::FixedWidth("0.0", "000.0")), "0.0");
    // The comparison is by number, with commas ignored. Compared as text, "900" would come after
    // "1,000" and the gain would be missed.
    EXPECT_TRUE(VRWallGameBoard::IsScoreGain("900", "1,000"));
    EXPECT_FALSE(VRWallGameBoard::IsScoreGain("1000", "900"));
    EXPECT_FALSE(VRWallGameBoard::IsScoreGain("900", "900"));
    EXPECT_TRUE(VRWallGameBoard::IsScoreGain("--", "-"));  // no number: any change
    // Five digits at 0.6 em and one comma at 0.36 em: 3.0 + 0.36 = 3.36.
    EXPECT_FLOAT_EQ(VRWallGameBoard::TemplateEm("00,000"), 3.36f);
    // The width decides here: 95 percent of 680 divided by 3.36 em gives 192.26, below the cap of
    // 260.
    EXPECT_NEAR(VRWallGameBoard::FitFontSize("00,000", 680, 510, 260), 192.26f, 0.01f);
    // This template is only 2.16 em wide, so the width would allow about 299 and the cap of 260
    // wins.
    EXPECT_EQ(VRWallGameBoard::FitFontSize("0:00", 680, 440, 260), 260);
    // Here the height decides: four fifths of 100 is 80.
    EXPECT_EQ(VRWallGameBoard::FitFontSize("", 680, 100, 260), 80);
}

// ---- The monitor on the wall ----

class WallGameBoardTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        RegisterRenderAssetLoaders();
        content::RegisterWallTemplates();
        AddRoomWalls();
        Object& eye = Object::Create("Main Camera");
        // The tag lets the boards find this camera as the main one. It looks along +z by default,
        // toward the north wall.
        eye.SetTag("MainCamera");
        eye.GetTransform().SetPosition({0, 0.48f, -0.70f});
        eye.AddComponent<Camera>();
        controllers = &Object::Create("Controllers");
        controllers->SetActive(false);  // the modes' own steps never run here
    }
    // A flat HUD part: a rectangle holding a label with `text`.
    RectTransform& HudPart(const char* name, const char* text) {
        Object& object = Object::Create(name);
        RectTransform& rect = AddRect(object);
        Object& value = Object::Create("Value", &object);
        AddRect(value);
        value.AddComponent<Label>().SetText(text);
        return rect;
    }
    // Positions are relative to the anchor in canvas units, with y upward, unlike the dots of the
    // LED surfaces.
    static Vec2 At(const Object* o) { return o->GetComponent<RectTransform>()->AnchoredPosition(); }
    static Vec2 SizeOf(const Object* o) { return o->GetComponent<RectTransform>()->SizeDelta(); }

    Object* controllers = nullptr;
};

TEST_F(WallGameBoardTest, HangsOnTheWallAheadOfTheSeatAndMirrorsTheScore) {
    auto* free = &controllers->AddComponent<GameController_Free>();
    RectTransform& score = HudPart("GameScore_Template", "0");
    RectTransform& time = HudPart("GameTimer_Root", "");
    VRWallGameBoard* board = VRWallGameBoard::Create(free, &score, &time, nullptr, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsPlaced());
    // 3 mm in front of the north wall's inner face at z 2.30, centred at 0.88, facing the room.
    EXPECT_TRUE(Math::Approximately(board->GetTransform().Position(), Vec3(0, 0.88f, 2.297f)));
    EXPECT_TRUE(Math::Approximately(board->GetTransform().Forward(), Vec3(0, 0, -1)));
    ASSERT_NE(board->GetObject().Find(vr::VRWallProps::ColliderName), nullptr);
    // Free play has no header; the two panels share the row.
    EXPECT_EQ(board->ModeName(), nullptr);
    Object& screen = board->Screen()->GetObject();
    // The score panel is 740 wide around 400, so it runs from 30 to 770 and stays clear of the
    // screen's middle.
    EXPECT_EQ(At(screen.Find("TimePanel")), Vec2(-400, 0));
    EXPECT_EQ(At(screen.Find("ScorePanel")), Vec2(400, 0));
    EXPECT_EQ(SizeOf(screen.Find("ScorePanel")), Vec2(740, 700));
    EXPECT_NEAR(board->ScoreFontSize(), 192.26f, 0.01f);
    // The flat parts stay alive but are no longer seen.
    EXPECT_EQ(score.GetObject().GetComponent<CanvasGroup>()->alpha, 0);

    Frames(1);
    EXPECT_EQ(board->ScoreText(), "0");
    Label* source = score.GetObject().GetComponentInChildren<Label>();
    source->SetText("900");
    // A frame has to pass between the two texts: the board must have shown 900 before 1000 can
    // count as a gain over it.
    Frames(1);
    source->SetText("1000");
    Frames(1);
    EXPECT_EQ(board->ScoreText(), "1,000");
    // "1,000" is one character short of the "00,000" template, so a transparent 0 stands in front.
    EXPECT_NE(board->ScoreValue()->Text().find("<alpha=#00>0<alpha=#FF>"), std::string::npos);
    float swell = 0;  // it swells to 1.12 and back within a quarter second
    for (int i = 0; i < 20; ++i, Frames(1))
        swell = std::max(swell, board->ScoreValue()->GetTransform().LocalScale().x);
    EXPECT_GT(swell, 1.11f);
    EXPECT_FLOAT_EQ(board->ScoreValue()->GetTransform().LocalScale().x, 1.0f);
    source->SetText("900");  // a fall does not swell
    Frames(1);
    EXPECT_EQ(board->ScoreValue()->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(WallGameBoardTest, LaysOutEachModesPanels) {
    auto* score = &controllers->AddComponent<GameController_Score>();
    VRWallGameBoard* scored = VRWallGameBoard::Create(score, &HudPart("GameScore_Template", "0"),
                                                      &HudPart("GameTimer_Root", ""), nullptr, nullptr);
    ASSERT_NE(scored->ModeName(), nullptr);
    ASSERT_NE(scored->ModeGoal(), nullptr);
    EXPECT_EQ(At(&scored->ModeGoal()->GetObject()), Vec2(0, 334));
    // The header with the mode's name and goal takes the top of the screen, so the panels sit 70
    // lower than in free play.
    EXPECT_EQ(At(scored->Screen()->GetObject().Find("ScorePanel")), Vec2(400, -70));
    // The flat timer's label is empty, so this time is not copied from it.
    EXPECT_EQ(scored->TimeText(), "2:00");

    auto* combo = &controllers->AddComponent<GameController_Combo>();
    RectTransform& order = HudPart("NextOrder_Root", "");
    RectTransform& indicator = HudPart("ComboINdicator_Template", "");
    VRWallGameBoard* combined = VRWallGameBoard::Create(combo, &HudPart("GameScore_Template", "0"),
                                                        &HudPart("GameTimer_Root", ""), &order, &indicator);
    Object& screen = combined->Screen()->GetObject();
    // Combo play needs room below for the orders, so the panels are smaller and moved up. This one
    // ends at x -460 + 310 = -150, which leaves the middle free for the indicator at x 0.
    EXPECT_EQ(At(screen.Find("TimePanel")), Vec2(-460, 95));
    EXPECT_EQ(SizeOf(screen.Find("TimePanel")), Vec2(620, 370));
    // The row of orders is not copied: the flat object itself moves under the screen, and its
    // place and scale are then set in the monitor's units.
    EXPECT_EQ(order.GetObject().Parent(), &screen);
    EXPECT_EQ(order.AnchoredPosition(), Vec2(0, -320));
    EXPECT_FLOAT_EQ(order.GetTransform().LocalScale().x, 1.1f);
    EXPECT_EQ(indicator.AnchoredPosition(), Vec2(0, 95));
    EXPECT_FLOAT_EQ(indicator.GetTransform().LocalScale().x, 0.9f);
    ASSERT_NE(combined->OrderCaption(), nullptr);
    // The time panel ends at y 95 - 185 = -90 and the orders are centred at -320, so the caption
    // stands between them.
    EXPECT_EQ(At(&combined->OrderCaption()->GetObject()), Vec2(0, -148));
    EXPECT_EQ(combined->OrderCaption()->Text(), "EAT IN THIS ORDER (FROM LEFT)");

    auto* attack = &controllers->AddComponent<GameController_TimeAttack>();
    VRWallGameBoard* timed = VRWallGameBoard::Create(attack, &HudPart("Target_Score_Template", "0/5000"),
                                                     nullptr, nullptr, nullptr);
    EXPECT_EQ(SizeOf(timed->Screen()->GetObject().Find("ScorePanel")), Vec2(1500, 700));
    EXPECT_EQ(timed->TimeValue(), nullptr);
    // With no flat part at all there is nothing to mirror, and Create returns null. The call above
    // shows that a score part alone is enough.
    EXPECT_EQ(VRWallGameBoard::Create(attack, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WallGameBoardTest, PanelsTakenByTheMonitorLeaveNoShadowBehindInTheHud) {
    // A flat HUD as the combo mode dresses it: a score panel and the row of orders, each over a shadow.
    Object& hud = Object::Create("Hud");
    AddRect(hud).Stretch();
    content::hud::AddScorePanel(hud, "GameScore_Template", "SCORE", {-700, 420});
    Image& row = content::hud::AddPanel(hud, "NextOrder_Root", {760, 210}, {0, 420}, Colors::Black, 30);
    content::hud::AddDropShadow(row, 30);
    Image& timer = content::hud::AddPanel(hud, "Timer", {460, 150}, {700, 420}, Colors::Black, 26);
    content::hud::AddDropShadow(timer, 26);
    // Collects the names of the panels whose shadow is actually drawn. Inactive objects are
    // searched too and then filtered by their image; sorting makes the result independent of the
    // order in which they are found.
    auto shown = [&] {
        std::vector<std::string> under;
        for (auto* shadow : hud.GetComponentsInChildren<content::hud::HudShadow>(true))
            if (auto* image = shadow->GetObject().GetComponent<Image>(); image && image->IsActiveAndEnabled())
                under.push_back(shadow->panel->Name());
        std::sort(under.begin(), under.end());
        return under;
    };
    Frames(1);
    // Flat, every panel has its shadow, drawn just before it.
    EXPECT_EQ(shown(), (std::vector<std::string>{"GameScore_Template", "NextOrder_Root", "Timer"}));
    for (auto* shadow : hud.GetComponentsInChildren<content::hud::HudShadow>(true))
        EXPECT_EQ(shadow->GetObject().SiblingIndex() + 1, shadow->panel->SiblingIndex());

    auto* combo = &controllers->AddComponent<GameController_Combo>();
    auto* score = hud.Find("GameScore_Template")->GetComponent<RectTransform>();
    // The timer is deliberately not handed over, so its shadow is the control: it must survive
    // while the other two go.
    ASSERT_NE(VRWallGameBoard::Create(combo, score, nullptr, &row.GetRect(), nullptr), nullptr);
    Frames(1);
    // The score is faded out and the orders moved onto the monitor: only the timer keeps its shadow.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Timer"}));
    // A shadow is an object beside its panel and not under it, so switching the panel off does not
    // hide it by itself; it has to follow within a frame.
    timer.GetObject().SetActive(false);
    Frames(1);
    EXPECT_TRUE(shown().empty());
}

TEST_F(WallGameBoardTest, DimsForResultsAndFloatsAheadWithoutAWall) {
    auto* free = &controllers->AddComponent<GameController_Free>();
    VRWallGameBoard* board =
        VRWallGameBoard::Create(free, &HudPart("GameScore_Template", "0"), nullptr, nullptr, nullptr);
    EXPECT_EQ(board->ScreenAlpha(), 1.0f);
    // The hook is static and is expected to be set once a board exists. Dimming through it reaches
    // the board without the HUD knowing its type.
    ASSERT_TRUE(vr::VRHudSuppressor::WallBoardsDimmer);  // a result screen dims it through the HUD
    vr::VRHudSuppressor::WallBoardsDimmer(true);
    EXPECT_TRUE(board->IsDimmed());
    EXPECT_FLOAT_EQ(board->ScreenAlpha(), 0.2f);
    VRWallGameBoard::SetAllDimmed(false);
    EXPECT_FLOAT_EQ(board->ScreenAlpha(), 1.0f);

    // Place looks for the wall anew on each call, so removing the wall and placing again is enough
    // to reach the fallback.
    World::Find("Wall_N")->SetActive(false);
    LogLines log;
    board->Place();
    EXPECT_TRUE(log.Contains("[VRWallGameBoard] 席の正面の壁が見つからない"));
    // Without a wall the board floats at z 2.30, which is 3 m ahead of the eye at -0.70, and the 3
    // mm gap to the wall is gone.
    EXPECT_TRUE(Math::Approximately(board->GetTransform().Position(), Vec3(0, 0.88f, 2.30f)));
    EXPECT_TRUE(Math::Approximately(board->GetTransform().Forward(), Vec3(0, 0, -1)));
}

// ---- The LED scoreboard ----

class WallScoreboardTest : public WallGameBoardTest {
protected:
    // A dart board on the north wall, facing the room.
    Transform& DartBoard(Vec3 at) {
        Object& board = Object::Create("DartBoard");
        board.GetTransform().SetPositionAndRotation(at, Math::LookRotation({0, 0, -1}));
        return board.GetTransform();
    }
    // Each call makes a dart board of its own as well, so several scoreboards in one test do not
    // depend on each other.
    VRWallScoreboard* Beside(int throws, VRWallScoreboard::Side side = VRWallScoreboard::Side::Auto) {
        return VRWallScoreboard::CreateBeside(DartBoard({0, 1.2f, 2.2f}), 0.345f, -0.13f, "MEAT DARTS",
                                              throws, side, Vec3(0.0f));
    }
};

TEST_F(WallScoreboardTest, HangsBesideTheBoardOnTheSideAwayFromTheViewer) {
    AddFontRoot();
    VRWallScoreboard* left = Beside(11);
    // Straight in front: on the player's left (-x for a player facing +z), 1.01 m from the centre, 3 mm
    // off the wall, at 1.06.
    EXPECT_TRUE(Math::Approximately(left->GetTransform().Position(), Vec3(-1.01f, 1.06f, 2.297f)));
    EXPECT_TRUE(Math::Approximately(left->GetTransform().Forward(), Vec3(0, 0, -1)));
    EXPECT_NE(left->GetObject().FindDeep(vr::VRWallProps::ColliderName), nullptr);
    // Auto picks the side away from the viewer: with the eye at x -0.5 the scoreboard moves from
    // -1.01 to +1.01.
    Camera::Main()->GetTransform().SetPosition({-0.5f, 0.48f, -0.7f});  // 0.5 m to the left
    EXPECT_NEAR(Beside(11)->GetTransform().Position().x, 1.01f, 1e-4f);

    // No wall within 1.5 m: the callers' depth behind the board's front.
    World::Find("Wall_N")->SetActive(false);
    // The eye is still on the left, so Auto would choose the right; a side given explicitly wins.
    // The depth is -0.13 along the board's forward of -z, which gives 2.2 + 0.13 = 2.33.
    EXPECT_TRUE(Math::Approximately(Beside(11, VRWallScoreboard::Side::ViewerLeft)->GetTransform().Position(),
                                    Vec3(-1.01f, 1.06f, 2.33f)));
}

TEST_F(WallScoreboardTest, RowsFillOneColumnUpToTwelveThrowsAndTwoBeyond) {
    AddFontRoot();
    // A zero in firstY or secondColumnX means that the value is not checked for that case.
    struct Case {
        int throws, columns;
        float rowHeight, firstY, secondColumnX;
    };
    for (const Case& c :
         {Case{11, 1, 215.0f / 11, 53 + 215.0f / 22, 0}, Case{12, 1, 215.0f / 12, 53 + 215.0f / 24, 0},
          Case{13, 2, 215.0f / 7, 0, 0}, Case{15, 2, 26, 66, 208}}) {
        VRWallScoreboard* board = Beside(c.throws);
        EXPECT_EQ(board->Columns(), c.columns) << c.throws;
        ASSERT_EQ(board->RowCount(), c.throws);
        const Vec2 size = RectOf(board->Row(0)->GetObject())->SizeDelta();
        // One dot of each row's height is left as a gap to the next row.
        EXPECT_NEAR(size.y, std::min(c.rowHeight, 26.0f) - 1, 1e-3f) << c.throws;
        if (c.firstY > 0) EXPECT_NEAR(-board->Row(0)->GetTransform().LocalPosition().y, c.firstY, 1e-3f);
        if (c.secondColumnX > 0) {
            // Index 8 is the first row of the second column, because the first column holds rows 0
            // to 7.
            EXPECT_NEAR(board->Row(8)->GetTransform().LocalPosition().x, c.secondColumnX, 1e-3f);
            EXPECT_NEAR(board->RowPoints(8)->GetTransform().LocalPosition().x, 282, 1e-3f);
            EXPECT_NEAR(size.x, 92, 1e-3f);
        }
    }
}

TEST_F(WallScoreboardTest, RefreshWritesStatusRowsTotalsAndThePrompt) {
    AddFontRoot();
    EXPECT_EQ(VRWallScoreboard::RowNumber(0), "(01)");
    EXPECT_EQ(VRWallScoreboard::RowNumber(11), "(12)");
    EXPECT_EQ(VRWallScoreboard::InlinePoints(50, VRWallScoreboard::PointsColor),
              "  <color=#FFED9E>＝ 50</color>");
    EXPECT_EQ(VRWallScoreboard::InlinePoints(7, VRWallScoreboard::Red), "  <color=#FF472E>＝ 7</color>");

    VRWallScoreboard* board = Beside(11);
    vr::ThrowScoreSheet sheet(11);
    board->Refresh(&sheet, false, true, -1, false);  // free play, waiting for the first throw
    EXPECT_EQ(board->StatusText(), "Hit it with meat to start");
    EXPECT_TRUE(board->IsTickerShown());
    EXPECT_EQ(board->TickerText(), "Hit it with meat to start");
    EXPECT_EQ(board->BestText(), "");
    board->SetPowered(false);
    // SetPowered(false) alone does not darken everything: while the prompt runs, the lamp stays
    // lit and the total panel keeps scrolling, and only the main panel goes black.
    EXPECT_EQ(board->LampMaterial()->Color(), VRWallScoreboard::LampOn);  // the prompt keeps the lamp lit
    EXPECT_EQ(board->TotalMaterial()->GetVector("_Scroll").x, 40);
    EXPECT_EQ(board->MainMaterial()->MainTexture(), Texture::Black());

    sheet.Add("BULL", 50, true);
    board->SetPowered(true);
    board->Refresh(&sheet, true, true, -1, false);
    EXPECT_FALSE(board->IsTickerShown());
    // An index of -1 takes the current throw from the sheet: one is recorded, so the second is
    // next.
    EXPECT_EQ(board->StatusText(), "Throw 2 / 11");
    EXPECT_EQ(board->RowText(0), "(01) BULL  <color=#FF472E>＝ 50</color>");
    EXPECT_EQ(board->RowColor(0), VRWallScoreboard::Red);
    // The row about to be thrown is marked with >, the ones after it with a dash.
    EXPECT_EQ(board->RowText(1), "(02) >");
    EXPECT_EQ(board->RowText(2), "(03) -");
    EXPECT_EQ(board->TotalText(), "<size=60%>Total</size>  50");
    board->Refresh(&sheet, true, false, 10, false);
    // The given index counts from 0, so 10 is the eleventh throw. The 11 below lies past the end
    // and is held at the last throw.
    EXPECT_EQ(board->StatusText(), "Throw 11 / 11");
    board->Refresh(&sheet, true, false, 11, false);
    EXPECT_EQ(board->StatusText(), "Throw 11 / 11");

    while (!sheet.IsComplete()) sheet.Add("5", 5, false);
    board->Refresh(&sheet, true, false, -1, false);
    EXPECT_EQ(board->StatusText(), "Result!");
    // A complete series has no next throw, so the marker must be gone from all rows.
    for (int i = 0; i < 11; ++i) EXPECT_NE(board->RowText(i), VRWallScoreboard::RowNumber(i) + " >") << i;
    board->Refresh(&sheet, false, true, -1, false);
    EXPECT_EQ(board->StatusText(), "Result!  Hit it again for a new game");
    EXPECT_FALSE(board->IsTickerShown());  // a complete series shows its total
    // One bull of 50 and ten throws of 5 make 100.
    EXPECT_EQ(board->BestText(), "Best 100");
    EXPECT_EQ(board->StatusColor(), VRWallScoreboard::Green);
    board->Refresh(nullptr, true, true, -1, true);  // nothing without a sheet
    EXPECT_EQ(board->StatusText(), "Result!  Hit it again for a new game");
}

TEST_F(WallScoreboardTest, TickerGrowsWithItsTextAndScrolls) {
    AddFontRoot();
    VRWallScoreboard* board = Beside(11);
    vr::ThrowScoreSheet sheet(11);
    board->Refresh(&sheet, false, false, -1, true);
    Frames(1);
    // The width depends on the font's measure of the prompt, so it is read from the surface and
    // the expected vectors are built from it. It never falls below the 320 visible dots.
    const int width = board->TickerSurface()->Dots().x;
    EXPECT_GE(width, 320);
    board->Row(0);  // the prompt's own width decides the surface
    EXPECT_EQ(board->TotalMaterial()->GetVector("_Scroll"), Vec4(40, static_cast<float>(width), 0, 0));
    EXPECT_EQ(board->TotalMaterial()->GetVector("_Grid"), Vec4(320, 30, static_cast<float>(width), 30));
}

TEST_F(WallScoreboardTest, WithoutItsModelItStillCounts) {
    // Drops the templates that SetUp registered, so the scoreboard cannot find its model and has
    // no materials to write to.
    Assets::Reset();
    LogLines log;
    VRWallScoreboard* board = Beside(11);
    EXPECT_TRUE(
        log.Contains("[VRWallScoreboard] 電光掲示板のテンプレートが見つかりません: VR/LEDScoreboard"));
    EXPECT_EQ(board->MainMaterial(), nullptr);
    vr::ThrowScoreSheet sheet(11);
    sheet.Add("20", 20, false);
    board->Refresh(&sheet, true, false, -1, false);
    EXPECT_EQ(board->RowText(0), "(01) 20  <color=#FFED9E>＝ 20</color>");
    // No check follows: switching off and running frames only has to get through without the
    // materials.
    board->SetPowered(false);
    Frames(2);
}

}  // namespace
}  // namespace qz::testing
