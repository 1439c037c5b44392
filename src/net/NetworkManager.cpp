/*
 * Logs the player in with credentials from a provider and repairs the failures it can.
 * InitializeAsync brings the platform up, watches it for a lost link, asks the provider for
 * credentials and hands them to ConnectLogin, which repeats the login after creating a user or
 * after a repair by the provider. Failures on this path go through Publish, which sets the state
 * and raises the error event. The platform is held weakly, so code locks it before use and must
 * expect it to be gone.
 */
#include "net/NetworkManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "net/AsyncWait.h"

namespace qz::network {

// ---- Providers ----

engine::Task<std::optional<AuthCredentials>> AuthProvider_DeviceId::GetCredentialsAsync(
    engine::CancellationToken) {
    // Nothing to wait for: the credential has no token, only its type and the display name.
    return engine::FromResult(std::optional(
        AuthCredentials{ExternalCredentialType::DeviceIdAccessToken, std::nullopt, displayName}));
}

engine::Task<bool> AuthProvider_DeviceId::TryRecoverLoginFailureAsync(OnlineResult result,
                                                                      engine::CancellationToken ct) {
    // Only NotFound is repaired here, by registering the device; other results leave the login
    // failed.
    if (result != OnlineResult::NotFound) co_return false;
    std::shared_ptr<OnlinePlatform> platform = this->platform.lock();
    if (!platform) co_return false;
    OnlineResult created = co_await AwaitWith(platform->CreateDeviceId("Desktop"), ct);
    // A device that is already registered counts as repaired too, since the credential then
    // exists.
    co_return created == OnlineResult::Success || created == OnlineResult::DuplicateNotAllowed;
}

AuthProvider_NintendoNsa::AuthProvider_NintendoNsa(TokenSource acquireTokenAsync, std::string displayName)
    : acquireTokenAsync(std::move(acquireTokenAsync)), displayName(std::move(displayName)) {
    // The parameter of the same name was moved from above, so the check must read the member
    // through this.
    if (!this->acquireTokenAsync) throw std::invalid_argument("acquireTokenAsync");
}

engine::Task<std::optional<AuthCredentials>> AuthProvider_NintendoNsa::GetCredentialsAsync(
    engine::CancellationToken ct) {
    // Passes copies to a static coroutine, so the running task does not depend on this provider
    // staying alive.
    return Get(acquireTokenAsync, displayName, ct);
}

engine::Task<std::optional<AuthCredentials>> AuthProvider_NintendoNsa::Get(TokenSource source,
                                                                           std::string displayName,
                                                                           engine::CancellationToken ct) {
    std::optional<std::string> token = co_await source(ct);
    // An empty token is treated like a missing one; InitializeAsync then publishes
    // AuthCredentialsUnavailable.
    if (!token || token->empty()) co_return std::nullopt;
    co_return AuthCredentials{ExternalCredentialType::NintendoNsaIdToken, token, displayName};
}

// ---- Login ----

engine::Task<bool> NetworkManager::InitializeAsync(NetworkConfig newConfig,
                                                   std::shared_ptr<IAuthProvider> provider,
                                                   engine::CancellationToken ct) {
    if (!provider) throw std::invalid_argument("authProvider");
    config = std::move(newConfig);
    authProvider = provider;
    state.Set(NetworkState::Initializing);

    // EnsurePlatform answers with the failure's text, so a value here means failure.
    if (auto failure = EnsurePlatform()) {
        Publish(NetworkException(NetworkErrorCode::EosInitializeFailed, *failure));
        co_return false;
    }
    // Must follow a successful EnsurePlatform, because it dereferences the locked platform.
    WatchPlatform();
    if (auto* device = dynamic_cast<AuthProvider_DeviceId*>(provider.get())) device->UsePlatform(platform);

    std::optional<AuthCredentials> credentials;
    try {
        credentials = co_await provider->GetCredentialsAsync(ct);
    } catch (const engine::OperationCancelled&) {
        // Cancellation goes to the caller and is not published as an error.
        throw;
    } catch (const NetworkException& error) {
        // Keeps the provider's own error code; this handler must stand before the std::exception
        // one, which would replace the code.
        Publish(error);
        co_return false;
    } catch (const std::exception& error) {
        Publish(NetworkException(NetworkErrorCode::AuthCredentialsUnavailable, error.what()));
        co_return false;
    }
    if (!credentials) {
        Publish(NetworkException(NetworkErrorCode::AuthCredentialsUnavailable,
                                 "認証情報を取得できませんでした。"));
        co_return false;
    }
    co_return co_await ConnectLogin(*credentials, ct);
}

std::optional<std::string> NetworkManager::EnsurePlatform() {
    // Looks on its own object first, then in the world, and adds a manager only if neither has
    // one, so that an existing one is reused.
    OnlinePlatformManager* manager = GetComponent<OnlinePlatformManager>();
    try {
        if (!manager) manager = engine::World::FindFirst<OnlinePlatformManager>();
        if (!manager) {
            manager = &GetObject().AddComponent<OnlinePlatformManager>();
            if (!manager->StartError().empty()) throw std::runtime_error(manager->StartError());
        } else if (!manager->HasPlatform()) {
            manager->InitializeSingleton();
        }
    } catch (const std::exception& error) {
        return std::string("EOSManager initialization failed: ") + error.what();
    }
    // Checked again because the steps above can end without an exception and still leave no
    // platform.
    if (!manager->HasPlatform())
        return std::string("EOS platform interface is unavailable after initialization.");
    platform = manager->SharedPlatform();
    return std::nullopt;
}

engine::Task<bool> NetworkManager::ConnectLogin(AuthCredentials credentials, engine::CancellationToken ct) {
    // Allows one provider repair, and one more after a user was created. A new device can take
    // three logins: NotFound registers the device, InvalidUser creates the user, and the third
    // succeeds. With both repairs used, the fourth login is the last.
    bool recoveryAllowed = true;
    bool userCreated = false;  // at most once per login: a second InvalidUser is a failure
    for (;;) {
        // Locked anew each round, since the platform may go away during a wait; the local pointer
        // keeps it alive for this round.
        std::shared_ptr<OnlinePlatform> platform = this->platform.lock();
        if (!platform) {
            Publish(NetworkException(NetworkErrorCode::EosInitializeFailed,
                                     "EOS platform interface is unavailable after initialization."));
            co_return false;
        }
        ConnectLoginResult login = co_await AwaitWith(
            platform->Login(credentials.Type, credentials.Token, credentials.DisplayName), ct);
        if (login.result == OnlineResult::Success) {
            // A success without a user id is a failure, because LoggedIn promises an id to readers
            // of ProductUserId.
            if (!login.localUserId || login.localUserId->empty()) {
                Publish(NetworkException(NetworkErrorCode::ConnectLoginFailed,
                                         "EOS Connect Login failed: the service named no user."));
                co_return false;
            }
            // The id is set before the state and the event, so that their handlers can already
            // read it.
            productUserId = login.localUserId;
            state.Set(NetworkState::LoggedIn);
            onLoggedIn.Raise();
            co_return true;
        }
        if (login.result == OnlineResult::InvalidUser && !userCreated) {
            // The continuance token from the refused login ties the new user to these credentials;
            // the next round then logs in to obtain the id.
            OnlineResult created = co_await AwaitWith(platform->CreateUser(login.continuanceToken), ct);
            if (created != OnlineResult::Success) {
                Publish(NetworkException(NetworkErrorCode::ConnectUserCreationFailed,
                                         WithResult("EOS Connect user creation failed: {0}", created),
                                         created));
                co_return false;
            }
            userCreated = true;
            recoveryAllowed = true;
            continue;
        }
        // InvalidUser is never offered to the provider: its only repair is the user creation
        // above.
        if (recoveryAllowed && login.result != OnlineResult::InvalidUser) {
            recoveryAllowed = false;
            if (co_await authProvider->TryRecoverLoginFailureAsync(login.result, ct)) continue;
        }
        Publish(NetworkException(NetworkErrorCode::ConnectLoginFailed,
                                 WithResult("EOS Connect Login failed: {0}", login.result), login.result));
        co_return false;
    }
}

void NetworkManager::Publish(const NetworkException& error) {
    // The state changes first, so handlers of the error event already see Error.
    state.Set(NetworkState::Error);
    onError.Raise(error);
}

void NetworkManager::WatchPlatform() {
    OnlinePlatform* current = platform.lock().get();
    // A repeated login on the same platform keeps its subscription; the pointer is only compared,
    // never dereferenced.
    if (current == watched) return;
    watched = current;
    // A lost link to the service ends the login, so that the next online feature logs in again.
    platformWatch = current->disconnected.Scoped([this] {
        productUserId.reset();
        // Only a completed login falls back to None; a lost link leaves Initializing and Error as
        // they are.
        if (state.Value() == NetworkState::LoggedIn) state.Set(NetworkState::None);
    });
}

void NetworkManager::OnDestroyed() {
    // The handler captures this, so the subscription must end with the manager.
    platformWatch = {};
    watched = nullptr;
    SingletonComponent::OnDestroyed();
}

}  // namespace qz::network
