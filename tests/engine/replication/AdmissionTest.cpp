/*
 * Puts a server and several clients in one process on an in-memory network and checks what a
 * client may send and receive before its password has been accepted. Every peer gets the same
 * component, which plays both halves: on the server it judges an incoming token, answers with a
 * verdict and then raises the result; on a client it sends a token once the connection has started
 * and writes the verdict and the close into a journal. Each test installs the component before it
 * starts any connection, and time passes only while frames are run.
 */
#include "NetworkFixture.h"

namespace qz::engine::net::testing {
namespace {

struct Token {
    std::optional<std::string> password;
};
void NetWrite(Writer& w, const Token& t) {
    w.Write(t.password);
}
// The type_identity parameter carries no data. It selects the overload, because functions cannot
// be overloaded on their return type alone.
Token NetRead(Reader& r, std::type_identity<Token>) {
    return {r.Read<std::optional<std::string>>()};
}

struct Verdict {
    bool passed;
};
void NetWrite(Writer& w, const Verdict& v) {
    w.Write(v.passed);
}
Verdict NetRead(Reader& r, std::type_identity<Verdict>) {
    return {r.Read<bool>()};
}

struct Chat {
    std::string text;
};
void NetWrite(Writer& w, const Chat& c) {
    w.Write(c.text);
}
Chat NetRead(Reader& r, std::type_identity<Chat>) {
    return {r.Read<std::string>()};
}

// Admits a client whose token carries the password "ok"; answers before it decides.
class PasswordCheck : public Authenticator {
public:
    // What this peer presents as a client. The server half compares with the literal "ok", so
    // changing this field on the server's component does not change who is admitted.
    std::optional<std::string> password = "ok";
    bool silent = false;
    std::vector<std::string> journal;

    void InitializeOnce(NetworkManager& m) override {
        Authenticator::InitializeOnce(m);
        // The trailing false lets the broadcast through for a connection that is not yet admitted.
        // Token and Verdict both need it, since admission depends on them.
        subscriptions.push_back(m.Server().RegisterBroadcast<Token>(
            [this](const ConnectionPtr& from, const Token& token, Channel) {
                const bool passed = token.password == "ok";
                // Has to go out before the result is raised: a refusal closes the connection, and
                // the verdict must be on its way by then.
                manager->Server().Broadcast(from, Verdict{passed}, false);
                authenticationResult.Raise(from, passed);
            },
            false));
        subscriptions.push_back(m.Client().RegisterBroadcast<Verdict>(
            [this](const Verdict& v, Channel) { journal.push_back(v.passed ? "passed" : "refused"); }));
        // `silent` and `password` are read when the state changes, not when the handler is
        // registered, so a test can still set them after Check returns, as long as the client has
        // not started.
        m.Client().connectionState.Subscribe(this, [this](LocalConnectionState state) {
            if (state == LocalConnectionState::Started && !silent)
                manager->Client().Broadcast(Token{password}, Channel::Reliable, false);
            if (state == LocalConnectionState::Stopped) journal.push_back("closed");
        });
    }

private:
    std::vector<Subscription> subscriptions;
};

class AdmissionTest : public NetworkTest {
protected:
    PasswordCheck& Check(Peer& peer) {
        auto& check = peer.object->AddComponent<PasswordCheck>();
        peer->SetAuthenticator(check);
        return check;
    }
};

TEST_F(AdmissionTest, ARefusalArrivesBeforeTheConnectionCloses) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), good = MakePeer(network, "Good"),
         bad = MakePeer(network, "Bad");
    Check(server);
    Check(good);
    PasswordCheck& refused = Check(bad);
    refused.password = "guess";
    // The refused peer is left out here, because Connect waits for every listed client to be
    // authenticated.
    Connect(server, {&good});
    Spawn(server);

    ASSERT_TRUE(bad->Client().StartConnection());
    ASSERT_TRUE(RunUntil([&] { return !bad->Client().Started(); }));
    EXPECT_EQ(refused.journal, (std::vector<std::string>{"refused", "closed"}));
    EXPECT_TRUE(bad->Client().Objects().empty());
    EXPECT_EQ(server->Server().Clients().size(), 1u);
    EXPECT_EQ(good->Client().Objects().size(), 1u);
}

TEST_F(AdmissionTest, APeerThatPresentsNothingIsDroppedAfterThirtySeconds) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), quiet = MakePeer(network, "Quiet");
    Check(server);
    Check(quiet).silent = true;
    ASSERT_TRUE(server->Server().StartConnection());
    ASSERT_TRUE(quiet->Client().StartConnection());
    // 29 s are 1740 frames, still within the limit, so the server lists the client although it was
    // never admitted. Two more seconds bring the total to 31 s, past it.
    Run(29);
    EXPECT_EQ(server->Server().Clients().size(), 1u);
    Run(2);
    EXPECT_TRUE(server->Server().Clients().empty());
    EXPECT_TRUE(Warned("presented nothing"));
    // The connection it had stays readable.
    ASSERT_TRUE(quiet->Client().Connection());
    EXPECT_FALSE(quiet->Client().Connection()->IsActive());
}

TEST_F(AdmissionTest, BroadcastsThatNeedAdmissionNeitherGoNorCountBeforeIt) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), member = MakePeer(network, "Member"),
         stranger = MakePeer(network, "Stranger");
    Check(server);
    Check(member);
    Check(stranger).silent = true;
    std::vector<std::string> heard, told;
    auto onServer = server->Server().RegisterBroadcast<Chat>(
        [&](const ConnectionPtr&, const Chat& c, Channel) { heard.push_back(c.text); });
    auto onMember =
        member->Client().RegisterBroadcast<Chat>([&](const Chat& c, Channel) { told.push_back(c.text); });
    auto onStranger = stranger->Client().RegisterBroadcast<Chat>(
        [&](const Chat& c, Channel) { told.push_back("stranger " + c.text); });
    // Only the member is listed: the silent stranger would never satisfy Connect's wait.
    Connect(server, {&member});
    ASSERT_TRUE(stranger->Client().StartConnection());
    Run(0.2);

    stranger->Client().Broadcast(Chat{"not admitted"});  // refused here
    EXPECT_TRUE(Warned("not sent"));
    server->Server().Broadcast(Chat{"hello"});
    member->Client().Broadcast(Chat{"hi"});
    Run(0.2);
    EXPECT_EQ(heard, std::vector<std::string>{"hi"});
    // Both clients write to `told`, so a single entry also proves that the stranger did not get
    // the broadcast.
    EXPECT_EQ(told, std::vector<std::string>{"hello"});

    // Forced past the client's own check, the server drops such a peer.
    const int strangerId = stranger.Id();
    Writer message;
    message.WriteByte(3);  // a broadcast
    // The key is derived from the type, so it matches the handler registered for Chat above. The
    // message fails on admission, not on an unknown key.
    message.WriteUInt32Fixed(BroadcastKey(typeid(Chat)));
    message.Write(Chat{"sneaky"});
    Writer segment;
    // Wraps the message as one whole segment: kind 1, the packed length, then exactly that many
    // bytes.
    segment.WriteByte(1);
    segment.WritePacked(message.Length());
    segment.WriteRaw(message.Data());
    network.InjectToServer(strangerId, Channel::Reliable, segment.Take());
    Run(0.2);
    EXPECT_EQ(heard, std::vector<std::string>{"hi"});
    EXPECT_EQ(server->Server().FindClient(strangerId), nullptr);
    EXPECT_NE(server->Server().FindClient(member.Id()), nullptr);

    onServer.Dispose();
    // The member is still admitted, so only the disposed subscription keeps "again" out of
    // `heard`.
    member->Client().Broadcast(Chat{"again"});
    Run(0.2);
    EXPECT_EQ(heard, std::vector<std::string>{"hi"});
}

}  // namespace
}  // namespace qz::engine::net::testing
