// The game's one client of the backend: logs the device in with its id and keeps that id, so that a
// lost login is made again before the next request; sets the display name, reads leaderboards and runs
// server functions. Requests that find the login gone share one re-login. Failures come back as empty
// results, not as exceptions.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "foundation/core/SingletonComponent.h"
#include "services/BackendClient.h"

namespace qz {

class PlayfabManager : public core::SingletonComponent<PlayfabManager> {
public:
    using Leaderboard = std::vector<services::LeaderboardEntry>;

    // The failure of the e-mail and username logins, with the service's error code.
    class PlayfabErrorException : public std::runtime_error {
    public:
        PlayfabErrorException(const std::string& message, int code)
            : std::runtime_error(message), code(code) {}
        int HResult() const { return code; }

    private:
        int code;
    };

    // Where the service is. Set once before the first manager is made (the program's start-up does);
    // a manager made later picks it up.
    static void Configure(services::BackendClient::Options options);
    static const services::BackendClient::Options& Configuration();

    void SetCallBacks(std::function<void()> onSendComplete,
                      std::function<void(std::function<void()>)> onError,
                      std::function<void()> onSessionError);

    bool IsLoggedIn() const;
    const std::string& MyPlayfabId() const { return myPlayfabId; }

    // The login result, or none when the login failed.
    engine::Task<std::optional<services::BackendLogin>> Login(std::string uuid);
    void Logout();

    // None when the board could not be read. With errors not ignored, a failure goes to the error
    // callback with a retry (a lost login is made again and the request retried by itself).
    engine::Task<std::optional<Leaderboard>> GetLeaderboard(std::string statisticName, bool isIgnoreError,
                                                            int startPosition, int limit);
    engine::Task<std::optional<Leaderboard>> GetLeaderboardAroundPlayer(std::string statisticName, int limit);
    // The function's result as text; none for a failed request, no return value, or the failure marker
    // "1000". Without arguments the function gets {"uuid": uuid}.
    engine::Task<std::optional<std::string>> CloudScriptAsync(
        std::string uuid, std::string funcName, std::optional<std::string> funcParameterJson = {});
    // The function's whole outcome, sent as it stands: no re-login, no callbacks, no failure marker.
    engine::Task<services::BackendResult<services::FunctionOutcome>> RunFunctionDirect(
        std::string funcName, std::string argumentsJson);
    engine::Task<bool> UpdateDisplayName(std::string name);

    // The name as it is sent: 1 or 2 characters padded with three blanks, more than 25 UTF-16 units cut
    // to 25 without splitting a character; none for a blank name.
    static std::optional<std::string> DisplayNameToSend(const std::string& name);

    // What an account operation does with a failure before the error callback: nothing (the callback
    // and its retry), or an end of its own (a value, or a thrown exception).
    using AccountFailure = std::function<std::optional<std::string>(const services::BackendError&)>;

    // Account operations. No screen of the game uses them. Each answer is the service's JSON text; a
    // failure goes to the error callback with a retry of the same request (a lost login is made again
    // first), and the task waits for that retry unless the operation says otherwise.
    engine::Task<std::string> GetCatalogItemsAsync();
    engine::Task<std::string> GetTitleDataAsync(std::vector<std::string> keys);
    // False when the id is linked to another account already.
    engine::Task<bool> LinkDiviceIDAsync(std::string uuid);
    engine::Task<> UnLinkDiviceIDAsync(std::string uuid);
    engine::Task<std::string> AddOrUpdateCoutactEmailAsync(std::string email);
    // A refused name, password or e-mail calls `onInvalidError`, and the task stays pending.
    engine::Task<std::string> AddUsernamePassword(std::string username, std::string password,
                                                  std::string email, std::function<void()> onInvalidError);
    engine::Task<std::string> LoginWithGoogleAcount();
    // Wrong credentials fail with PlayfabErrorException. Neither login keeps an id for re-logins.
    engine::Task<std::string> LoginWithEmailAsync(std::string email, std::string password);
    engine::Task<std::string> LoginWithPlayFab(std::string username, std::string password);
    engine::Task<> SendAccountRecoveryEmailAsync(std::string email);
    engine::Task<std::string> GetAcountInfoAsync(std::string playfabId);
    engine::Task<> ReportAsync(std::string playfabId);

    // The re-login that requests share: true when logged in afterwards.
    engine::Task<bool> TryReLoginAsync();

    services::BackendClient& Client();
    // Why the last request that failed did so; for messages.
    const services::BackendError& LastError() const { return lastError; }
    // Where the service is, for messages: "host:port".
    std::string Address() const;

protected:
    void OnDestroyed() override;

private:
    void OnError(const services::BackendError& error, std::function<void()> onRetry);
    engine::Task<> ReLoginAsync(std::function<void()> onRetry);
    // Hands the failure to OnError and waits until the retry it offers is run.
    engine::Task<> OfferRetryAsync(services::BackendError error);
    engine::Task<std::string> AccountAsync(std::string operation, std::string bodyJson, bool needsSession,
                                           AccountFailure onFailure = {});
    // Makes a call once more after a fresh login when the service no longer knew the session (it was
    // restarted since the login), so that the first request after a restart does not fail.
    template <typename T>
    engine::Task<services::BackendResult<T>> WithSessionAsync(
        std::function<engine::Task<services::BackendResult<T>>()> call);

    std::string loginUUID;
    std::function<void(std::function<void()>)> onError = [](std::function<void()>) {};
    std::function<void()> onSessionError = [] {};
    std::function<void()> onSendComplete = [] {};
    std::optional<engine::CompletionSource<bool>> reLoginSource;
    std::string myPlayfabId;
    services::BackendError lastError;
    std::unique_ptr<services::BackendClient> client;
};

}  // namespace qz
