// Logs this installation in to the online service, which names the player by a user id that lobbies,
// sessions and the transport all address. An application-wide manager on the persistent network object,
// beside the lobby and session managers. A failed login is not fatal: it is reported on OnError, and
// the game runs without online play.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Cancellation.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "foundation/core/SingletonComponent.h"
#include "net/NetworkException.h"
#include "net/OnlinePlatform.h"

namespace qz::network {

enum class NetworkState : int32_t { None = 0, Initializing = 1, LoggedIn = 2, Error = 3 };

struct NetworkConfig {
    std::string DisplayName;
    bool EnableVoice = false;
    std::string LobbyBucketId;
};

struct AuthCredentials {
    ExternalCredentialType Type = ExternalCredentialType::DeviceIdAccessToken;
    std::optional<std::string> Token;
    std::string DisplayName;
};

// Where a login takes its credentials from, and how it repairs a failed login.
class IAuthProvider {
public:
    virtual ~IAuthProvider() = default;
    // None when no credentials can be had.
    virtual engine::Task<std::optional<AuthCredentials>> GetCredentialsAsync(
        engine::CancellationToken ct) = 0;
    // True when the cause was repaired and the login is to be tried once more.
    virtual engine::Task<bool> TryRecoverLoginFailureAsync(OnlineResult, engine::CancellationToken) {
        return engine::FromResult(false);
    }
};

// This installation's device credential, which needs no account; registers the device on first use.
class AuthProvider_DeviceId : public IAuthProvider {
public:
    explicit AuthProvider_DeviceId(std::string displayName) : displayName(std::move(displayName)) {}
    engine::Task<std::optional<AuthCredentials>> GetCredentialsAsync(engine::CancellationToken ct) override;
    engine::Task<bool> TryRecoverLoginFailureAsync(OnlineResult result,
                                                   engine::CancellationToken ct) override;
    // The platform that registers the device; the login sets it.
    void UsePlatform(std::weak_ptr<OnlinePlatform> value) { platform = std::move(value); }

private:
    std::string displayName;
    std::weak_ptr<OnlinePlatform> platform;
};

// A console account's token; not used by this game.
class AuthProvider_NintendoNsa : public IAuthProvider {
public:
    using TokenSource = std::function<engine::Task<std::optional<std::string>>(engine::CancellationToken)>;
    // Throws std::invalid_argument naming "acquireTokenAsync" without a source.
    AuthProvider_NintendoNsa(TokenSource acquireTokenAsync, std::string displayName);
    engine::Task<std::optional<AuthCredentials>> GetCredentialsAsync(engine::CancellationToken ct) override;

private:
    static engine::Task<std::optional<AuthCredentials>> Get(TokenSource source, std::string displayName,
                                                            engine::CancellationToken ct);
    TokenSource acquireTokenAsync;
    std::string displayName;
};

class NetworkManager : public core::SingletonComponent<NetworkManager> {
public:
    // True when logged in. Only the caller's cancellation throws; every other failure is published on
    // OnError and answers false.
    engine::Task<bool> InitializeAsync(NetworkConfig config, std::shared_ptr<IAuthProvider> authProvider,
                                       engine::CancellationToken ct = {});

    engine::Observable<NetworkState>& State() { return state; }
    engine::Event<>& OnLoggedIn() { return onLoggedIn; }
    engine::Event<const NetworkException&>& OnError() { return onError; }
    bool IsLoggedIn() const { return state.Value() == NetworkState::LoggedIn; }
    const std::optional<std::string>& ProductUserId() const { return productUserId; }

protected:
    void OnDestroyed() override;

private:
    static engine::Task<bool> Initialize(engine::Ref<NetworkManager> self, NetworkConfig config,
                                         std::shared_ptr<IAuthProvider> provider,
                                         engine::CancellationToken ct);
    // Brings the platform up; the failure's text when it cannot.
    std::optional<std::string> EnsurePlatform();
    engine::Task<bool> ConnectLogin(AuthCredentials credentials, engine::CancellationToken ct);
    void Publish(const NetworkException& error);
    void WatchPlatform();

    engine::Observable<NetworkState> state{NetworkState::None};
    engine::Event<> onLoggedIn;
    engine::Event<const NetworkException&> onError;
    NetworkConfig config;
    std::shared_ptr<IAuthProvider> authProvider;
    std::optional<std::string> productUserId;
    std::weak_ptr<OnlinePlatform> platform;  // the one this manager logs in with
    engine::Subscription platformWatch;
    OnlinePlatform* watched = nullptr;
};

}  // namespace qz::network
