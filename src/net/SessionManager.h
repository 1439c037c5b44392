// Runs one session of the networked objects at a time, as host (the server and the host's own client in
// this process) or as a client of a remote host, and is the only code that starts or stops them. It
// completes the connection token, prepares the admission check, bounds every start, stop, scene move
// and readiness wait by a limit on real time, keeps an observable state, notices when the transport
// drops the session underneath it, and reports the end of every session exactly once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Cancellation.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/replication/NetworkManager.h"
#include "foundation/core/SingletonComponent.h"
#include "net/ConnectionToken.h"
#include "net/LagCompensation.h"
#include "net/NetworkException.h"

namespace qz::network {

class QZLibAuthenticator;

enum class SessionState : int32_t { None = 0, Starting = 1, Host = 2, Client = 3, Stopping = 4 };
const char* ToString(SessionState state);

enum class SessionEndReason : int32_t { StoppedByLocal = 0, Disconnected = 1 };

struct SessionEndInfo {
    SessionEndReason Reason = SessionEndReason::StoppedByLocal;
    bool WasHost = false;
    SessionEndInfo(SessionEndReason reason, bool wasHost) : Reason(reason), WasHost(wasHost) {}
};

struct SessionOptions {
    std::optional<uint16_t> TickRate;            // none: keep the framework's rate
    float LagCompensationHistorySeconds = 1.0f;  // 0 or less: no lag compensation
};

struct SessionCleanupOptions {
    bool LeaveLobby = true;
    std::optional<std::string> OfflineSceneName;
};

class SessionManager : public core::SingletonComponent<SessionManager> {
public:
    static constexpr float SessionStartTimeoutSeconds = 20.0f;
    static constexpr float SessionStopTimeoutSeconds = 10.0f;
    static constexpr float SceneOperationTimeoutSeconds = 60.0f;
    static constexpr float LobbyLeaveTimeoutSeconds = 10.0f;
    static constexpr int32_t DefaultMaxClients = 4095;
    static constexpr uint16_t MinTickRate = 1;
    static constexpr uint16_t MaxTickRate = 240;
    static constexpr float MaxLagCompensationHistorySeconds = 10.0f;

    // A cancellation that also fires after a number of seconds of real time.
    class RealtimeTimeoutCancellation {
    public:
        RealtimeTimeoutCancellation(engine::CancellationToken external, float timeoutSeconds);
        engine::CancellationToken Token() const { return source.Token(); }
        void Dispose() {}

    private:
        engine::CancellationSource source;
    };
    static RealtimeTimeoutCancellation CreateTimeoutTokenSource(engine::CancellationToken externalToken,
                                                                float timeoutSeconds) {
        return RealtimeTimeoutCancellation(externalToken, timeoutSeconds);
    }

    void Initialize(engine::net::NetworkManager* networkManager) { Initialize(networkManager, std::nullopt); }
    void Initialize(engine::net::NetworkManager* networkManager, std::optional<SessionOptions> options);

    engine::Task<bool> StartHostAsync(ConnectionToken token, int32_t maxClients = 0,
                                      engine::CancellationToken ct = {});
    engine::Task<bool> StartClientAsync(std::string hostPuid, ConnectionToken token,
                                        engine::CancellationToken ct = {});
    engine::Task<> StopAsync(engine::CancellationToken ct = {});
    void SetRemoteAdmissionOpen(bool open);

    // Host only: moves the server and every connection to the scene.
    engine::Task<> LoadGlobalSceneAsync(std::string sceneName, bool replaceAll = true,
                                        engine::CancellationToken ct = {});
    engine::Task<> UnloadGlobalSceneAsync(std::string sceneName, engine::CancellationToken ct = {});
    // Until the connection is active, admitted, has its first scenes, and is in `targetScene` unless that
    // is empty. `asServer` chooses whose view of the first scenes counts.
    engine::Task<> WaitUntilConnectionReadyAsync(engine::net::ConnectionPtr connection,
                                                 std::string targetScene, bool asServer,
                                                 engine::CancellationToken ct = {});
    engine::Task<> CleanupAfterSessionEndAsync(std::optional<SessionCleanupOptions> options = std::nullopt,
                                               engine::CancellationToken ct = {});
    engine::Task<bool> StartClientOrHostAsync(std::string hostPuid, ConnectionToken token,
                                              engine::CancellationToken ct = {});

    engine::Observable<SessionState>& State() { return state; }
    engine::Event<ConnectionRejectReason>& OnRejected() { return onRejected; }
    engine::Event<>& OnDisconnected() { return onDisconnected; }
    engine::Event<const SessionEndInfo&>& OnSessionEnded() { return onSessionEnded; }

    engine::net::NetworkManager* NetworkFrameworkManager() const { return framework.Get(); }
    uint16_t TickRate() const { return framework ? framework->Time().TickRate() : 0; }
    LagCompensationManager* LagCompensation() const { return lagCompensation.get(); }
    bool RemoteAdmissionOpen() const;
    const engine::net::ConnectionPtr& LocalServerConnection() const { return localServerConnection; }
    QZLibAuthenticator* Authenticator() const { return authenticator.Get(); }

protected:
    void OnDestroyed() override;

private:
    static void ValidateOptions(const std::optional<SessionOptions>& options);
    void EnsureCanStart() const;
    void StopTransports();
    engine::Task<bool> StartServerConnectionAsync(engine::CancellationToken ct);
    engine::Task<std::pair<bool, ConnectionRejectReason>> StartClientAndWaitAuthAsync(
        std::string remoteHostPuid, engine::CancellationToken ct);
    engine::Task<engine::net::ConnectionPtr> WaitForLocalServerConnectionAsync(engine::CancellationToken ct);
    engine::Task<> WaitForTransportsStoppedAsync(engine::CancellationToken ct);
    void NotifySessionEnded(SessionEndReason reason);
    engine::Task<bool> HostAttemptAsync(engine::CancellationToken ct);
    engine::Task<bool> ClientAttemptAsync(std::string hostPuid, engine::CancellationToken ct);
    // Ends a start attempt: what it left half started is stopped, and a timeout becomes an error.
    engine::Task<bool> SettleStartAsync(engine::Task<bool> attempt, bool host, engine::CancellationToken ct);
    void UndoStart(bool host);
    void FinishStop(bool wasActive);
    void OnClientConnectionStateForDisconnectDetection(engine::net::LocalConnectionState state);
    void OnServerConnectionStateForDisconnectDetection(engine::net::LocalConnectionState state);

    engine::net::ConnectionPtr localServerConnection;
    engine::Observable<SessionState> state{SessionState::None};
    engine::Event<ConnectionRejectReason> onRejected;
    engine::Event<> onDisconnected;
    engine::Event<const SessionEndInfo&> onSessionEnded;
    bool sessionEndNotified = true;
    bool sessionWasHost = false;
    engine::Ref<engine::net::NetworkManager> framework;
    engine::Ref<QZLibAuthenticator> authenticator;
    engine::Subscription rejectedSubscription;
    std::unique_ptr<LagCompensationManager> lagCompensation;
    engine::Subscription clientDetection, serverDetection;
};

}  // namespace qz::network
