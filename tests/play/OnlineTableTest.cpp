// Online tables between real processes: one service program and two to four players, each the real game
// in a process of its own, told what to do a line at a time. Every wait is for a line a player reports,
// with a limit; none is a pause.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>
#include <thread>

#include "tests/play/ChildProcess.h"
#include "tests/play/PeerProcesses.h"

namespace qz::play {
namespace {

// What a player shows when it gives up on a table and goes back: the notice with text 2005, then the title.
constexpr const char* FailureNotice = "^status (No game was found|ゲームが見つかりませんでした)";

class OnlineTableTest : public PeerProcesses {
protected:
    void SetUp() override {}  // each story starts the service itself, as it needs it
    // Opens a table of `mode` (free_host, friend_host) on `host`: its room number, once it is ready.
    static std::string Host(ChildProcess& host, const std::string& mode) {
        host.Send("play " + mode);
        ExpectLine(host, "^ready host$");
        return Room(host);
    }
    // Has `guest` join the table of `room` as `mode` (free_client, friend_client) and waits until it is in.
    static void Join(ChildProcess& guest, const std::string& mode, const std::string& room) {
        guest.Send("play " + mode + " " + room);
        ExpectLine(guest, "^ready guest$");
    }
    // The rows of a result line without the own-row marks, which differ from peer to peer.
    static std::string Rows(const std::string& line) {
        const std::string rows = line.substr(0, line.find(" host="));
        return std::regex_replace(rows, std::regex("\\|[01];"), ";");
    }
    // Waits for every pattern, in whatever order the lines come.
    static void ExpectAll(ChildProcess& p, std::vector<std::string> patterns, double seconds = 60) {
        std::string any;
        for (const auto& pattern : patterns) any += (any.empty() ? "" : "|") + ("(" + pattern + ")");
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!patterns.empty()) {
            const double left =
                std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
            const std::string line = left > 0 ? p.Expect(any, left) : std::string();
            if (line.empty()) {
                std::string wanted;
                for (const auto& pattern : patterns) wanted += " \"" + pattern + "\"";
                ADD_FAILURE() << "waited for" << wanted << "; saw:\n" << p.Seen();
                return;
            }
            std::erase_if(patterns, [&](const std::string& pattern) {
                return std::regex_search(line, std::regex(pattern));
            });
        }
    }
    // Asks for the avatar sharing endpoints until they are as wanted: they start, and first tick, over
    // some frames after the table is ready.
    static void ExpectSharing(ChildProcess& peer, const std::string& wanted, double seconds = 30) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string line;
        do {
            peer.Send("sharing");
            line = ExpectLine(peer, "^sharing ");
            if (std::regex_search(line, std::regex(wanted))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // between asks, not before a check
        } while (std::chrono::steady_clock::now() < until);
        ADD_FAILURE() << "the sharing stayed at \"" << line << "\", not \"" << wanted << "\"";
    }
    // The x,z pairs of a line such as "laid at 0.05,0.06" or "grate 0.05,0.06 -0.10,0.02".
    static std::vector<std::pair<float, float>> Places(const std::string& line) {
        std::vector<std::pair<float, float>> places;
        static const std::regex pair("(-?[0-9.]+),(-?[0-9.]+)");
        for (auto it = std::sregex_iterator(line.begin(), line.end(), pair); it != std::sregex_iterator();
             ++it)
            places.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]));
        return places;
    }
    // Both players of a table of two are at its battle's table, ready.
    static void ExpectAtBattle(ChildProcess& host, ChildProcess& guest) {
        for (ChildProcess* peer : {&host, &guest}) {
            ExpectLine(*peer, "^table GameNet_2p$");
            ExpectLine(*peer, "^ready (host|guest)$");
        }
    }
    // The host starts the battle of its table of two: both are at the battle's table, ready, on return.
    static void StartBattle(ChildProcess& host, ChildProcess& guest) {
        host.Send("start");
        ExpectLine(host, "^pressed start$");
        ExpectAtBattle(host, guest);
    }
    // The player gives up on the table it wanted: the notice, then the title.
    static void ExpectTurnedAway(ChildProcess& player) {
        ExpectLine(player, FailureNotice, 60);
        ExpectLine(player, "^scene Title$");
    }
    static bool Scored(const std::string& result, const std::string& name) {
        return std::regex_search(result, std::regex(name + "\\|[1-9]"));
    }
};

TEST_F(OnlineTableTest, AQuickBattleEndsAlikeIsReplayedOutlivesTheServiceAndEndsForAHostLeftAlone) {
    StartServer();
    auto alice = Player("alice"), bruno = Player("bruno");
    alice->Send("play quick");
    ExpectLine(*alice, "^ready host$");  // nobody waited: the quick match hosts a table
    bruno->Send("play quick");
    ExpectLine(*bruno, "^ready guest$");

    // The table of two starts by itself; both grill and eat, and both see one result.
    for (auto* peer : {alice.get(), bruno.get()}) {
        ExpectLine(*peer, "^table GameNet_2p$");
        ExpectLine(*peer, "^ready (host|guest)$");
        peer->Send("eat");
    }
    // Each sees the other's avatar carry the piece to its mouth, posed on its own peer from the other's
    // pointer.
    ExpectAll(*alice, {"^ate$", "^reaction seat=1 eats$"});
    ExpectAll(*bruno, {"^ate$", "^reaction seat=0 eats$"});
    std::string onHost = ExpectLine(*alice, "^result ", 120);
    std::string onGuest = ExpectLine(*bruno, "^result ", 120);
    EXPECT_EQ(Rows(onHost), Rows(onGuest));
    EXPECT_NE(onHost.find("host=1"), std::string::npos) << onHost;
    EXPECT_NE(onGuest.find("host=0"), std::string::npos) << onGuest;
    // Nobody else's pointer lies over the board.
    EXPECT_NE(onHost.find("pointers=0"), std::string::npos) << onHost;
    EXPECT_NE(onGuest.find("pointers=0"), std::string::npos) << onGuest;
    EXPECT_TRUE(Scored(onHost, "P1 : alice")) << onHost;
    EXPECT_TRUE(Scored(onHost, "P2 : bruno")) << onHost;
    bruno->Send("replay");
    ExpectLine(*bruno, "^no replay$");  // only the host may

    // The host's replay brings both to a new battle of the same table.
    alice->Send("replay");
    ExpectLine(*alice, "^pressed replay$");
    ExpectAtBattle(*alice, *bruno);
    bruno->Send("eat");
    ExpectLine(*bruno, "^ate$");
    onHost = ExpectLine(*alice, "^result ", 120);
    onGuest = ExpectLine(*bruno, "^result ", 120);
    EXPECT_EQ(Rows(onHost), Rows(onGuest));
    EXPECT_TRUE(Scored(onHost, "P2 : bruno")) << onHost;

    // The service goes away under both: each shows the notice and goes back to the title; once it is
    // back the same processes play again.
    const uint16_t was = port;
    server->Kill();
    StartServer(was);
    for (auto* peer : {alice.get(), bruno.get()}) ExpectTurnedAway(*peer);
    alice->Send("play quick");
    ExpectLine(*alice, "^ready host$", 90);
    bruno->Send("play quick");
    ExpectLine(*bruno, "^ready guest$", 90);
    // The host's new session tells its guest of no scene left from the old one's battles.
    EXPECT_EQ(bruno->Seen().find("no scene is called"), std::string::npos) << bruno->Seen();

    // Their battle starts (the guest may be in it already); the guest's program dies there, and the host,
    // left alone at the table, goes back to the title and can host again.
    ExpectLine(*alice, "^table GameNet_2p$");
    ExpectLine(*alice, "^ready host$");
    bruno->Kill();
    ExpectLine(*alice, "^scene Title$", 90);
    alice->Send("play quick");
    ExpectLine(*alice, "^ready host$", 90);
}

TEST_F(OnlineTableTest, ALateJoinerOfAFreeTableSeesTheMeatOnTheGrateAndAKilledGuestLeavesIt) {
    StartServer();
    auto host = Player("carla");
    const std::string room = Host(*host, "free_host");
    host->Send("lay");
    ExpectLine(*host, "^meats 1$");
    host->Send("lay");
    ExpectLine(*host, "^meats 2$");

    auto guest = Player("dmitri");
    guest->Send("play free_client " + room);
    ExpectLine(*guest, "^status 2/4");
    ExpectLine(*guest, "^ready guest$");
    ExpectLine(*guest, "^meats 2$");  // the two pieces the host laid before
    ExpectLine(*host, "^status 2/4");
    guest->Send("lay");
    ExpectLine(*host, "^meats 3$");
    ExpectLine(*guest, "^laid$");

    guest->Kill();
    ExpectLine(*host, "^status 1/4");
}

TEST_F(OnlineTableTest, AFriendTableTurnsAwayAWrongNumberAndAFifthThenStartsWithItsSeatsClosedUp) {
    StartServer();
    auto host = Player("eiko");
    const std::string room = Host(*host, "friend_host");

    // A wrong number finds no table: the notice, the title; the same process then joins the right one.
    auto late = Player("femi");
    late->Send(fmt::format("play friend_client {:05d}", (std::stoi(room) + 1) % 99999));
    ExpectTurnedAway(*late);

    std::vector<std::unique_ptr<ChildProcess>> guests;
    for (const char* name : {"gus", "hana"}) {
        guests.push_back(Player(name));
        Join(*guests.back(), "friend_client", room);
    }
    // The fourth seat is held for one who never gives a name: the table is full meanwhile.
    auto silent = Player("ivo");
    silent->Send("silent " + room);
    ExpectLine(*silent, "^silent joined$");
    late->Send("play friend_client " + room);
    ExpectTurnedAway(*late);
    // After ten seconds the nameless seat is given up, the table opens again, and the fifth gets in.
    ExpectLine(*silent, "^silent dropped$", 30);
    late->Send("play friend_client " + room);
    ExpectLine(*late, "^seat 3$");  // the seat given up
    ExpectLine(*late, "^ready guest$");
    ExpectLine(*host, " 4 connected");

    // The guest in seat 1 leaves: the battle starts with three, seated 0 to 2 without a gap, and each
    // name stands on its own row.
    guests.front()->Kill();
    ExpectLine(*host, " 3 connected");
    host->Send("start");
    ExpectLine(*host, "^pressed start$");
    ExpectLine(*host, "^table GameNet_3p$");
    ExpectLine(*host, "^ready host$");
    // Each takes its new seat from the roster published at the start, before the battle scene.
    ExpectLine(*guests.back(), "^seat 1$");
    ExpectLine(*guests.back(), "^table GameNet_3p$");
    ExpectLine(*guests.back(), "^ready guest$");
    ExpectLine(*late, "^seat 2$");
    ExpectLine(*late, "^table GameNet_3p$");
    ExpectLine(*late, "^ready guest$");
    guests.back()->Send("eat");
    ExpectLine(*guests.back(), "^ate$");
    const std::string onHost = ExpectLine(*host, "^result ", 120);
    EXPECT_EQ(Rows(onHost), Rows(ExpectLine(*guests.back(), "^result ", 30)));
    EXPECT_TRUE(Scored(onHost, "P2 : hana")) << onHost;
    EXPECT_NE(onHost.find("P1 : eiko"), std::string::npos) << onHost;
    EXPECT_NE(onHost.find("P3 : femi"), std::string::npos) << onHost;

    // The host is killed: its guests show the notice and go back, and one of them can host at once.
    host->Kill();
    ExpectTurnedAway(*late);
    ExpectLine(*guests.back(), "^scene Title$");
    Host(*late, "friend_host");
}

TEST_F(OnlineTableTest, AGuestWithMarkupInItsNameOrSendingGarbageHarmsNobody) {
    StartServer();
    auto host = Player("jun");
    const std::string room = Host(*host, "free_host");
    auto rude = Player("kai");
    rude->Send("name <color=red><b>Kai</b>\x01");
    ExpectLine(*rude, "^named$");
    Join(*rude, "free_client", room);
    auto polite = Player("lea");
    Join(*polite, "free_client", room);
    // Every peer shows the name with its markup defused.
    for (auto* peer : {host.get(), polite.get()}) {
        const std::string players = ExpectLine(*peer, "^players jun;.*lea;$");
        EXPECT_NE(players.find("＜color=red>＜b>Kai＜/b>"), std::string::npos) << players;
        EXPECT_EQ(players.find('<'), std::string::npos) << players;
    }

    // Bytes that are no message end that guest's connection, and only that one.
    rude->Send("garbage");
    ExpectLine(*rude, "^sent garbage$");
    ExpectLine(*rude, FailureNotice, 30);
    ExpectLine(*host, "^status 2/4");
    ExpectLine(*polite, "^status 2/4");
    polite->Send("lay");
    ExpectLine(*host, "^meats 1$");
    ExpectLine(*polite, "^laid$");
}

TEST_F(OnlineTableTest, AGuestThatCallsForAnotherPlayersCursorOrSendsNoNumbersHarmsNobody) {
    StartServer();
    auto host = Player("eli");
    const std::string room = Host(*host, "free_host");
    auto rude = Player("max");
    Join(*rude, "free_client", room);
    auto polite = Player("noa");
    Join(*polite, "free_client", room);
    ExpectLine(*host, "^status 3/4");
    host->Send("where");
    const std::string hostCursor = ExpectLine(*host, "^where ");
    polite->Send("where");
    const std::string politeCursor = ExpectLine(*polite, "^where ");

    // Calls on cursors that are not its own are dropped: theirs stay where their players left them.
    rude->Send("steal");
    ExpectLine(*rude, "^stole 2$");
    for (int cursor = 0; cursor < 2; ++cursor)
        ExpectLine(*host, "Dropped call 4 of qz::Cursor from connection");
    host->Send("where");
    EXPECT_EQ(ExpectLine(*host, "^where "), hostCursor);
    polite->Send("where");
    EXPECT_EQ(ExpectLine(*polite, "^where "), politeCursor);

    rude->Send("nonsense");
    ExpectLine(*rude, "^sent nonsense$");
    // A piece laid by the polite guest after all of that reaches everyone.
    polite->Send("lay");
    ExpectLine(*polite, "^laid$");
    for (auto* peer : {host.get(), rude.get()}) ExpectLine(*peer, "^meats 1$");
    // Nothing stands at a place that is no number, on any peer, the rude one's own included; and the
    // host still grills for everyone.
    for (auto* peer : {host.get(), polite.get(), rude.get()}) {
        peer->Send("sane");
        ExpectLine(*peer, "^nonfinite 0$");
    }
    host->Send("lay");
    ExpectLine(*host, "^laid$");
    ExpectLine(*polite, "^meats 2$");
}

TEST_F(OnlineTableTest, TwoHostsStartedAfreshOpenRoomsOfDifferentNumbers) {
    StartServer();
    auto first = Player("uma"), second = Player("vic");
    for (auto* host : {first.get(), second.get()}) host->Send("play free_host");
    EXPECT_NE(Room(*first), Room(*second));
}

TEST_F(OnlineTableTest, ATableAtRestCostsNextToNothingAndThePeekNamesEveryDinerInTheTablesFont) {
    StartServer();
    auto host = Player("ida");
    const std::string room = Host(*host, "free_host");
    auto guest = Player("jo");
    Join(*guest, "free_client", room);
    ExpectLine(*host, "^status 2/4");
    // A table at rest costs next to nothing: an idle player's avatar looks around on every peer by itself.
    guest->Send("measure 10 0");
    std::smatch rate;
    const std::string measured = ExpectLine(*guest, "^measured down ");
    ASSERT_TRUE(std::regex_search(measured, rate, std::regex("down (\\d+) B/s"))) << measured;
    EXPECT_LT(std::stoi(rate[1]), 100) << measured;
    guest->Send("peek 2");
    ExpectLine(*guest, "^peeked open=1 tags=ida;jo; unfonted=0$");
    // The beer mug stands in the overview's way: hidden while it shows, and its button does nothing.
    ExpectLine(*guest, "^peek beer=1 drawn=0 deaf=1$");
    ExpectLine(*guest, "^peek closed=1$");
    ExpectLine(*guest, "^peek beer=1 drawn=[1-9]\\d* deaf=0$");
}

TEST_F(OnlineTableTest, AGuestLeavesAFreeTableThroughTheQuestionOnlyWhenItSaysYes) {
    StartServer();
    auto host = Player("mio");
    const std::string room = Host(*host, "free_host");
    auto guest = Player("ren");
    Join(*guest, "free_client", room);
    ExpectLine(*host, "^status 2/4");

    // Escape asks, on No; while the question shows the table takes nothing, not even a piece dragged.
    guest->Send("leave");
    ExpectLine(*guest, "^asked open=1 canInput=0 selected=1$");
    ExpectLine(*guest, "^laid while asked 0$");
    // A at once answers No: the guest stays.
    ExpectLine(*guest, "^answered open=0 canInput=1 selected=1$");
    // Asked again, the pointer over Yes chooses it, and its click leaves for the title.
    ExpectLine(*guest, "^pointed open=1 canInput=0 selected=0$");
    ExpectLine(*guest, "^scene Title$");
    ExpectLine(*host, "^status 1/4");
    host->Send("lay");
    ExpectLine(*host, "^laid$");
}

TEST_F(OnlineTableTest, WithAvatarSharingOnTheHostRunsTheRelayAndEveryPeerATickedClient) {
    StartServer();
    auto host = Player("ada");
    auto guest = Player("bo");
    for (auto* peer : {host.get(), guest.get()}) {
        peer->Send("sharing on");
        ExpectLine(*peer, "^sharing server=0 client=0 ticking=0$");
    }
    Join(*guest, "free_client", Host(*host, "free_host"));
    ExpectSharing(*host, "^sharing server=1 client=1 ticking=1$");
    ExpectSharing(*guest, "^sharing server=0 client=1 ticking=1$");
    // Leaving the table lets both go.
    guest->Send("leave");
    ExpectLine(*guest, "^scene Title$");
    ExpectSharing(*guest, "^sharing server=0 client=0");
}

// A headset player and a flat player at one table, each hosting once: both eat, each seeing the other's
// reaction, and the headset player throws a piece into the flat player's face, which both see.
TEST_F(OnlineTableTest, AHeadsetPlayerAndAFlatPlayerShareATableEitherHostingAndAThrownPieceHitsAFace) {
    StartServer();
    for (const bool headsetHosts : {true, false}) {
        SCOPED_TRACE(headsetHosts ? "the headset hosts" : "the flat player hosts");
        // A little slower than the other tables, so that the battle lasts for a headset's moves.
        auto host = Player(headsetHosts ? "vera" : "milo", headsetHosts, 3.0f);
        const std::string room = Host(*host, "friend_host");
        auto guest = Player(headsetHosts ? "milo" : "vera", !headsetHosts, 3.0f);
        Join(*guest, "friend_client", room);
        ExpectLine(*host, " 2 connected");
        // However long a busy machine takes over the headset's moves, the battle lasts until they are done.
        host->Send("clock hold");
        ExpectLine(*host, "^clock hold$");
        StartBattle(*host, *guest);
        ChildProcess& headset = headsetHosts ? *host : *guest;
        ChildProcess& flat = headsetHosts ? *guest : *host;
        const int headsetSeat = headsetHosts ? 0 : 1, flatSeat = 1 - headsetSeat;

        // The headset player holds a grilled piece at the mouth until the flat player sees that hand come
        // up to the face, however long a busy machine takes to bring it there, then lets go and eats it.
        headset.Send("bite");
        ExpectLine(headset, "^biting$", 90);
        ExpectLine(flat, fmt::format("^reaction seat={} eats$", headsetSeat), 60);
        headset.Send("swallow");
        ExpectAll(headset, {"^ate$", "^eaten area=" + std::to_string(headsetSeat + 1)});
        // The flat player eats; the headset player sees that player's avatar carry it to its mouth.
        flat.Send("eat");
        ExpectLine(flat, "^ate$");
        ExpectLine(headset, fmt::format("^reaction seat={} eats$", flatSeat));

        // Seated at the own seat, the headset player takes a piece from the dish served within reach and
        // lays it on the grate, where the other player sees it too.
        headset.Send("lay");
        const auto laid = Places(ExpectLine(headset, "^laid at "));
        ASSERT_EQ(laid.size(), 1u);
        EXPECT_LT(std::hypot(laid[0].first, laid[0].second), 0.17f) << "over the grate";
        flat.Send("grate");
        const std::string grate = ExpectLine(flat, "^grate");
        const auto seen = Places(grate);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const auto& p) {
            return std::hypot(p.first - laid[0].first, p.second - laid[0].second) < 0.03f;
        })) << grate;

        // A piece from the dish into the flat player's face: the host flies it, both peers see it hit
        // and stick on that face.
        headset.Send("throw");
        ExpectAll(headset, {fmt::format("^threw at seat {}$", flatSeat),
                            fmt::format("^face hit seat={} mine=0 on-head=1$", flatSeat)});
        ExpectLine(flat, fmt::format("^face hit seat={} mine=1 on-head=1$", flatSeat), 10);

        // The battle ends alike for both, each having scored.
        host->Send("clock end");
        ExpectLine(*host, "^clock end$");
        const std::string onHost = ExpectLine(*host, "^result ", 120);
        const std::string onGuest = ExpectLine(*guest, "^result ", 30);
        EXPECT_EQ(Rows(onHost), Rows(onGuest));
        EXPECT_TRUE(Scored(onHost, "P1 : " + std::string(headsetHosts ? "vera" : "milo"))) << onHost;
        EXPECT_TRUE(Scored(onHost, "P2 : " + std::string(headsetHosts ? "milo" : "vera"))) << onHost;

        // The host leaves for the title and the guest follows; both programs then end by themselves.
        host->Send("title");
        ExpectLine(*host, "^pressed title$");
        for (auto* peer : {host.get(), guest.get()}) {
            ExpectLine(*peer, "^scene Title(VR)?$", 60);
            peer->Send("quit");
            EXPECT_EQ(peer->Wait(30), 0) << peer->Seen();
        }
    }
}

TEST_F(OnlineTableTest, AHostBackAtTheTitleAfterABattleHostsAgain) {
    StartServer();
    // The guest draws what it shows, as a screen does, laying its canvas out each frame.
    auto host = Player("jun"), guest = Player("kemal", false, 4.0f, true);
    Join(*guest, "friend_client", Host(*host, "friend_host"));
    ExpectLine(*host, " 2 connected");
    StartBattle(*host, *guest);
    ExpectLine(*host, "^result ", 120);
    ExpectLine(*guest, "^result ", 120);
    host->Send("title");
    ExpectLine(*host, "^pressed title$");
    ExpectLine(*host, "^scene Title$", 60);
    ExpectLine(*guest, "^scene Title$", 60);

    // The same two open a new room: the old battle leaves nothing behind that keeps them apart.
    const std::string room = Host(*host, "friend_host");
    // The host's chopsticks rest off the middle of the screen, and the host keeps still.
    host->Send("aim 300 180");
    ExpectLine(*host, "^aimed$");
    host->Send("where");
    const std::string hostPointer = ExpectLine(*host, "^where ");

    Join(*guest, "friend_client", room);
    ExpectLine(*host, " 2 connected");
    // The guest sees the host's chopsticks where they are, though they have not moved since.
    std::smatch at;
    ASSERT_TRUE(std::regex_search(hostPointer, at, std::regex("^where ([0-9.]+) ([0-9.]+)"))) << hostPointer;
    guest->Send("seen");
    const std::string seen = ExpectLine(*guest, "^seen");
    const auto places = Places(seen);
    ASSERT_EQ(places.size(), 1u) << seen;
    EXPECT_NEAR(places[0].first, std::stof(at[1]), 0.01f) << seen << " / " << hostPointer;
    EXPECT_NEAR(places[0].second, std::stof(at[2]), 0.01f) << seen << " / " << hostPointer;
}

}  // namespace
}  // namespace qz::play
