// The two small boards of an online table: the result that ends a battle on every peer, and the host's
// start button with its head count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "online/table/OnlineStartButton.h"
#include "online/table/Result_Net.h"
#include "shell/text/GameLocalization.h"

namespace qz {
namespace {

using namespace engine;
using Rows = std::vector<Result_Net::ResultData>;

// Every test starts on an empty scene and a stopped frame loop, and builds its board by hand from
// the helpers below. Tweens advance only when a test runs a frame, a sixtieth of a second at a
// time, so the blink can be checked frame by frame without real waiting.
class OnlineBoardsTest : public ::testing::Test {
protected:
    // Loop and scenes are torn down here as well as in TearDown, so that nothing left by another
    // test in the same process reaches this one.
    void SetUp() override {
        FrameLoop::Shutdown();
        SceneManager::Reset();
        SceneManager::Register("Table", [](Scene&) {});
        SceneManager::Load("Table");
        FrameLoop::RunFrame(1.0 / 60);
    }
    void TearDown() override {
        GameLocalization::ResetState();
        FrameLoop::Shutdown();
        SceneManager::Reset();
        // The overload with an error code does not throw, and a folder that was never made counts
        // as nothing to remove. Only the start button test makes it.
        std::error_code ignored;
        std::filesystem::remove_all(texts, ignored);
    }
    // Runs whole frames and rounds up: 0.3 seconds take at least 18 of them.
    static void RunFor(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) FrameLoop::RunFrame(1.0 / 60);
    }
    static Label& AddText(Object& parent, const char* name, const std::string& text = "") {
        Object& object = Object::Create(name, &parent);
        AddRect(object);
        Label& label = object.AddComponent<Label>();
        label.SetText(text);
        return label;
    }
    // A board as a scene builds it: four plates, hidden, a name each that the scene left on it.
    static Result_Net& AddBoard() {
        Object& root = Object::Create("Result_Net");
        AddRect(root);
        auto& board = root.AddComponent<Result_Net>();
        // Plates are pushed in creation order, so index i is the i-th row of a result, not seat i.
        // The scene name on each lets a test tell an untouched plate from a filled one.
        for (int i = 0; i < 4; ++i) {
            Object& p = Object::Create("Plate", &root);
            AddRect(p);
            auto& plate = p.AddComponent<Result_Net_Plate>();
            plate.uiParam.canvasGroup = Ref<CanvasGroup>(p.AddComponent<CanvasGroup>());
            plate.uiParam.textRank = Ref<Label>(AddText(p, "Rank"));
            plate.uiParam.textName = Ref<Label>(AddText(p, "Name", "scene " + std::to_string(i)));
            plate.uiParam.textScore = Ref<Label>(AddText(p, "Score"));
            board.uiParam.plates.push_back(Ref<Result_Net_Plate>(plate));
        }
        // Loops over the addresses of the two reference fields, so that the assignment at the end
        // fills the board's own fields and not copies.
        for (Ref<Button>* button : {&board.uiParam.buttonReplay, &board.uiParam.buttonTitle}) {
            Object& b = Object::Create("Button", &root);
            AddRect(b);
            *button = Ref<Button>(b.AddComponent<Button>());
        }
        // Binding comes after both button references are set. The board is hidden last, so a test
        // that finds it active knows that Show did it.
        board.BindButtons();
        root.SetActive(false);
        return board;
    }
    static Result_Net_Plate& Plate(Result_Net& board, int i) { return *board.uiParam.plates[i]; }

    // The random suffix keeps test processes running side by side out of each other's folder.
    std::filesystem::path texts = std::filesystem::temp_directory_path() /
                                  ("korvamel-boards-" + std::to_string(std::random_device()()));
};

TEST_F(OnlineBoardsTest, ABattleFillsAPlateARowAndOnlyTheOwnRowBlinksInGold) {
    Result_Net& board = AddBoard();
    // Taken before Show, since this is the scene's colour that a row of another player must keep.
    const Color ink = Plate(board, 0).uiParam.textName->color;
    // The own row is second although its player is P1: the gold must follow the flag in the row,
    // not the seat or the first plate.
    const Rows two{{1, "P2 : Ben", 300, false}, {2, "P1 : Aki", 120, true}};
    board.Show(two);

    EXPECT_TRUE(board.IsActive());
    EXPECT_EQ(board.DataVersion(), 1);
    EXPECT_EQ(board.LastResults(), two);
    for (int i = 0; i < 2; ++i) {
        const Result_Net_Plate& plate = Plate(board, i);
        EXPECT_EQ(plate.uiParam.textRank->Text(), std::to_string(two[i].rank)) << i;
        EXPECT_EQ(plate.uiParam.textName->Text(), two[i].name) << i;
        EXPECT_EQ(plate.uiParam.textScore->Text(), std::to_string(two[i].score)) << i;
    }
    // The plates of seats nobody had keep what the scene put there.
    EXPECT_EQ(Plate(board, 2).uiParam.textName->Text(), "scene 2");
    EXPECT_EQ(Plate(board, 3).uiParam.textName->Text(), "scene 3");

    // Without a session this peer is no host: neither Replay nor Title is offered.
    EXPECT_FALSE(board.ShowsHostButtons());
    EXPECT_FALSE(board.ReplayButton()->GetObject().ActiveSelf());
    EXPECT_FALSE(board.TitleButton()->GetObject().ActiveSelf());

    EXPECT_EQ(Plate(board, 1).uiParam.textName->color, Result_Net_Plate::MineColor);
    EXPECT_EQ(Plate(board, 1).uiParam.textScore->color, Result_Net_Plate::MineColor);
    EXPECT_EQ(Plate(board, 0).uiParam.textName->color, ink);
    // A tweenId of -1 means that no blink is running on the plate.
    EXPECT_NE(Plate(board, 1).tweenId, -1);
    EXPECT_EQ(Plate(board, 0).tweenId, -1);
    // 90 frames are 1.5 seconds, enough for the half second down and the way back. The floor of
    // 0.5 is checked at each frame with a little room for rounding, and the lowest value only has
    // to get below 0.55, as no frame need land exactly on the turning point.
    float lowest = 1;
    for (int frame = 0; frame < 90; ++frame) {
        FrameLoop::RunFrame(1.0 / 60);
        lowest = std::min(lowest, Plate(board, 1).uiParam.canvasGroup->alpha);
        EXPECT_GE(Plate(board, 1).uiParam.canvasGroup->alpha, 0.5f - 1e-4f);
        EXPECT_FLOAT_EQ(Plate(board, 0).uiParam.canvasGroup->alpha, 1.0f);
    }
    EXPECT_LT(lowest, 0.55f);  // down to half within its half second, and back

    // Shown again with the own row elsewhere: the old plate stops blinking at full alpha.
    const Rows swapped{{1, "P1 : Aki", 400, true}, {2, "P2 : Ben", 300, false}};
    board.Show(swapped);
    EXPECT_EQ(board.DataVersion(), 2);
    // Checked before another frame runs: Show itself must end the old blink and restore the alpha,
    // wherever in its cycle the plate was.
    EXPECT_EQ(Plate(board, 1).tweenId, -1);
    EXPECT_FLOAT_EQ(Plate(board, 1).uiParam.canvasGroup->alpha, 1.0f);
    EXPECT_NE(Plate(board, 0).tweenId, -1);
    // After 0.3 seconds a blink left running would have pulled plate 1 below full alpha again,
    // while plate 0 is still on its first way down.
    RunFor(0.3);
    EXPECT_FLOAT_EQ(Plate(board, 1).uiParam.canvasGroup->alpha, 1.0f);
    EXPECT_LT(Plate(board, 0).uiParam.canvasGroup->alpha, 1.0f);
}

TEST_F(OnlineBoardsTest, TheStartButtonWaitsUntilASecondPlayerIsThereAndCountsOutOfFour) {
    std::filesystem::create_directories(texts);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before loading starts.
    std::ofstream(texts / "Common.json")
        << R"({"161": {"en": "Start the game!"}, "162": {"en": "Waiting for other players"}})";
    Task<> loading = GameLocalization::InitializeAsync(std::nullopt, texts);
    // The table is read on a worker: wait for it in real time, generously for a busy machine.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // If the limit passes, the loop ends and the assertion below fails, so a stuck load cannot
    // hang the test.
    while (!loading.IsDone() && std::chrono::steady_clock::now() < limit) {
        FrameLoop::RunFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(GameLocalization::IsReady());

    Object& root = Object::Create("OnlineStartButton");
    AddRect(root);
    auto& start = root.AddComponent<OnlineStartButton>();
    Object& b = Object::Create("Button", &root);
    AddRect(b);
    start.uiParam.button = Ref<Button>(b.AddComponent<Button>());
    start.uiParam.textMessage = Ref<Label>(AddText(b, "Message"));
    start.uiParam.textMemberNum = Ref<Label>(AddText(root, "MemberNum"));
    // Hidden first, so that the check after Setup shows that Setup brings it up.
    root.SetActive(false);

    int clicks = 0;
    start.Setup([&clicks] { ++clicks; });
    EXPECT_TRUE(root.ActiveSelf());
    EXPECT_EQ(start.uiParam.textMessage->Text(), "Waiting for other players");
    // The click reaches the callback while the message still says waiting: the button itself does
    // not hold it back.
    start.uiParam.button->Click();
    EXPECT_EQ(clicks, 1);

    // The steps run in order on the same button and build on each other: the last repeats the
    // first count, and its message differs only because three players were there in between.
    const struct {
        int members;
        const char* count;
        const char* message;
    } steps[] = {
        {1, "1/4", "Waiting for other players"},
        {3, "3/4", "Start the game!"},
        {1, "1/4", "Start the game!"},  // once ready, the message stays
    };
    for (const auto& step : steps) {
        start.UpdateMemberNum(step.members);
        EXPECT_EQ(start.uiParam.textMemberNum->Text(), step.count) << step.members;
        EXPECT_EQ(start.uiParam.textMessage->Text(), step.message) << step.members;
    }
}

}  // namespace
}  // namespace qz
