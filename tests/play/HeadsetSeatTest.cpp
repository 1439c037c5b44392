// A headset player seated at a flat player's table: the service program and both players are real
// processes. The headset's room put its head somewhere off the seat it first came up at, and the table's
// recentre put it back; the host's seating moves it on to the seat it gives, head and hands together, as
// the headset player sees it and as the host sees its avatar.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "tests/play/PeerProcesses.h"

namespace qz::play {
namespace {

class HeadsetSeatTest : public PeerProcesses {
protected:
    // A figure of a report line, by its name; NaN when the line has none.
    static double Figure(const std::string& line, const std::string& name) {
        std::smatch found;
        if (!std::regex_search(line, found, std::regex(name + "=(-?[0-9.]+)"))) return NAN;
        return std::stod(found[1]);
    }
    // Asks the host how it sees the headset player until `wanted` holds of the report, or `seconds` pass;
    // the last report.
    static std::string SeenByHost(ChildProcess& host, const std::function<bool(const std::string&)>& wanted,
                                  double seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string line;
        do {
            host.Send("headsets");
            line = ExpectLine(host, "^headsets");
            if (wanted(line)) return line;
        } while (std::chrono::steady_clock::now() < until);
        return line;
    }
};

TEST_F(HeadsetSeatTest,
       TheHostSeesTheHeadOverTheSeatTheHandAtTheFaceAndAtTheDishAndAServedVegetableCrunches) {
    auto host = Player("eiko", false, 3.0f);
    host->Send("play friend_host");
    ExpectLine(*host, "^ready host$");
    const std::string room = Room(*host);
    ASSERT_FALSE(room.empty());
    auto guest = Player("vera", true, 3.0f);
    guest->Send("play friend_client " + room);
    ExpectLine(*guest, "^ready guest$");
    ExpectLine(*host, " 2 connected");
    // The battle lasts for the headset's moves, however long a busy machine takes over them.
    host->Send("clock hold");
    ExpectLine(*host, "^clock hold$");
    host->Send("start");
    ExpectLine(*host, "^pressed start$");
    for (auto* peer : {host.get(), guest.get()}) {
        ExpectLine(*peer, "^table GameNet_2p$");
        ExpectLine(*peer, "^ready (host|guest)$");
    }

    // Its own seat, across the table from the one the headset came up at: the head over it, looking
    // along it.
    guest->Send("seat");
    const std::string seat = ExpectLine(*guest, "^seat ");
    EXPECT_LT(Figure(seat, "head-off"), 0.02) << seat;
    EXPECT_GT(Figure(seat, "look"), 0.999) << seat;
    const std::string over =
        SeenByHost(*host, [](const std::string& l) { return Figure(l, "head-off") < 0.03; });
    EXPECT_LT(Figure(over, "head-off"), 0.03) << "the host sees the head off the seat: " << over;

    // A grilled piece held at the mouth: the host sees the hand come up to the face at the seat, about a
    // third of a metre from the eyes, where at rest and over the table it is half a metre and more.
    guest->Send("bite");
    ExpectLine(*guest, "^biting$", 90);
    const std::string bite =
        SeenByHost(*host, [](const std::string& l) { return Figure(l, "hand-head") < 0.38; });
    EXPECT_LT(Figure(bite, "hand-head"), 0.38) << "the hand never came to the face: " << bite;
    EXPECT_LT(Figure(bite, "head-off"), 0.03) << bite;
    guest->Send("swallow");
    ExpectLine(*guest, "^eaten area=2");
    ExpectLine(*guest, "^ate$");

    // The tool over the dish served within reach: the host sees the avatar's tool over the dish itself,
    // which the host's pieces come from.
    guest->Send("hover");
    ExpectLine(*guest, "^hovering$");
    const std::string reach =
        SeenByHost(*host, [](const std::string& l) { return Figure(l, "tip-dish") < 0.08; });
    EXPECT_LT(Figure(reach, "tip-dish"), 0.08) << "the avatar reaches elsewhere: " << reach;

    // The vegetables are served within reach too: a touch there is a touch on the host's vegetable, which
    // crunches for the one who touched it.
    guest->Send("crunch");
    ExpectLine(*guest, "^crunched$");

    for (auto* peer : {guest.get(), host.get()}) {
        peer->Send("quit");
        EXPECT_EQ(peer->Wait(30), 0) << peer->Seen();
    }
}

}  // namespace
}  // namespace qz::play
