// The service goes away in the middle of a score attack: the match plays on to its end, the result, the
// title's board and the settings' deletion each say the connection failed, every button still answers,
// and once the service is back the boards fill again and a new match's result is ranked.
#include <gtest/gtest.h>

#include <chrono>

#include "shell/menus/Result.h"
#include "shell/menus/Settings.h"
#include "shell/text/TextUtils.h"
#include "shell/title/ScoreBoard.h"
#include "shell/title/Title.h"
#include "tests/backend/BackendFixture.h"
#include "tests/play/WholeGame.h"
#include "tests/shell/ShellFixture.h"

namespace qz::play {
namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

class ServiceOutageTest : public ::testing::Test {
protected:
    ScoreBoard& OpenRanking() {
        Title* title = Title::Instance();
        game.Click(title->uiParam.buttonChallenge);
        game.Click(title->uiParam.buttonRanking);
        ScoreBoard* board = title->uiParam.objRanking->GetComponent<ScoreBoard>();
        if (!board) throw std::logic_error("no board");
        player.Step(2);
        // Every call ends within its time-out, also with nobody answering.
        const auto began = Clock::now();
        EXPECT_TRUE(testing::RunFramesUntil([&] { return !board->isLoading; }, 20));
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(12));
        player.Step(5);
        return *board;
    }
    void CloseRanking() {
        Title* title = Title::Instance();
        game.Click(title->uiParam.buttonExitRanking);
        if (title->uiParam.menuChallenge.buttonExit->GetObject().ActiveInHierarchy())
            game.Click(title->uiParam.menuChallenge.buttonExit);
    }

    GamePlayer player;
    testing::ShellWorld world;
    WholeGame game{player};
};

TEST_F(ServiceOutageTest, EveryScreenSaysSoAndPlayGoesOnUntilTheServiceIsBack) {
    game.OpenTitle();
    const std::string failed = TextUtils::GetText(Result::TextIdConnectionFailed);
    ASSERT_FALSE(failed.empty());
    Title* title = Title::Instance();
    game.Click(title->uiParam.buttonChallenge);
    game.Click(title->uiParam.menuChallenge.buttonScoreAttack);
    ASSERT_TRUE(game.WaitForMatch("GameScore"));

    // A few pieces, then the service stops; the match goes on to its end at the same pace.
    for (int i = 0; i < 2; ++i) game.driver.Take(i % 2 ? "Table/Dish_Tongue" : "Table/Dish_Beef");
    world.StopService();
    const int64_t before = Time::FrameCount();
    const WholeGame::Match match = game.PlayScoreAttack();
    EXPECT_GT(match.score, 0);
    EXPECT_LT(Time::FrameCount() - before, 60 * 300);  // two minutes and the perfect pieces' seconds

    // The result says the connection failed and still leads back to the title.
    Result* result = nullptr;
    ASSERT_TRUE(testing::RunFramesUntil(
        [&] {
            result = World::FindFirst<Result>();
            return result && result->Data().Phase == Result::BoardData::State::Error;
        },
        30));
    EXPECT_EQ(result->uiParam.textConnection->Text(), failed);
    EXPECT_TRUE(result->uiParam.textConnection->GetObject().ActiveInHierarchy());
    EXPECT_EQ(result->uiParam.textScore->Text(), std::to_string(match.score));
    game.Click(result->uiParam.buttonTitle);
    game.ClosePoster();
    ASSERT_TRUE(game.WaitForTitle());
    title = Title::Instance();

    // The title's board says so, and again when another tab is read.
    {
        ScoreBoard& board = OpenRanking();
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(board.isDownloadSuccess);
            ASSERT_TRUE(board.uiParam.textConnection);
            EXPECT_EQ(board.uiParam.textConnection->Text(), failed) << "attempt " << attempt;
            EXPECT_TRUE(board.uiParam.textConnection->GetObject().ActiveInHierarchy())
                << "attempt " << attempt;
            if (attempt == 0) {
                game.Click(board.uiParam.buttonTimeAttack);
                EXPECT_TRUE(testing::RunFramesUntil([&] { return !board.isLoading; }, 20));
                player.Step(5);
            }
        }
        CloseRanking();
    }

    // Deleting the player cannot reach the service: it says so and keeps everything.
    const std::string name = SystemManager::Current()->GetNickName();
    const int32_t best = SystemManager::Current()->SaveData->record->GetHighScore("highscores");
    EXPECT_EQ(best, match.score);
    game.Click(title->uiParam.buttonGameSettings);
    Settings* settings = World::FindFirst<Settings>();
    ASSERT_NE(settings, nullptr);
    game.Click(settings->uiParam.buttonSaveDeleteOpen);
    game.Click(settings->uiParam.buttonSaveDelete);
    ASSERT_TRUE(testing::RunFramesUntil(
        [&] { return settings->uiParam.objSaveDeleteSuccess->ActiveInHierarchy(); }, 20));
    EXPECT_EQ(settings->uiParam.textSaveDeleteResult->Text(), failed);
    EXPECT_EQ(SystemManager::Current()->GetNickName(), name);
    EXPECT_EQ(SystemManager::Current()->SaveData->record->GetHighScore("highscores"), best);
    game.Click(settings->uiParam.buttonSaveDeleteExit);
    game.Click(title->uiParam.buttonExitGameSettings);

    // The service comes back: the board fills, and a new match is ranked.
    world.StartService();
    // The board opens as it was left; its score attack tab reads it again.
    ScoreBoard& board = OpenRanking();
    game.Click(board.uiParam.buttonScoreAttack);
    ASSERT_TRUE(testing::RunFramesUntil([&] { return !board.isLoading; }, 20));
    player.Step(5);
    EXPECT_TRUE(board.isDownloadSuccess);
    EXPECT_FALSE(board.uiParam.textConnection->GetObject().ActiveInHierarchy());
    CloseRanking();
    game.Click(title->uiParam.buttonChallenge);
    game.Click(title->uiParam.menuChallenge.buttonScoreAttack);
    ASSERT_TRUE(game.WaitForMatch("GameScore"));
    const WholeGame::Match later = game.PlayScoreAttack();
    Result& ranked = game.WaitForResult();
    bool listed = false;
    for (const RankingData& row : ranked.Data().Total) listed |= row.isMine && row.score == later.score;
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace qz::play
