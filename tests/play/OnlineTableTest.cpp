// Online tables between real processes: one service program and two to four players, each the real game
// in a process of its own. Every wait is for a line a player reports, with a limit; none is a pause.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <iostream>
#include <regex>

#include "tests/play/ChildProcess.h"
#include "tests/play/OnlinePeer.h"
#include "tests/server/TestClock.h"

namespace qz::play {
namespace {

class OnlineTableTest : public ::testing::Test {
protected:
    void StartServer(uint16_t at = 0) {
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvamel-server";
        server = std::make_unique<ChildProcess>();
        server->Exec({program.string(), "--listen", fmt::format("127.0.0.1:{}", at), "--data-dir",
                      (folder.Path() / "service").string()});
        const std::string line = server->Expect("listening on https://127\\.0\\.0\\.1:(\\d+)", 30);
        ASSERT_FALSE(line.empty()) << server->Seen();
        std::smatch match;
        std::regex_search(line, match, std::regex(":(\\d+)$"));
        port = uint16_t(std::stoi(match[1]));
    }
    // A player whose script runs in a process of its own.
    std::unique_ptr<ChildProcess> Spawn(const std::string& name, std::function<void(OnlinePeer&)> script) {
        auto process = std::make_unique<ChildProcess>();
        OnlinePeerOptions options{port, folder.Path() / name, name};
        process->Fork([options, script] {
            OnlinePeer peer(options);
            script(peer);
            peer.RunFor(600);  // until the test ends it
            return 0;
        });
        return process;
    }
    static std::string Expect(ChildProcess& p, const std::string& pattern, double seconds = 60) {
        std::string line = p.Expect(pattern, seconds);
        EXPECT_FALSE(line.empty()) << "waited for \"" << pattern << "\"; saw:\n" << p.Seen();
        return line;
    }
    // The rows of a result line without the own-row marks, which differ from peer to peer.
    static std::string Rows(const std::string& line) {
        return std::regex_replace(line, std::regex("\\|[01];"), ";").substr(0, line.find(" host="));
    }

    server::testing::TempFolder folder;
    std::unique_ptr<ChildProcess> server;
    uint16_t port = 0;
};

// Lays pieces and eats them while the battle runs.
void GrillWhileBattling(OnlinePeer& peer, int pieces) {
    peer.RunUntil([&] { return peer.SceneName().starts_with("GameNet_") && peer.AtTable(); }, 60);
    for (int i = 0; i < pieces; ++i) Say(peer.GrillAndEatOne() ? "ate" : "missed");
}

TEST_F(OnlineTableTest, AQuickBattleOfTwoEndsInTheSameResultOnBothPeers) {
    StartServer();
    auto host = Spawn("alice", [](OnlinePeer& p) {
        p.Play(OnlineMode::Quick);
        GrillWhileBattling(p, 2);
    });
    Expect(*host, "^ready host$");
    auto guest = Spawn("bruno", [](OnlinePeer& p) {
        p.Play(OnlineMode::Quick);
        GrillWhileBattling(p, 1);
    });
    Expect(*guest, "^ready guest$");
    Expect(*host, "^scene GameNet_2p$");
    Expect(*guest, "^scene GameNet_2p$");
    const std::string onHost = Expect(*host, "^result ", 120);
    const std::string onGuest = Expect(*guest, "^result ", 120);
    EXPECT_EQ(Rows(onHost), Rows(onGuest));
    EXPECT_NE(onHost.find("host=1"), std::string::npos) << onHost;
    EXPECT_NE(onGuest.find("host=0"), std::string::npos) << onGuest;
    EXPECT_NE(onHost.find("alice"), std::string::npos) << onHost;
    EXPECT_NE(onHost.find("bruno"), std::string::npos) << onHost;
    // Both ate pieces they grilled: every seat scored, through the host.
    for (const char* name : {"alice", "bruno"})
        EXPECT_TRUE(std::regex_search(onHost, std::regex(std::string(name) + "\\|[1-9]"))) << onHost;
    std::cout << onHost << "\n" << onGuest << "\n" << host->Seen() << guest->Seen();
}

}  // namespace
}  // namespace qz::play
