// A headset player hosting a shared free table with a flat guest: the service program and both players are
// real processes. Each diner eats at the cup of its own seat, the headset player at the mouth as well, and
// neither draws its own chair, in which it sits.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/play/ChildProcess.h"
#include "tests/play/OnlinePeer.h"
#include "tests/server/TestClock.h"

namespace qz::play {
namespace {

class HeadsetFreeTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ChildProcess>();
        port = StartServiceProgram(*server, folder.Path() / "service");
        ASSERT_NE(port, 0) << server->Seen();
    }
    std::unique_ptr<ChildProcess> Player(const std::string& name, bool headset) {
        auto process = std::make_unique<ChildProcess>();
        OnlinePeerOptions options{port, folder.Path() / name, name, 3.0f};
        options.headset = headset;
        process->Fork([options] {
            OnlinePeer peer(options);
            return peer.Serve();
        });
        ExpectLine(*process, "^started$");
        return process;
    }

    server::testing::TempFolder folder;
    std::unique_ptr<ChildProcess> server;
    uint16_t port = 0;
};

}  // namespace

TEST_F(HeadsetFreeTableTest, TheHeadsetHostEatsAtItsMouthAndSitsInAChairItDoesNotSee) {
    auto host = Player("vera", true);
    host->Send("play free_host");
    ExpectLine(*host, "^ready host$");
    std::string room = ExpectLine(*host, "^room \\d{5}$");
    room = room.size() > 5 ? room.substr(5) : "";
    auto guest = Player("ines", false);
    guest->Send("play free_client " + room);
    ExpectLine(*guest, "^ready guest$");
    ExpectLine(*host, "^status 2/4");
    host->Send("seat");
    ExpectLine(*host, "^seat ");

    // The headset player brings a grilled piece to its mouth: it is eaten at seat 0's own area, and the
    // flat guest sees that player's hand come up to the face.
    host->Send("eat");
    ExpectLine(*host, "^eaten area=1 ");
    ExpectLine(*host, "^ate$");
    ExpectLine(*guest, "^reaction seat=0 eats$");
    // The flat guest eats at its own seat's cup too.
    guest->Send("eat");
    ExpectLine(*guest, "^eaten area=2 ");
    ExpectLine(*guest, "^ate$");

    // Each hides only its own chair, where it sits; the other diner's stays in view (no one sits in the
    // empty ones, which are not drawn).
    host->Send("chairs");
    EXPECT_EQ(ExpectLine(*host, "^chairs"), "chairs 0=0 1=1 2=0 3=0");
    guest->Send("chairs");
    EXPECT_EQ(ExpectLine(*guest, "^chairs"), "chairs 0=1 1=0 2=0 3=0");
}

}  // namespace qz::play
