/*
 * Drives the lobby managers of several logged-in peers against one test service, through creating,
 * searching, joining, kicking, leaving and cancelling. The operations return tasks: Await runs one
 * to its result, while Failure hands back the exception of one that should fail, for CodeOf to
 * read. What one peer does reaches the others later, so checks on another peer's state wait in
 * RunUntil first. Table and RoomFilters have to agree on their shared attributes, or the joins by
 * room number would find nothing.
 */
#include <gtest/gtest.h>

#include "tests/net/NetFixture.h"

namespace qz::network::testing {
namespace {

constexpr const char* Bucket = "Korvamel:v3";

LobbyCreateOptions Table(int members, std::optional<std::string> password = std::nullopt) {
    LobbyCreateOptions options;
    options.BucketId = Bucket;
    options.MaxMembers = members;
    options.Password = std::move(password);
    // Q is "false" for a table with a password and "true" for an open one, which is how the quick
    // match filter passes over locked tables. Moving from an optional leaves it engaged, so
    // password can still be tested here after the move above.
    options.Attributes = {{"Q", password ? "false" : "true"}, {"S", "3"}, {"O", "true"}, {"M", "0"}};
    return options;
}

// Same S, O and M values as Table writes. Q is left out, since a room with a number carries
// "false" there.
const std::map<std::string, std::string> RoomFilters = {{"S", "3"}, {"O", "true"}, {"M", "0"}};

TEST(LobbyPasswordTest, TheRoomNumberIsHashedWithTheSharedSalt) {
    EXPECT_EQ(LobbyManager::PasswordSalt(), "tavern.hush:");
    EXPECT_EQ(LobbyManager::HashPassword("12345"),
              "5C6B1F7815CF82C1F09C3938FA05FC6425405C4FD266E7BC02B94FE99F3898D3");
    LobbyManager::SetPasswordSalt("other-salt:");
    EXPECT_EQ(LobbyManager::HashPassword("12345"),
              "61F3B892E2260BB3CCAD7A7E2872CF96E2F78713D9807A8FBBAFC152D59A267D");
    // The salt is set by a static call and outlasts this test, so it's put back for whatever
    // hashes next. The checks above are EXPECTs, which carry on after a mismatch, so this line is
    // still reached.
    LobbyManager::SetPasswordSalt("tavern.hush:");
}

TEST_F(NetTest, AGuestFindsTheHostByRoomNumberAndAWrongNumberFindsNothing) {
    Peer host = LoggedInPeer("Host");
    Peer guest = LoggedInPeer("Guest");
    Peer stranger = LoggedInPeer("Stranger");
    // Declared before the subscription that writes to it, so the handler is gone before the vector
    // is destroyed.
    std::vector<std::string> joined;
    auto watch = host.lobbies->OnMemberJoined().Scoped(
        [&](const LobbyMember& member) { joined.push_back(member.Puid.value_or("")); });
    int updates = 0;
    auto watchUpdates = host.lobbies->OnLobbyUpdated().Scoped([&](const LobbyInfoPtr&) { ++updates; });

    LobbyInfoPtr created = Await(host.lobbies->CreateLobbyAsync(Table(4, "12345")));
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->IsOwner);
    EXPECT_EQ(created->OwnerPuid, host.UserId());
    EXPECT_EQ(created->MaxMembers, 4u);
    // The password travels in its own option and doesn't show up among the attributes.
    EXPECT_FALSE(created->Attributes.contains("PASSWORD"));
    EXPECT_EQ(created->Attributes.at("O"), "true");
    EXPECT_EQ(host.lobbies->CurrentLobby().Value(), created);

    std::string message;
    // Bucket and filters are the ones the guest uses below, so the number alone makes this search
    // come up empty.
    EXPECT_EQ(CodeOf(Failure(stranger.lobbies->JoinByPasswordAsync("54321", Bucket, RoomFilters)), &message),
              NetworkErrorCode::NoLobbyFound);
    EXPECT_EQ(message, "No joinable lobby found.");
    EXPECT_FALSE(stranger.lobbies->CurrentLobby().Value());

    LobbyInfoPtr found = Await(guest.lobbies->JoinByPasswordAsync("12345", Bucket, RoomFilters));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->LobbyId, created->LobbyId);
    EXPECT_FALSE(found->IsOwner);
    EXPECT_EQ(found->OwnerPuid, host.UserId());
    EXPECT_EQ(found->MemberCount, 2u);
    ASSERT_EQ(found->Members.size(), 2u);
    EXPECT_TRUE(found->Members[0].IsOwner);
    EXPECT_EQ(found->Members[1].Puid, guest.UserId());

    // The host hears of the guest and its copy of the lobby follows.
    ASSERT_TRUE(RunUntil([&] { return host.lobbies->CurrentLobby().Value()->MemberCount == 2; }));
    // The handler was in place before the lobby was created, so this exact match also shows that
    // the host's own entry isn't announced as a join.
    EXPECT_EQ(joined, std::vector<std::string>{guest.UserId()});
    EXPECT_GE(updates, 1);
    EXPECT_FALSE(created->Details) << "a replaced record gives its details back";

    // An attribute the host writes reaches the guest's copy.
    Await(host.lobbies->SetLobbyAttributeAsync("O", "false"));
    // The writer's own copy is up to date once the call completes; the guest's copy has to be
    // waited for.
    EXPECT_EQ(host.lobbies->CurrentLobby().Value()->Attributes.at("O"), "false");
    ASSERT_TRUE(
        RunUntil([&] { return guest.lobbies->CurrentLobby().Value()->Attributes.at("O") == "false"; }));
}

// Both tables seat 3. Lonely's holds 1 and Busy's holds 2 once Seated has joined, so Quick goes to
// Busy's and fills it to 3 of 3. The last peer's random join then has to land at Lonely's.
TEST_F(NetTest, QuickMatchJoinsTheFullestTableWithRoomAndAFullTableRefusesTheNextPlayer) {
    Peer lonely = LoggedInPeer("Lonely"), busy = LoggedInPeer("Busy"), seated = LoggedInPeer("Seated");
    Peer quick = LoggedInPeer("Quick");
    LobbyInfoPtr a = Await(lonely.lobbies->CreateLobbyAsync(Table(3)));
    LobbyInfoPtr b = Await(busy.lobbies->CreateLobbyAsync(Table(3)));
    LobbySearchOptions search;
    search.BucketId = Bucket;
    search.AttributeFilters = {{"Q", "true"}, {"S", "3"}, {"O", "true"}, {"M", "0"}};
    auto toB = Await(seated.lobbies->SearchLobbiesAsync(search));
    // Both tables match the filters, so the wanted one is picked by its id and not by its position
    // in the results.
    LobbyInfoPtr target;
    for (auto& lobby : toB)
        if (lobby->LobbyId == b->LobbyId) target = lobby;
    ASSERT_TRUE(target);
    Await(seated.lobbies->JoinLobbyAsync(target));
    // The search result is spent once anything was joined.
    EXPECT_EQ(CodeOf(Failure(seated.lobbies->JoinLobbyAsync(target))), NetworkErrorCode::LobbyJoinFailed);

    LobbyInfoPtr joined = Await(quick.lobbies->JoinRandomLobbyAsync(search));
    EXPECT_EQ(joined->LobbyId, b->LobbyId);
    EXPECT_EQ(joined->MemberCount, 3u);

    // A fifth player finds no room at the full table, and a stale result of it is refused by the service.
    Peer fifth = LoggedInPeer("Fifth");
    // A search still lists a table with no seats left, so code that joins a result it picked
    // itself must expect a refusal. JoinRandomLobbyAsync, given the same options below, passes
    // over the full one.
    auto seen = Await(fifth.lobbies->SearchLobbiesAsync(search));
    LobbyInfoPtr full;
    for (auto& lobby : seen)
        if (lobby->LobbyId == b->LobbyId) full = lobby;
    ASSERT_TRUE(full);
    EXPECT_EQ(full->MemberCount, full->MaxMembers);
    std::exception_ptr refused = Failure(fifth.lobbies->JoinLobbyAsync(full));
    std::string message;
    EXPECT_EQ(CodeOf(refused, &message), NetworkErrorCode::LobbyJoinFailed);
    EXPECT_EQ(message, "JoinLobby failed: LobbyTooManyPlayers");
    LobbyInfoPtr other = Await(fifth.lobbies->JoinRandomLobbyAsync(search));
    EXPECT_EQ(other->LobbyId, a->LobbyId);
}

TEST_F(NetTest, TheReservedKeyAndOperationsWithoutALobbyFailWithTheirCodes) {
    Peer peer = LoggedInPeer("Alone");
    struct Case {
        const char* name;
        // Holds the operation unstarted until the loop reaches its row, so a failure falls under
        // that row's trace.
        std::function<engine::Task<>()> run;
        NetworkErrorCode code;
        std::string message;
    };
    // Brings the creation to the Task<> type the table needs by awaiting it and dropping its
    // result. The inner coroutine takes the task as a parameter because the closure is a
    // temporary: parameters are kept in the coroutine's frame, while captures would be gone when
    // it resumes.
    auto create = [&] {
        LobbyCreateOptions options = Table(2);
        options.Attributes["PASSWORD"] = "x";
        return [](engine::Task<LobbyInfoPtr> t) -> engine::Task<> {
            co_await t;
        }(peer.lobbies->CreateLobbyAsync(options));
    };
    // The key is checked before membership. This peer is in no lobby, yet writing PASSWORD fails
    // with LobbyAttributeUpdateFailed, and NotInLobby comes back for an ordinary key such as O.
    const std::vector<Case> cases = {
        {"create with the key", create, NetworkErrorCode::LobbyCreateFailed,
         "'PASSWORD' is a reserved attribute key. Use LobbyCreateOptions.Password instead."},
        {"write the key", [&] { return peer.lobbies->SetLobbyAttributeAsync("PASSWORD", "x"); },
         NetworkErrorCode::LobbyAttributeUpdateFailed, "'PASSWORD' is a reserved attribute key."},
        {"write another key", [&] { return peer.lobbies->SetLobbyAttributeAsync("O", "x"); },
         NetworkErrorCode::NotInLobby, "Not currently in a lobby."},
        {"leave", [&] { return peer.lobbies->LeaveLobbyAsync(); }, NetworkErrorCode::NotInLobby,
         "Not currently in a lobby."},
        {"kick", [&] { return peer.lobbies->KickMemberAsync("someone"); }, NetworkErrorCode::NotInLobby,
         "Not currently in a lobby."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_EQ(CodeOf(Failure(c.run()), &message), c.code);
        EXPECT_EQ(message, c.message);
    }
    // Nothing was made by the refused creation.
    LobbySearchOptions all;
    // With no attribute filters set, a lobby left behind in this bucket would be found whatever
    // its attributes.
    all.BucketId = Bucket;
    EXPECT_TRUE(Await(peer.lobbies->SearchLobbiesAsync(all)).empty());
}

TEST_F(NetTest, KickedAndClosedLobbiesEndForTheirMembers) {
    Peer host = LoggedInPeer("Owner"), guest = LoggedInPeer("Member"), other = LoggedInPeer("Other");
    Await(host.lobbies->CreateLobbyAsync(Table(4, "11111")));
    Await(guest.lobbies->JoinByPasswordAsync("11111", Bucket, RoomFilters));
    Await(other.lobbies->JoinByPasswordAsync("11111", Bucket, RoomFilters));
    // Counted from after the joins, so what is heard below comes from the kick and the closing.
    int guestKicked = 0, otherKicked = 0;
    std::vector<std::string> left;
    auto a = guest.lobbies->OnKicked().Scoped([&] { ++guestKicked; });
    auto b = other.lobbies->OnKicked().Scoped([&] { ++otherKicked; });
    auto c = other.lobbies->OnMemberLeft().Scoped([&](const LobbyMember& m) { left.push_back(*m.Puid); });

    Await(host.lobbies->KickMemberAsync(guest.UserId()));
    ASSERT_TRUE(RunUntil([&] { return guestKicked == 1; }));
    EXPECT_FALSE(guest.lobbies->CurrentLobby().Value());
    // The remaining member hears of the departure on its own connection, so it gets its own wait
    // even though the kicked guest already knows.
    ASSERT_TRUE(RunUntil([&] { return !left.empty(); }));
    EXPECT_EQ(left[0], guest.UserId());
    // For the one who stays, a kick is a member leaving and not a kick of its own.
    EXPECT_EQ(otherKicked, 0);

    // The owner leaves: the lobby closes for everyone in it.
    Await(host.lobbies->LeaveLobbyAsync());
    EXPECT_FALSE(host.lobbies->CurrentLobby().Value());
    // A closed lobby reaches its members through the same event as a kick, so this count goes from
    // 0 to 1 although nobody kicked this peer.
    ASSERT_TRUE(RunUntil([&] { return otherKicked == 1; }));
    EXPECT_FALSE(other.lobbies->CurrentLobby().Value());
}

TEST_F(NetTest, OperationsRunOneAtATimeAndACancelledCreationLeavesItsLobby) {
    Peer host = LoggedInPeer("Gate");
    std::vector<std::string> order;
    // Attaches the name before the tasks are run on, so the order of completion is caught from the
    // start.
    auto record = [&](engine::Task<LobbyInfoPtr> task, std::string name) {
        task.OnDone([&order, name] { order.push_back(name); });
        return task;
    };
    auto first = record(host.lobbies->CreateLobbyAsync(Table(2)), "create");
    LobbySearchOptions all;
    all.BucketId = Bucket;
    auto search = host.lobbies->SearchLobbiesAsync(all);
    search.OnDone([&] { order.push_back("search"); });
    // Issued while the creation is still under way, the search has to queue behind it.
    EXPECT_FALSE(search.IsDone());
    ASSERT_TRUE(RunUntil([&] { return search.IsDone(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"create", "search"}));
    // Finding one lobby proves the search ran after the creation had taken effect, and didn't
    // merely report later.
    EXPECT_EQ(search.Result().size(), 1u);

    engine::CancellationSource cancel;
    LobbyInfoPtr before = host.lobbies->CurrentLobby().Value();
    auto cancelled = host.lobbies->CreateLobbyAsync(Table(2), cancel.Token());
    // Cancelled straight after the call, before the test waits on anything.
    cancel.Cancel();
    EXPECT_THROW(std::rethrow_exception(Failure(cancelled)), engine::OperationCancelled);
    // The cancelled creation must not replace the lobby the host already had.
    EXPECT_EQ(host.lobbies->CurrentLobby().Value(), before);
    // Only the first lobby is left once the service has heard the leave.
    Peer looker = LoggedInPeer("Looker");
    EXPECT_TRUE(RunUntil([&] { return Await(looker.lobbies->SearchLobbiesAsync(all)).size() == 1; }));
}

}  // namespace
}  // namespace qz::network::testing
