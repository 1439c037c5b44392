/*
 * Takes NetworkManager's login through its outcomes: new and returning devices, unusable
 * credentials, an absent service, a cancelled call and a connection lost afterwards.
 * InitializeAsync gets its credentials from the provider it is given and answers true or false. A
 * failure is also published through OnError, whereas a cancellation is thrown to the caller and
 * not published. A Recorder has to be made before the login starts, or it would miss what the
 * attempt publishes.
 */
#include <gtest/gtest.h>

#include "tests/net/NetFixture.h"

namespace qz::network::testing {
namespace {

using engine::Task;

// A provider whose credentials come from a script, to show how the login treats each answer.
class ScriptedProvider : public IAuthProvider {
public:
    // Must be set before the login asks for it, as calling an empty std::function throws.
    std::function<std::optional<AuthCredentials>()> credentials;
    Task<std::optional<AuthCredentials>> GetCredentialsAsync(engine::CancellationToken) override {
        // The script runs inside the call itself, so one that throws does so directly from
        // GetCredentialsAsync and not through a returned task.
        return engine::FromResult(credentials());
    }
};

// The handlers capture this, so a Recorder has to stay where it was built. The subscriptions are
// declared after the error list and the counter, and so end before them.
struct Recorder {
    std::vector<NetworkException> errors;
    int loggedIn = 0;
    engine::Subscription a, b;
    explicit Recorder(NetworkManager& network)
        : a(network.OnError().Scoped([this](const NetworkException& e) { errors.push_back(e); })),
          b(network.OnLoggedIn().Scoped([this] { ++loggedIn; })) {}
};

TEST_F(NetTest, AFirstLoginRegistersTheDeviceAndTheUserThenLaterLoginsFindThem) {
    Peer first = MakePeer("First", "device-never-seen-0001");
    Recorder seen(*first.network);
    EXPECT_TRUE(Await(first.network->InitializeAsync({"First", false, "Korvamel:v3"},
                                                     std::make_shared<AuthProvider_DeviceId>("First"))));
    EXPECT_EQ(first.network->State().Value(), NetworkState::LoggedIn);
    EXPECT_TRUE(first.network->IsLoggedIn());
    ASSERT_TRUE(first.network->ProductUserId());
    EXPECT_EQ(first.network->ProductUserId()->size(), 16u);
    EXPECT_EQ(seen.loggedIn, 1);
    EXPECT_TRUE(seen.errors.empty());

    // Another copy on the same device is the same player, and takes the link over; a second device is
    // another player.
    const auto id = first.network->ProductUserId();
    // Same device id under another display name: the player is identified by the device, not by
    // the name.
    Peer again = MakePeer("Again", "device-never-seen-0001");
    EXPECT_TRUE(Await(again.network->InitializeAsync({"Again", false, "Korvamel:v3"},
                                                     std::make_shared<AuthProvider_DeviceId>("Again"))));
    EXPECT_EQ(again.network->ProductUserId(), id);
    // The earlier copy isn't told within the second login's own call, so its logout is waited for.
    EXPECT_TRUE(RunUntil([&] { return !first.network->IsLoggedIn(); }));
    Peer other = MakePeer("Other", "device-never-seen-0002");
    EXPECT_TRUE(Await(other.network->InitializeAsync({"Other", false, "Korvamel:v3"},
                                                     std::make_shared<AuthProvider_DeviceId>("Other"))));
    EXPECT_NE(other.network->ProductUserId(), id);
}

TEST_F(NetTest, EachLoginFailureIsPublishedOnceAndAnswersFalse) {
    struct Case {
        const char* name;
        std::function<std::optional<AuthCredentials>()> credentials;
        NetworkErrorCode code;
        std::string message;
    };
    // A missing credential gets a fixed message. A plain exception keeps its text but is filed
    // under AuthCredentialsUnavailable, while a NetworkException passes through with its own code
    // and words. In the last row the provider succeeds and the failure comes from the login after
    // it.
    const std::vector<Case> cases = {
        {"no credentials", [] { return std::nullopt; }, NetworkErrorCode::AuthCredentialsUnavailable,
         "認証情報を取得できませんでした。"},
        {"provider fails",
         []() -> std::optional<AuthCredentials> { throw std::runtime_error("no token today"); },
         NetworkErrorCode::AuthCredentialsUnavailable, "no token today"},
        {"provider's own failure",
         []() -> std::optional<AuthCredentials> {
             throw NetworkException(NetworkErrorCode::SteamTicketFailed, "its own words");
         },
         NetworkErrorCode::SteamTicketFailed, "its own words"},
        {"unknown credential",
         [] { return AuthCredentials{ExternalCredentialType::NintendoNsaIdToken, "t", "n"}; },
         NetworkErrorCode::ConnectLoginFailed, "EOS Connect Login failed: InvalidParameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer = MakePeer(c.name, "device-cases");
        // A new peer and Recorder for every row, so the count of one error can't include an
        // earlier row's.
        Recorder seen(*peer.network);
        auto provider = std::make_shared<ScriptedProvider>();
        provider->credentials = c.credentials;
        EXPECT_FALSE(Await(peer.network->InitializeAsync({}, provider)));
        EXPECT_EQ(peer.network->State().Value(), NetworkState::Error);
        ASSERT_EQ(seen.errors.size(), 1u);
        EXPECT_EQ(seen.errors[0].Code(), c.code);
        EXPECT_EQ(std::string(seen.errors[0].what()), c.message);
        EXPECT_EQ(seen.loggedIn, 0);
        EXPECT_FALSE(peer.network->ProductUserId());
    }
}

TEST_F(NetTest, WithoutAServiceTheLoginFailsAtOnceAndTheGameGoesOn) {
    // No platform at all: nothing says where the service is.
    engine::Object& bare = engine::Object::Create("Bare");
    // The object has no OnlinePlatformManager beside the network component, which is what makes
    // the platform unavailable.
    auto& network = bare.AddComponent<NetworkManager>();
    Recorder seen(network);
    EXPECT_FALSE(Await(network.InitializeAsync({}, std::make_shared<AuthProvider_DeviceId>("x"))));
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0].Code(), NetworkErrorCode::EosInitializeFailed);
    EXPECT_STREQ(seen.errors[0].what(), "EOS platform interface is unavailable after initialization.");

    // A service that is down: the request fails and no recovery is tried for it.
    const uint16_t port = service->Port();
    service.reset();
    engine::Object& o = engine::Object::Create("Down");
    auto& platform = o.AddComponent<OnlinePlatformManager>();
    services::BackendClient::Options options;
    options.port = port;
    options.timeoutMs = 2000;
    platform.Start({options, [] { return std::string("device-down"); }});
    auto& down = o.AddComponent<NetworkManager>();
    Recorder downSeen(down);
    EXPECT_FALSE(Await(down.InitializeAsync({}, std::make_shared<AuthProvider_DeviceId>("x")), 10));
    ASSERT_EQ(downSeen.errors.size(), 1u);
    EXPECT_EQ(downSeen.errors[0].Code(), NetworkErrorCode::ConnectLoginFailed);
    // The error code matches that of rejected credentials; this result is what tells an
    // unreachable service from a refusal.
    EXPECT_EQ(downSeen.errors[0].EosResult(), OnlineResult::NoConnection);
}

TEST_F(NetTest, ACancelledLoginThrowsTheCancellationAndPublishesNothing) {
    Peer peer = MakePeer("Cancelled", "device-cancelled");
    Recorder seen(*peer.network);
    engine::CancellationSource cancel;
    auto login =
        peer.network->InitializeAsync({}, std::make_shared<AuthProvider_DeviceId>("x"), cancel.Token());
    cancel.Cancel();
    auto error = Failure(login);
    EXPECT_THROW(std::rethrow_exception(error), engine::OperationCancelled);
    // A cancelled login leaves the state where it was and doesn't move it to Error, so
    // Initializing here doesn't mean that a login is still running.
    EXPECT_EQ(peer.network->State().Value(), NetworkState::Initializing);
    EXPECT_TRUE(seen.errors.empty());
}

TEST_F(NetTest, LosingTheServiceEndsTheLoginAndALaterLoginComesBack) {
    Peer peer = LoggedInPeer("Restart");
    const std::string id = peer.UserId();
    const uint16_t port = service->Port();
    service.reset();
    // The logout comes from noticing the lost connection, not from a call by the game, so it gets
    // a longer limit.
    ASSERT_TRUE(RunUntil([&] { return !peer.network->IsLoggedIn(); }, 20));
    EXPECT_FALSE(peer.network->ProductUserId());
    server::testing::TestServiceOptions options;
    options.port = port;
    // Starts again on the old port, where the peer's platform still looks, and on the old data
    // folder, which lets the same device come back as the same user.
    service = std::make_unique<server::testing::TestService>(folder.Path() / "data", clock, options);
    EXPECT_TRUE(Await(peer.network->InitializeAsync({}, std::make_shared<AuthProvider_DeviceId>("x"))));
    EXPECT_EQ(peer.UserId(), id);
}

TEST(NetworkExceptionTest, CarriesTheServiceResultByNameOrNumber) {
    NetworkException plain(NetworkErrorCode::NotInLobby, "Not currently in a lobby.");
    EXPECT_FALSE(plain.EosResultCode());
    EXPECT_FALSE(plain.EosResult());
    NetworkException success(NetworkErrorCode::LobbyCreateFailed, "x", OnlineResult::Success);
    // Success has the value 0 but still counts as a result, so callers must test whether a code is
    // present and not whether it is nonzero.
    EXPECT_EQ(success.EosResultCode(), 0);
    EXPECT_EQ(success.EosResult(), OnlineResult::Success);
    EXPECT_EQ(WithResult("CreateLobby failed: {0}", OnlineResult::LobbyLobbyAlreadyExists),
              "CreateLobby failed: LobbyLobbyAlreadyExists");
    // 12345 has no name among the results, so the number itself fills the placeholder.
    EXPECT_EQ(WithResult("CreateLobby failed: {0}", OnlineResult(12345)), "CreateLobby failed: 12345");
}

}  // namespace
}  // namespace qz::network::testing
