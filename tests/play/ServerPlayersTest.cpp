// Two players of one shared service, the real server program on a loopback port: each names itself and
// plays a score attack by the mouse; each then finds the other on the boards, and the world's eaten meat
// is what the two of them ate.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "backend/WorldMeatCounter.h"
#include "shell/menus/Result.h"
#include "shell/menus/Settings.h"
#include "shell/title/ScoreBoard.h"
#include "shell/title/Title.h"
#include "tests/backend/BackendFixture.h"
#include "tests/play/WholeGame.h"
#include "tests/server/TestClock.h"
#include "tests/shell/ShellFixture.h"

namespace qz::play {
namespace {

using namespace engine;

// The server program, its output read a line at a time; killed with the test.
class ServerProgram {
public:
    // Starts the server with its output on a pipe, and returns only once the server has printed
    // its address, so the port is valid as soon as the object exists.
    explicit ServerProgram(const std::filesystem::path& dataDir) {
        // The server program is looked for beside the running test's own executable, whatever the
        // working directory is.
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvamel-server";
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("no pipe");
        pid = fork();
        if (pid == 0) {
            // Standard output and errors share the one pipe, so a start-up error ends up in the
            // text that a failed Expect throws.
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            // Port 0 lets the system pick a free one, which is why the real number has to be read
            // from the output.
            execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--data-dir", dataDir.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers it inherited from the test.
            _exit(127);
        }
        // While the parent held this end open, read would never report the end of the output after
        // the server exits.
        close(fds[1]);
        output = fds[0];
        const std::string line = Expect(R"(listening on https://127\.0\.0\.1:(\d+))");
        std::smatch match;
        if (!std::regex_search(line, match, std::regex(R"(:(\d+)$)")))
            throw std::runtime_error("the server did not say where it listens: " + seen);
        port = static_cast<uint16_t>(std::stoi(match[1]));
    }
    // Waiting after the signal reaps the child, and ensures it has ended before the test's folder,
    // declared earlier, is destroyed.
    ~ServerProgram() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(output);
    }
    uint16_t port = 0;

private:
    // Returns the first line that matches, and throws with all the lines seen so far when the
    // output ends or 30 seconds pass.
    std::string Expect(const std::string& pattern) {
        const std::regex wanted(pattern);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string pending;
        while (std::chrono::steady_clock::now() < until) {
            // A read may end in the middle of a line, so only text up to a newline is matched and
            // the rest waits for the next read.
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                seen += line + "\n";
                if (std::regex_search(line, wanted)) return line;
            }
            pollfd fd{output, POLLIN, 0};
            // The short wait lets a silent server still reach the deadline check.
            if (poll(&fd, 1, 200) <= 0) continue;
            char buffer[512];
            const ssize_t got = read(output, buffer, sizeof buffer);
            if (got <= 0) break;
            pending.append(buffer, static_cast<size_t>(got));
        }
        throw std::runtime_error("the server never said: " + pattern + "\n" + seen);
    }
    pid_t pid = -1;
    int output = -1;
    std::string seen;
};

// What one player's match came to: the score, and the number of pieces the driver served, which
// the test later adds up against the world's count.
struct Evening {
    int score = 0;
    int eaten = 0;
};

// A first start: a name, a score attack, back to the title.
Evening PlayOneEvening(WholeGame& game, const std::string& name) {
    game.OpenTitle();
    Title* title = Title::Instance();
    game.Click(title->uiParam.buttonGameSettings);
    game.Rename(*World::FindFirst<Settings>(), name);
    game.Click(title->uiParam.buttonExitGameSettings);
    game.Click(title->uiParam.buttonChallenge);
    game.Click(title->uiParam.menuChallenge.buttonScoreAttack);
    if (!game.WaitForMatch("GameScore")) throw std::runtime_error("the match never started");
    const WholeGame::Match match = game.PlayScoreAttack();
    return {match.score, static_cast<int>(game.driver.served.size())};
}

// Name and score must stand in the same row, so a player listed with another score does not count.
bool Lists(const std::vector<RankingData>& rows, const std::string& name, int score) {
    for (const RankingData& row : rows)
        if (row.name == name && row.score == score) return true;
    return false;
}

TEST(ServerPlayersTest, TwoPlayersOfOneServerSeeEachOtherAndTheirMeatAddsUp) {
    server::testing::TempFolder folder;
    // Declared after the folder, so the server is stopped first when the test ends.
    ServerProgram server(folder.Path() / "service");
    services::BackendClient::Options options;
    options.port = server.port;  // pinned at first contact, in memory
    GamePlayer player;

    // Held by pointer because this world outlives its first evening: it is stopped before the
    // second player's world is made, and restarted once that one is gone at the end of the inner
    // block.
    auto ayu = std::make_unique<testing::ShellWorld>(options);
    WholeGame first(player);
    const Evening a = PlayOneEvening(first, "Ayu");
    Result& aResult = first.WaitForResult();
    EXPECT_TRUE(Lists(aResult.Data().Total, "Ayu", a.score));
    ayu->Stop();

    {
        testing::ShellWorld bora(options);
        WholeGame second(player);
        const Evening b = PlayOneEvening(second, "Bora");
        Result& bResult = second.WaitForResult();
        EXPECT_TRUE(Lists(bResult.Data().Total, "Ayu", a.score));
        EXPECT_TRUE(Lists(bResult.Data().Total, "Bora", b.score));
        // Exactly one row for each player, with no duplicates.
        EXPECT_EQ(bResult.Data().Total.size(), 2u);
        // The world's count, read back after this player's pieces went up, is both evenings' pieces.
        ASSERT_TRUE(testing::RunFramesUntil([&] {
            // With 12 and 9 pieces eaten, for example, this waits until the count is exactly 21.
            return WorldMeatCounter::CachedWorldTotal == a.eaten + b.eaten;
        })) << WorldMeatCounter::CachedWorldTotal
            << " of " << a.eaten << " + " << b.eaten;
        player.Step(5);
        // Only the formatted number has to appear; the label may hold other words around it.
        EXPECT_NE(
            bResult.uiParam.textWorldMeat->Text().find(WorldMeatCounter::FormatCount(a.eaten + b.eaten)),
            std::string::npos)
            << bResult.uiParam.textWorldMeat->Text();
        second.Click(bResult.uiParam.buttonTitle);
        second.ClosePoster();
    }

    // The first player comes back and finds the second on the title's board.
    ayu->Restart();
    WholeGame again(player);
    again.OpenTitle();
    Title* title = Title::Instance();
    again.Click(title->uiParam.buttonChallenge);
    again.Click(title->uiParam.buttonRanking);
    ScoreBoard* board = title->uiParam.objRanking->GetComponent<ScoreBoard>();
    ASSERT_NE(board, nullptr);
    // The rows are looked at only after the board has finished loading and a few more frames have
    // run.
    ASSERT_TRUE(testing::RunFramesUntil([&] { return !board->isLoading; }));
    player.Step(10);
    bool seesBora = false;
    for (Label* label : World::FindAll<Label>())
        if (label->Text() == "Bora") seesBora = true;
    EXPECT_TRUE(seesBora) << "the title's board does not show the other player";
}

}  // namespace
}  // namespace qz::play
