/*
 * Drives one session through the states None, Starting, Host or Client, Stopping and back to None.
 * Initialize must bind an engine network manager first; a start then fills the authenticator, runs
 * an attempt coroutine and passes its outcome through SettleStartAsync, which undoes whatever a
 * failed attempt left running. `state` is the shared guard: starts require None, the clean-up
 * helpers act only in the state they belong to, and the disconnect handlers react only while a
 * session is running. Waits subscribe to an event before triggering the work, then complete a
 * shared result that a linked caller-or-timeout token can cut short.
 */
#include "net/SessionManager.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "net/AsyncWait.h"
#include "net/Kolvaris.h"
#include "net/LobbyManager.h"
#include "net/NetworkManager.h"
#include "net/QZLibAuthenticator.h"

namespace qz::network {

using engine::CancellationToken;
using engine::OperationCancelled;
using engine::Task;
using engine::net::ConnectionPtr;
using engine::net::LocalConnectionState;
namespace Log = engine::Log;

namespace {

// Used only to fill the placeholders in error messages.
constexpr const char* FrameworkName = "engine.net";

// Builds 32 hex digits, each from the low 4 bits of a fresh random_device draw, so 128 bits in
// total. A draw ending in binary 1010, for example, adds the digit 'a'.
std::string NewProof() {
    std::random_device device;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string proof;
    for (int i = 0; i < 32; ++i) proof += Hex[device() & 15];
    return proof;
}

// Returns the exception rather than throwing it, so the call sites read `throw NotInitialized()`
// and the compiler sees that control ends there.
NetworkException NotInitialized() {
    return NetworkException(NetworkErrorCode::Unknown, fmt::format("SessionManager is not initialized. Call "
                                                                   "Initialize({}.NetworkManager) first.",
                                                                   FrameworkName));
}

}  // namespace

const char* ToString(SessionState state) {
    switch (state) {
        case SessionState::None: return "None";
        case SessionState::Starting: return "Starting";
        case SessionState::Host: return "Host";
        case SessionState::Client: return "Client";
        case SessionState::Stopping: return "Stopping";
    }
    // Reached only by a number cast to SessionState that matches no enumerator, since each named
    // case returns above.
    return "Unknown";
}

// Links the caller's token with a timer on the real clock, so paused or slowed game time does not
// stretch the limit. Either source cancels the same token, and the resulting OperationCancelled
// does not say which one fired. That is why the handlers below test the caller's own `ct`: if it
// is not cancelled, the time ran out.
SessionManager::RealtimeTimeoutCancellation::RealtimeTimeoutCancellation(CancellationToken external,
                                                                         float timeoutSeconds)
    : source(engine::CancellationSource::Linked(
          {external, engine::CancelAfter(timeoutSeconds, engine::Clock::Real)})) {}

// ---- Binding ----

void SessionManager::ValidateOptions(const std::optional<SessionOptions>& options) {
    if (!options) return;
    // Both bounds are allowed: 1 and 240 pass, 0 and 241 throw. A missing rate is valid and leaves
    // the manager's rate alone.
    if (options->TickRate && (*options->TickRate < MinTickRate || *options->TickRate > MaxTickRate))
        throw std::out_of_range(
            fmt::format("options: SessionOptions.TickRate must be between {} and {} (was {}).", MinTickRate,
                        MaxTickRate, *options->TickRate));
    // NaN compares false with everything, so the upper bound alone would let it through; isfinite
    // catches it. There is deliberately no lower bound here, as zero or a negative value means no
    // lag compensation: 10 passes, 10.5 throws, -1 passes and switches it off.
    const float history = options->LagCompensationHistorySeconds;
    if (!std::isfinite(history) || history > MaxLagCompensationHistorySeconds)
        throw std::out_of_range(fmt::format(
            "options: SessionOptions.LagCompensationHistorySeconds must be finite and <= {} (was {}).",
            MaxLagCompensationHistorySeconds, history));
}

void SessionManager::Initialize(engine::net::NetworkManager* networkManager,
                                std::optional<SessionOptions> options) {
    // The argument checks come before any member changes, so a null manager or a bad option leaves
    // the previous binding as it was.
    if (!networkManager) throw std::invalid_argument("networkManager");
    ValidateOptions(options);
    // Ends the watches on an earlier manager before the binding is replaced, so its state changes
    // no longer reach this session.
    clientDetection = {};
    serverDetection = {};
    auto* found = networkManager->GetComponent<QZLibAuthenticator>();
    if (!found)
        throw NetworkException(
            NetworkErrorCode::Unknown,
            fmt::format("{} NetworkManager must contain QZLibAuthenticator.", FrameworkName));
    framework = engine::Ref<engine::net::NetworkManager>(networkManager);
    authenticator = engine::Ref<QZLibAuthenticator>(found);
    // The component found on the manager must also be the one it uses, because every start writes
    // its expectations into `authenticator`.
    if (networkManager->GetAuthenticator() != found) networkManager->SetAuthenticator(*found);
    found->AcceptingRemoteConnections = true;
    // The new rate is applied in every physics mode; modes other than Engine just get a warning as
    // well. TickRate() reads the rate back from the manager, so later connection tokens carry this
    // value.
    if (options && options->TickRate) {
        auto mode = networkManager->Time().GetPhysicsMode();
        if (mode != engine::net::PhysicsMode::Engine)
            Log::Warning(
                "[SessionManager] TickRate override with PhysicsMode.{}: the engine's fixed physics step "
                "will not "
                "follow the new tick rate; let the engine step physics itself.",
                mode == engine::net::PhysicsMode::TimeManager ? "TimeManager" : "Disabled");
        networkManager->Time().SetTickRate(*options->TickRate);
    }
    // Destroys the old history keeper before a new one is bound. Without options the history is 1
    // second; with 0 or less no manager is made and LagCompensation() returns null.
    lagCompensation.reset();
    const float history = options ? options->LagCompensationHistorySeconds : 1.0f;
    if (history > 0) {
        lagCompensation = std::make_unique<LagCompensationManager>();
        lagCompensation->Initialize(*networkManager, history);
    }
    // Passes each rejection on to this class's own event, so the start methods can return a plain
    // false while listeners still learn the reason. The lambda captures `this`, which is why
    // OnDestroyed drops the subscription.
    rejectedSubscription =
        found->OnRejected().Scoped([this](ConnectionRejectReason r) { onRejected.Raise(r); });
    // Both watches stay for as long as the binding does and fire on deliberate stops too; the
    // handlers tell the cases apart by `state`.
    clientDetection = networkManager->Client().connectionState.Scoped(
        [this](LocalConnectionState s) { OnClientConnectionStateForDisconnectDetection(s); });
    serverDetection = networkManager->Server().connectionState.Scoped(
        [this](LocalConnectionState s) { OnServerConnectionStateForDisconnectDetection(s); });
}

// Reports false before Initialize, whereas the setter throws in that case.
bool SessionManager::RemoteAdmissionOpen() const {
    return authenticator && authenticator->AcceptingRemoteConnections;
}

void SessionManager::SetRemoteAdmissionOpen(bool open) {
    if (!authenticator) throw NotInitialized();
    authenticator->AcceptingRemoteConnections = open;
}

// Anything but None refuses a start, including Starting and Stopping. Since both start methods set
// Starting before their first suspension, a second start issued during the first one fails here
// instead of overwriting the authenticator's fields.
void SessionManager::EnsureCanStart() const {
    if (!framework || !authenticator) throw NotInitialized();
    if (state.Value() != SessionState::None)
        throw NetworkException(
            NetworkErrorCode::Unknown,
            fmt::format("Session is already active ({}). Call StopAsync first.", ToString(state.Value())));
}

// ---- Starting ----

Task<bool> SessionManager::StartHostAsync(ConnectionToken token, int32_t maxClients, CancellationToken ct) {
    // The check precedes every change, so a refused start leaves the running session's tokens and
    // admission flag untouched.
    EnsureCanStart();
    auto timeout = CreateTimeoutTokenSource(ct, SessionStartTimeoutSeconds);
    state.Set(SessionState::Starting);
    localServerConnection = nullptr;
    // Overwrites whatever rate the caller put in the token with the one the manager really runs
    // at.
    token.TickRate = TickRate();
    authenticator->ExpectedToken = token;
    // One fresh value goes to two places: the token sent by the host's own client, and the proof
    // the authenticator expects. ExpectedToken is copied from `token`, which is not given this
    // value, so the two tokens differ in that field.
    const std::string proof = NewProof();
    ConnectionToken own = token;
    own.HostClientProof = proof;
    authenticator->ClientToken = own;
    authenticator->ExpectedHostClientProof = proof;
    // Receives the caller's number unchanged, while the transport below gets a positive limit:
    // maxClients 0 or -1 becomes 4095 there, and 8 stays 8.
    authenticator->ExpectedMaxClients = maxClients;
    authenticator->AcceptingRemoteConnections = false;  // closed until the game opens the table
    if (auto* transport = framework->GetTransport())
        transport->SetMaximumClients(maxClients > 0 ? maxClients : DefaultMaxClients);
    // The attempt runs on the linked token but SettleStartAsync gets the caller's `ct`, which it
    // needs to tell a timeout from a cancellation. `timeout` lives in this coroutine's frame, so
    // it outlasts the whole attempt.
    co_return co_await SettleStartAsync(HostAttemptAsync(timeout.Token()), true, ct);
}

// The order matters: the server must be up before the host's own client connects to it, and the
// client must be admitted before its server-side connection is looked up. A false return leaves
// what was started running; SettleStartAsync stops it.
Task<bool> SessionManager::HostAttemptAsync(CancellationToken ct) {
    if (!co_await StartServerConnectionAsync(ct)) co_return false;
    // The empty id leaves the transport's remote target alone, as the host connects to its own
    // server.
    auto [passed, reason] = co_await StartClientAndWaitAuthAsync({}, ct);
    if (!passed) co_return false;
    ConnectionPtr own = co_await WaitForLocalServerConnectionAsync(ct);
    localServerConnection = own;
    // These flags are set before the state changes, so an observer of Host that ends the session
    // at once already finds the end report armed and the role recorded.
    sessionEndNotified = false;
    sessionWasHost = true;
    state.Set(SessionState::Host);
    co_return true;
}

Task<bool> SessionManager::StartClientAsync(std::string hostPuid, ConnectionToken token,
                                            CancellationToken ct) {
    EnsureCanStart();
    auto timeout = CreateTimeoutTokenSource(ct, SessionStartTimeoutSeconds);
    state.Set(SessionState::Starting);
    localServerConnection = nullptr;
    // A client of a remote host carries no host proof, even if the caller's token still holds one
    // from an earlier host session, and the authenticator's expected proof is cleared along with
    // it.
    token.HostClientProof.reset();
    token.TickRate = TickRate();
    authenticator->ClientToken = token;
    authenticator->ExpectedHostClientProof.reset();
    co_return co_await SettleStartAsync(ClientAttemptAsync(std::move(hostPuid), timeout.Token()), false, ct);
}

Task<bool> SessionManager::ClientAttemptAsync(std::string hostPuid, CancellationToken ct) {
    // The reason is not used here; it reaches listeners through the rejection subscription made in
    // Initialize. Both a refusal and a dropped connection end in false.
    auto [passed, reason] = co_await StartClientAndWaitAuthAsync(hostPuid, ct);
    if (!passed) co_return false;
    sessionEndNotified = false;
    sessionWasHost = false;
    state.Set(SessionState::Client);
    co_return true;
}

// Turns an attempt into one of four outcomes: true, false for a refused or failed start, the
// caller's cancellation rethrown, or a SessionStartTimeout error. An attempt still waiting after
// 20 real seconds, with `ct` not cancelled, takes the last path.
Task<bool> SessionManager::SettleStartAsync(Task<bool> attempt, bool host, CancellationToken ct) {
    bool started = false, timedOut = false;
    try {
        started = co_await attempt;
    } catch (const OperationCancelled&) {
        UndoStart(host);
        if (ct.IsCancelled()) throw;
        timedOut = true;
    } catch (...) {
        UndoStart(host);
        throw;
    }
    // Runs after a success as well, where it does nothing because the state is already Host or
    // Client. After a false result the state is still Starting, so the transports are stopped
    // here.
    UndoStart(host);
    if (timedOut)
        throw NetworkException(NetworkErrorCode::SessionStartTimeout,
                               host ? "Timed out while starting the host session."
                                    : "Timed out while starting the client session.");
    co_return started;
}

void SessionManager::UndoStart(bool host) {
    // Acts only while the start still owns the state. If StopAsync took over in the meantime, the
    // state is Stopping or None, and the clean-up belongs to that call.
    if (state.Value() != SessionState::Starting) return;
    // The state is still Starting while the transports stop, so the disconnect handlers ignore
    // these events and no session end is reported for a session that did not begin.
    StopTransports();
    if (host) {
        localServerConnection = nullptr;
        if (authenticator) {
            authenticator->AcceptingRemoteConnections = false;
            authenticator->ExpectedHostClientProof.reset();
        }
    }
    state.Set(SessionState::None);
}

Task<bool> SessionManager::StartServerConnectionAsync(CancellationToken ct) {
    engine::CompletionSource<bool> done;
    // Subscribed before StartConnection, so a state change raised inside that call is not missed.
    // The captured copies of `done` share one result and the first one set wins: Started gives
    // true, a Stopped before it gives false.
    auto watch = framework->Server().connectionState.Scoped([done](LocalConnectionState s) mutable {
        if (s == LocalConnectionState::Started) done.TrySetResult(true);
        if (s == LocalConnectionState::Stopped) done.TrySetResult(false);
    });
    if (!framework->Server().StartConnection()) co_return false;
    co_return co_await AwaitWith(done.GetTask(), ct);
}

Task<std::pair<bool, ConnectionRejectReason>> SessionManager::StartClientAndWaitAuthAsync(
    std::string remoteHostPuid, CancellationToken ct) {
    using Verdict = std::pair<bool, ConnectionRejectReason>;
    engine::CompletionSource<Verdict> done;
    // Only a Kolvaris transport is told the host's id. With any other transport, or an empty id,
    // the connection goes wherever the transport is already set to go.
    if (auto* kolvaris = dynamic_cast<Kolvaris*>(framework->GetTransport());
        kolvaris && !remoteHostPuid.empty())
        kolvaris->SetRemoteProductUserId(remoteHostPuid);
    // Three events compete and the first decides. A rejection followed by the connection closing
    // keeps its reason, because the later Stopped finds the result already set; a plain drop gives
    // false with reason None.
    auto admitted = authenticator->OnClientAuthenticated().Scoped(
        [done]() mutable { done.TrySetResult(Verdict{true, ConnectionRejectReason::None}); });
    auto rejected = authenticator->OnRejected().Scoped(
        [done](ConnectionRejectReason reason) mutable { done.TrySetResult(Verdict{false, reason}); });
    auto stopped = framework->Client().connectionState.Scoped([done](LocalConnectionState s) mutable {
        if (s == LocalConnectionState::Stopped)
            done.TrySetResult(Verdict{false, ConnectionRejectReason::None});
    });
    if (!framework->Client().StartConnection()) co_return Verdict{false, ConnectionRejectReason::None};
    co_return co_await AwaitWith(done.GetTask(), ct);
}

// Checks once a frame, since the client can be admitted before the server lists its connection. It
// returns the server's object, found by client id, and not the client's own one. The token is the
// loop's only other way out.
Task<ConnectionPtr> SessionManager::WaitForLocalServerConnectionAsync(CancellationToken ct) {
    for (;;) {
        ct.ThrowIfCancelled();
        const ConnectionPtr& own = framework->Client().Connection();
        if (own && own->IsValid())
            if (ConnectionPtr seen = framework->Server().FindClient(own->ClientId())) co_return seen;
        co_await engine::NextFrame(ct);
    }
}

// ---- Stopping ----

void SessionManager::StopTransports() {
    if (!framework) return;
    framework->Client().StopConnection();
    framework->Server().StopConnection(true);
}

Task<> SessionManager::WaitForTransportsStoppedAsync(CancellationToken ct) {
    engine::CompletionSource<> client, server;
    auto clientWatch = framework->Client().connectionState.Scoped([client](LocalConnectionState s) mutable {
        if (s == LocalConnectionState::Stopped) client.TrySetResult();
    });
    auto serverWatch = framework->Server().connectionState.Scoped([server](LocalConnectionState s) mutable {
        if (s == LocalConnectionState::Stopped) server.TrySetResult();
    });
    // Reads the current states after subscribing, so a side that was already stopped completes at
    // once and one that stops in between is not missed. A client session, for example, has no
    // server running, and that half finishes here.
    if (framework->Client().State() == LocalConnectionState::Stopped) client.TrySetResult();
    if (framework->Server().State() == LocalConnectionState::Stopped) server.TrySetResult();
    // Awaiting one after the other loses nothing, as each result is kept once set. Both share a
    // single time limit.
    co_await AwaitWith(client.GetTask(), ct);
    co_await AwaitWith(server.GetTask(), ct);
}

Task<> SessionManager::StopAsync(CancellationToken ct) {
    if (!framework) {
        state.Set(SessionState::None);
        co_return;
    }
    // Must be read before the state is overwritten below: only a session that had reached Host or
    // Client gets an end report, not a start that was interrupted.
    const bool wasActive = state.Value() == SessionState::Host || state.Value() == SessionState::Client;
    auto timeout = CreateTimeoutTokenSource(ct, SessionStopTimeoutSeconds);
    // Set before the transports stop, so the disconnect handlers ignore the resulting Stopped
    // events and the end is reported as StoppedByLocal instead of Disconnected.
    state.Set(SessionState::Stopping);
    bool timedOut = false;
    try {
        Task<> stopped = WaitForTransportsStoppedAsync(timeout.Token());
        StopTransports();
        co_await stopped;
    } catch (const OperationCancelled&) {
        // Even a cancelled or timed-out stop finishes the bookkeeping: the state returns to None
        // and the end is reported before the error leaves, so a new start is not blocked.
        FinishStop(wasActive);
        if (ct.IsCancelled()) throw;
        timedOut = true;
    } catch (...) {
        FinishStop(wasActive);
        throw;
    }
    if (timedOut)
        throw NetworkException(NetworkErrorCode::SessionStopTimeout,
                               "Timed out while stopping the session transports.");
    FinishStop(wasActive);
}

void SessionManager::FinishStop(bool wasActive) {
    // Makes a repeated call harmless, since the first one has already moved the state on.
    if (state.Value() != SessionState::Stopping) return;
    localServerConnection = nullptr;
    if (authenticator) {
        authenticator->AcceptingRemoteConnections = false;
        authenticator->ExpectedHostClientProof.reset();
    }
    // The state is None before the end is reported, so a handler of that event may start a new
    // session.
    state.Set(SessionState::None);
    if (wasActive) NotifySessionEnded(SessionEndReason::StoppedByLocal);
}

void SessionManager::NotifySessionEnded(SessionEndReason reason) {
    // The flag starts out true and is cleared when a session reaches Host or Client, so nothing is
    // reported before a first session, and a second report for the same one is dropped. It is set
    // before raising, which also covers a handler that re-enters.
    if (sessionEndNotified) return;
    sessionEndNotified = true;
    onSessionEnded.Raise(SessionEndInfo(reason, sessionWasHost));
}

void SessionManager::OnClientConnectionStateForDisconnectDetection(LocalConnectionState s) {
    // A client that stops in any state but Client is part of a start, a stop or a host session,
    // and is dealt with there.
    if (s != LocalConnectionState::Stopped || state.Value() != SessionState::Client) return;
    state.Set(SessionState::None);
    onDisconnected.Raise();
    NotifySessionEnded(SessionEndReason::Disconnected);
}

// A host session is judged by its server alone. It ends with the session-end event and does not
// raise onDisconnected, which the client handler does.
void SessionManager::OnServerConnectionStateForDisconnectDetection(LocalConnectionState s) {
    if (s != LocalConnectionState::Stopped || state.Value() != SessionState::Host) return;
    localServerConnection = nullptr;
    if (authenticator) {
        authenticator->AcceptingRemoteConnections = false;
        authenticator->ExpectedHostClientProof.reset();
    }
    state.Set(SessionState::None);
    NotifySessionEnded(SessionEndReason::Disconnected);
}

// ---- Scenes and readiness ----

namespace {

// Awaits one step of a scene operation that runs under a timeout of its own: cancelled by the caller it
// ends cancelled, out of time it ends in an error that says `failure`.
template <typename T>
Task<> SceneStepAsync(Task<T> step, CancellationToken ct, std::string failure) {
    // The step runs on the linked token while `ct` is the caller's own, so a cancellation with
    // `ct` still live means the time limit. Other exceptions pass through unchanged.
    bool timedOut = false;
    try {
        co_await step;
    } catch (const OperationCancelled&) {
        if (ct.IsCancelled()) throw;
        timedOut = true;
    }
    if (timedOut) throw NetworkException(NetworkErrorCode::SceneOperationTimeout, failure);
}

Task<bool> ConnectionReadyAsync(ConnectionPtr connection, std::string targetScene, bool asServer,
                                CancellationToken ct) {
    for (;;) {
        // Tested before the token, so a connection that is already ready succeeds even when the
        // token is cancelled.
        if (connection->IsActive() && connection->IsAuthenticated() &&
            connection->LoadedStartScenes(asServer) &&
            (targetScene.empty() || connection->SceneName() == targetScene))
            co_return true;
        ct.ThrowIfCancelled();
        co_await engine::NextFrame(ct);
    }
}

}  // namespace

Task<> SessionManager::LoadGlobalSceneAsync(std::string sceneName, bool replaceAll, CancellationToken ct) {
    auto timeout = CreateTimeoutTokenSource(ct, SceneOperationTimeoutSeconds);
    if (!framework || !framework->IsServerStarted())
        throw NetworkException(NetworkErrorCode::Unknown, "LoadGlobalSceneAsync must be called by the host.");
    // This object doubles as the request's identity: loadEnd hands back the same pointer, so
    // another load finishing, even of a scene with the same name, does not complete this wait.
    auto data =
        std::make_shared<engine::net::SceneLoadData>(engine::net::SceneLoadData{sceneName, replaceAll});
    engine::CompletionSource<bool> done;
    auto watch = framework->Scenes().loadEnd.Scoped(
        [data, done](std::shared_ptr<engine::net::SceneLoadData> d) mutable {
            if (d == data) done.TrySetResult(true);
        });
    framework->Scenes().LoadGlobalScenes(data);
    co_await SceneStepAsync(AwaitWith(done.GetTask(), timeout.Token()), ct,
                            "Timed out while loading global scene '" + sceneName + "'.");
}

Task<> SessionManager::UnloadGlobalSceneAsync(std::string sceneName, CancellationToken ct) {
    auto timeout = CreateTimeoutTokenSource(ct, SceneOperationTimeoutSeconds);
    if (!framework || !framework->IsServerStarted())
        throw NetworkException(NetworkErrorCode::Unknown,
                               "UnloadGlobalSceneAsync must be called by the host.");
    // Matched by pointer in unloadEnd, just as loads are.
    auto data = std::make_shared<engine::net::SceneUnloadData>(engine::net::SceneUnloadData{sceneName});
    engine::CompletionSource<bool> done;
    auto watch = framework->Scenes().unloadEnd.Scoped(
        [data, done](std::shared_ptr<engine::net::SceneUnloadData> d) mutable {
            if (d == data) done.TrySetResult(true);
        });
    framework->Scenes().UnloadGlobalScenes(data);
    co_await SceneStepAsync(AwaitWith(done.GetTask(), timeout.Token()), ct,
                            "Timed out while unloading global scene '" + sceneName + "'.");
}

Task<> SessionManager::WaitUntilConnectionReadyAsync(ConnectionPtr connection, std::string targetScene,
                                                     bool asServer, CancellationToken ct) {
    // Checked first because the timeout message below is built up front and reads the connection's
    // id.
    if (!connection) throw std::invalid_argument("connection");
    auto timeout = CreateTimeoutTokenSource(ct, SceneOperationTimeoutSeconds);
    co_await SceneStepAsync(
        ConnectionReadyAsync(connection, targetScene, asServer, timeout.Token()), ct,
        fmt::format("Timed out waiting for connection readiness. connectionId={}, scene={}",
                    connection->ClientId(), targetScene));
}

// ---- Conveniences ----

Task<> SessionManager::CleanupAfterSessionEndAsync(std::optional<SessionCleanupOptions> options,
                                                   CancellationToken ct) {
    // Without options the lobby is left and no offline scene is loaded.
    const bool leaveLobby = options ? options->LeaveLobby : true;
    const std::optional<std::string> offlineScene = options ? options->OfflineSceneName : std::nullopt;
    if (framework && state.Value() != SessionState::None) {
        try {
            co_await StopAsync(ct);
        } catch (const OperationCancelled&) {
            // Only the caller's own cancellation ends the clean-up early; a stop that fails in
            // another way is logged and the lobby step still runs.
            if (ct.IsCancelled()) throw;
            Log::Warning("[SessionManager] Cleanup: StopAsync failed ({}). Continuing.",
                         "the operation was cancelled");
        } catch (const std::exception& error) {
            Log::Warning("[SessionManager] Cleanup: StopAsync failed ({}). Continuing.", error.what());
        }
    }
    if (leaveLobby) {
        LobbyManager* lobbies = GetComponent<LobbyManager>();
        if (!lobbies) lobbies = LobbyManager::Instance();
        if (lobbies && lobbies->CurrentLobby().Value()) {
            auto timeout = CreateTimeoutTokenSource(ct, LobbyLeaveTimeoutSeconds);
            std::optional<std::string> failure;
            try {
                // The token is given to the call and to the wait around it, so the wait ends after
                // 10 seconds even if the call is slow to react.
                co_await AwaitWith(lobbies->LeaveLobbyAsync(timeout.Token()), timeout.Token());
            } catch (const OperationCancelled&) {
                if (ct.IsCancelled()) throw;
                failure = "the operation was cancelled";
            } catch (const NetworkException& error) {
                // Not being in a lobby is the wanted result, so it does not count as a failure.
                // Other failures clear the local lobby state below.
                if (error.Code() != NetworkErrorCode::NotInLobby) failure = error.what();
            } catch (const std::exception& error) {
                failure = error.what();
            }
            if (failure) {
                Log::Warning(
                    "[SessionManager] Cleanup: LeaveLobbyAsync failed ({}). Clearing local lobby state.",
                    *failure);
                lobbies->ClearCurrentLobbyLocal();
            }
        }
    }
    // Comes last, after the session and the lobby have been dealt with.
    if (offlineScene && !offlineScene->empty()) engine::SceneManager::Load(*offlineScene);
}

Task<bool> SessionManager::StartClientOrHostAsync(std::string hostPuid, ConnectionToken token,
                                                  CancellationToken ct) {
    // This is the manager that knows the local user's id, not the engine's manager in `framework`.
    NetworkManager* network = GetComponent<NetworkManager>();
    if (!network) network = NetworkManager::Instance();
    // A host id equal to the local user's own means this process hosts, with 0 clients asked for
    // and so the transport limit of 4095. With no manager found, it joins as a client.
    if (network && network->ProductUserId() == hostPuid) return StartHostAsync(std::move(token), 0, ct);
    return StartClientAsync(std::move(hostPuid), std::move(token), ct);
}

void SessionManager::OnDestroyed() {
    // These subscriptions call back into `this`, so they go before the object does.
    clientDetection = {};
    serverDetection = {};
    rejectedSubscription = {};
    lagCompensation.reset();
    SingletonComponent::OnDestroyed();
}

}  // namespace qz::network
