/*
 * Keeps a login to the backend alive and runs the game's requests through it. Leaderboards, server
 * functions and the display name go through WithSessionAsync, which repeats a refused call once
 * after a new login. Account operations go through AccountAsync, which loops until a request
 * succeeds or its failure handler ends it. Login stores loginUUID, and without that id no re-login
 * is possible, so it comes before requests that need a session. A failure offered for a retry
 * passes from OfferRetryAsync to OnError, then to ReLoginAsync or the error callback, and the
 * waiting task resumes when the retry is run.
 */
#include "backend/PlayfabManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "foundation/core/DisplayNameFilter.h"
#include "services/protocol/BackendProtocol.h"

namespace qz {
namespace {

using engine::Log::Info;
using engine::Log::Warning;

// One object for the whole program, made on first use, so Configure can fill it before a manager
// exists.
services::BackendClient::Options& Options() {
    static services::BackendClient::Options options;
    return options;
}

// Nothing but white space, the ideographic space included.
bool IsBlank(const std::string& text) {
    return network::TrimWhiteSpace(text).empty();
}

// The two codes answered with a new login instead of the error callback. WithSessionAsync and
// OnError both decide by this test, so a code added here changes both paths.
bool NeedsReLogin(const services::BackendError& error) {
    return error.code == 1074 || error.code == 1089;
}

}  // namespace

void PlayfabManager::Configure(services::BackendClient::Options options) {
    Options() = std::move(options);
}

const services::BackendClient::Options& PlayfabManager::Configuration() {
    return Options();
}

// The client is built on first use from the options of that moment. A Configure after that leaves
// an existing client as it is, while Address shows the new values.
services::BackendClient& PlayfabManager::Client() {
    if (!client) client = std::make_unique<services::BackendClient>(Options());
    return *client;
}

std::string PlayfabManager::Address() const {
    return Options().host + ":" + std::to_string(Options().port);
}

// Replaces all three callbacks at once. Empty functions are accepted, since each call site tests
// the callback first; an empty error callback means that nobody runs the retry.
void PlayfabManager::SetCallBacks(std::function<void()> sendComplete,
                                  std::function<void(std::function<void()>)> error,
                                  std::function<void()> sessionError) {
    onSendComplete = std::move(sendComplete);
    onError = std::move(error);
    onSessionError = std::move(sessionError);
}

bool PlayfabManager::IsLoggedIn() const {
    // Looks at the pointer instead of calling Client(), so that asking does not create a client
    // before the options are set.
    return client && client->IsLoggedIn();
}

engine::Task<std::optional<services::BackendLogin>> PlayfabManager::Login(std::string uuid) {
    // Kept before the answer is known: after a failed login the id is still there, and the next
    // TryReLoginAsync can use it.
    loginUUID = uuid;
    Info("PLAYFAB LOGIN PC !");
    services::BackendResult<services::BackendLogin> result = co_await Client().Login(uuid);
    if (!result) {
        lastError = result.error;
        co_return std::nullopt;
    }
    // Only the player id: the answer also carries the session, which stays out of the log.
    Info("[PlayFab] logged in as {}", result.value->playerId);
    if (onSendComplete) onSendComplete();
    myPlayfabId = result.value->playerId;
    co_return result.value;
}

void PlayfabManager::Logout() {
    // Without the id TryReLoginAsync returns false and WithSessionAsync does not repeat a call, so
    // a request after a logout cannot log the player in again.
    loginUUID.clear();
    if (client) client->Logout();
}

// The first caller that finds the login gone stores a completion source and logs in. Callers that
// arrive meanwhile find the source and wait for its result, so three requests at once cause one
// login, not three.
engine::Task<bool> PlayfabManager::TryReLoginAsync() {
    if (IsLoggedIn()) co_return true;
    if (loginUUID.empty()) co_return false;
    if (reLoginSource) co_return co_await reLoginSource->GetTask();
    engine::CompletionSource<bool> source;
    // Has to be stored before the first co_await below, or a second caller could come in between
    // and start a login of its own.
    reLoginSource = source;
    try {
        std::optional<services::BackendLogin> login = co_await Login(loginUUID);
        source.TrySetResult(login.has_value() && IsLoggedIn());
    } catch (const std::exception& error) {
        Warning("[PlayFab] re-login failed: {}", typeid(error).name());
        source.TrySetResult(false);
    }
    // Cleared after the result is set, so that the next lost login starts a new attempt instead of
    // reading this old answer. The local copy still serves the last line.
    reLoginSource.reset();
    co_return co_await source.GetTask();
}

// `call` is a function and not a task because it may have to run twice, each run making a new
// request. The second result is returned as it is, so a session refused again is not tried a third
// time. When the re-login fails, the caller gets the first error.
template <typename T>
engine::Task<services::BackendResult<T>> PlayfabManager::WithSessionAsync(
    std::function<engine::Task<services::BackendResult<T>>()> call) {
    services::BackendResult<T> result = co_await call();
    // A refused session means the service did nothing: the call is safe to make again.
    if (result || !NeedsReLogin(result.error) || loginUUID.empty()) co_return result;
    if (!co_await TryReLoginAsync()) co_return result;
    co_return co_await call();
}

// Splits failures in two. A lost session is handled here by a login that runs on its own, without
// anyone awaiting it; any other failure goes to the error callback, which decides if and when to
// run `onRetry`.
void PlayfabManager::OnError(const services::BackendError& error, std::function<void()> onRetry) {
    Warning("{}", error.name);
    Warning("{}", error.message);
    if (NeedsReLogin(error))
        ReLoginAsync(std::move(onRetry)).Forget();
    else if (onError)
        onError(std::move(onRetry));
}

engine::Task<> PlayfabManager::OfferRetryAsync(services::BackendError error) {
    // Shared ownership, because the error callback may keep the retry function longer than this
    // task lives. Running it late then only sets a flag that nobody reads.
    auto asked = std::make_shared<bool>(false);
    OnError(error, [asked] { *asked = true; });
    // A retry nobody runs ends with the manager, as a cancellation.
    co_await engine::WaitUntil([asked] { return *asked; }, DestroyToken());
}

// The login result is not looked at: `onRetry` runs either way, and a request that fails again
// comes back through OnError. With no id kept, the session callback is told instead and the retry
// is not run.
engine::Task<> PlayfabManager::ReLoginAsync(std::function<void()> onRetry) {
    if (loginUUID.empty()) {
        if (onSessionError) onSessionError();
        co_return;
    }
    (void)co_await Login(loginUUID);
    onRetry();
}

// Each round of the loop is one attempt, with the re-login check repeated because the login may be
// lost while the task waits for a retry. Failing that check ends the task with none, even when
// errors are not ignored.
engine::Task<std::optional<PlayfabManager::Leaderboard>> PlayfabManager::GetLeaderboard(
    std::string statisticName, bool isIgnoreError, int startPosition, int limit) {
    for (;;) {
        if (!co_await TryReLoginAsync()) co_return std::nullopt;
        services::BackendResult<Leaderboard> result =
            co_await WithSessionAsync<Leaderboard>([this, statisticName, startPosition, limit] {
                return Client().GetLeaderboard(statisticName, startPosition, limit);
            });
        if (result) {
            if (onSendComplete) onSendComplete();
            co_return std::move(result.value);
        }
        lastError = result.error;
        if (isIgnoreError) {
            Warning("{}", result.error.message);
            co_return std::nullopt;
        }
        // Waits for whoever offers the retry; with the do-nothing callbacks that is never.
        co_await OfferRetryAsync(result.error);
    }
}

// Has no retry loop: a failure is kept in lastError and returned as none, without a call to the
// error callback.
engine::Task<std::optional<PlayfabManager::Leaderboard>> PlayfabManager::GetLeaderboardAroundPlayer(
    std::string statisticName, int limit) {
    if (!co_await TryReLoginAsync()) co_return std::nullopt;
    services::BackendResult<Leaderboard> result = co_await WithSessionAsync<Leaderboard>(
        [this, statisticName, limit] { return Client().GetLeaderboardAroundPlayer(statisticName, limit); });
    if (!result) {
        lastError = result.error;
        co_return std::nullopt;
    }
    if (onSendComplete) onSendComplete();
    co_return std::move(result.value);
}

engine::Task<std::optional<std::string>> PlayfabManager::CloudScriptAsync(
    std::string uuid, std::string funcName, std::optional<std::string> funcParameterJson) {
    // Arguments given by the caller are sent unchanged, so they must already hold the uuid if the
    // function needs it; `uuid` is used only for the default.
    std::string arguments = funcParameterJson ? *funcParameterJson : nlohmann::json{{"uuid", uuid}}.dump();
    if (!co_await TryReLoginAsync()) {
        Warning("[PlayFab] not logged in: {}", funcName);
        co_return std::nullopt;
    }
    services::BackendResult<services::FunctionOutcome> outcome =
        co_await WithSessionAsync<services::FunctionOutcome>(
            [this, funcName, arguments] { return Client().RunFunction(funcName, arguments); });
    if (!outcome) {
        lastError = outcome.error;
        co_return std::nullopt;
    }
    // Reports that the request went through, not that the function succeeded: it also runs when
    // the result below turns out to be missing or the failure marker. In those two cases lastError
    // is not touched.
    if (onSendComplete) onSendComplete();
    const std::optional<std::string>& text = outcome.value->result;
    Info("{} Result : {}", funcName, text.value_or(""));
    if (!text || *text == services::protocol::RefusedResult) co_return std::nullopt;
    co_return *text;
}

// Unlike CloudScriptAsync it does not check the login first, but a refused session is still
// renewed once by WithSessionAsync. The error stays in the result and is not copied to lastError.
engine::Task<services::BackendResult<services::FunctionOutcome>> PlayfabManager::RunFunctionDirect(
    std::string funcName, std::string argumentsJson) {
    co_return co_await WithSessionAsync<services::FunctionOutcome>(
        [this, funcName, argumentsJson] { return Client().RunFunction(funcName, argumentsJson); });
}

// Lengths are UTF-16 units, not bytes or characters. "Al" has 2 units and goes out as "Al" with
// three blanks, 5 units; a name of 3 to 24 units is unchanged. The blank test comes first, or a
// name of two spaces would be padded and sent.
std::optional<std::string> PlayfabManager::DisplayNameToSend(const std::string& name) {
    if (IsBlank(name)) return std::nullopt;
    size_t units = engine::Utf8::Utf16Length(name);
    if (units <= 2) return name + "   ";
    if (units >= 25) return std::string(engine::Utf8::CutToUtf16(name, 25));
    return name;
}

// A failure is only logged and returned as false; a blank name gives false without a request.
engine::Task<bool> PlayfabManager::UpdateDisplayName(std::string name) {
    std::optional<std::string> send = DisplayNameToSend(name);
    if (!send) co_return false;
    services::BackendResult<std::string> result = co_await WithSessionAsync<std::string>(
        [this, name = *send] { return Client().UpdateDisplayName(name); });
    if (!result) {
        Warning("{} : {}", result.error.name, result.error.message);
        co_return false;
    }
    Info("PLAYFAB UPDATE DISPLAY NAME");
    if (onSendComplete) onSendComplete();
    co_return true;
}

// ---- Account operations ----

engine::Task<std::string> PlayfabManager::AccountAsync(std::string operation, std::string bodyJson,
                                                       bool needsSession, AccountFailure onFailure) {
    for (;;) {
        services::BackendResult<std::string> result =
            co_await Client().AccountRequest(operation, bodyJson, needsSession);
        if (result) {
            if (onSendComplete) onSendComplete();
            co_return std::move(*result.value);
        }
        lastError = result.error;
        if (onFailure)
            if (std::optional<std::string> ended = onFailure(result.error)) co_return std::move(*ended);
        co_await OfferRetryAsync(result.error);
    }
}

namespace {

bool CodeIn(const services::BackendError& error, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), error.code) != codes.end();
}

// The e-mail and username logins: a warning with the error, and wrong credentials end the task.
PlayfabManager::AccountFailure FailLoginOn(std::initializer_list<int> codes) {
    // The codes are copied because the array behind an initializer_list ends with the caller's
    // expression, while the returned handler is called later.
    std::vector<int> fatal(codes);
    return [fatal](const services::BackendError& error) -> std::optional<std::string> {
        Warning("{} : {}", error.name, error.message);
        // Code 1142 shows the difference between the callers: it is in the e-mail list and throws
        // there, but for the username login it returns none and goes on to the retry.
        if (std::find(fatal.begin(), fatal.end(), error.code) != fatal.end())
            throw PlayfabManager::PlayfabErrorException("Login PlayFab Error", error.code);
        return std::nullopt;
    };
}

}  // namespace

engine::Task<std::string> PlayfabManager::GetCatalogItemsAsync() {
    co_return co_await AccountAsync("catalog-items", "{}", true);
}

engine::Task<std::string> PlayfabManager::GetTitleDataAsync(std::vector<std::string> keys) {
    co_return co_await AccountAsync("title-data", nlohmann::json{{"keys", keys}}.dump(), true);
}

// `linked` may be captured by reference because it lives in this task's frame until AccountAsync
// is done.
engine::Task<bool> PlayfabManager::LinkDiviceIDAsync(std::string uuid) {
    bool linked = true;
    std::string answer = co_await AccountAsync(
        "link-custom-id", nlohmann::json{{"customId", uuid}}.dump(), true,
        [this, &linked](const services::BackendError& error) -> std::optional<std::string> {
            if (!CodeIn(error, {1118, 1011})) return std::nullopt;
            Info("{}", error.message);
            // AccountAsync calls this callback only after a success, so the handler does it itself
            // for a failure that it turns into a normal end.
            if (onSendComplete) onSendComplete();
            linked = false;
            // An empty string is still a value, so it ends the loop in AccountAsync; returning
            // none here would offer a retry.
            return std::string();
        });
    if (linked) Info("{}", answer);
    co_return linked;
}

engine::Task<> PlayfabManager::UnLinkDiviceIDAsync(std::string uuid) {
    Info("{}", co_await AccountAsync("unlink-custom-id", nlohmann::json{{"customId", uuid}}.dump(), true));
}

engine::Task<std::string> PlayfabManager::AddOrUpdateCoutactEmailAsync(std::string email) {
    std::string answer =
        co_await AccountAsync("contact-email", nlohmann::json{{"emailAddress", email}}.dump(), true,
                              [](const services::BackendError& error) -> std::optional<std::string> {
                                  Warning("{}", error.message);
                                  return std::nullopt;
                              });
    Info("{}", answer);
    co_return answer;
}

// Codes outside the list take the usual retry path. For a listed one the handler ends AccountAsync
// with an empty string, and `refused` tells that end apart from a real answer.
engine::Task<std::string> PlayfabManager::AddUsernamePassword(std::string username, std::string password,
                                                              std::string email,
                                                              std::function<void()> onInvalidError) {
    bool refused = false;
    std::string answer = co_await AccountAsync(
        "username-password",
        nlohmann::json{{"username", username}, {"password", password}, {"email", email}}.dump(), true,
        [&](const services::BackendError& error) -> std::optional<std::string> {
            if (!CodeIn(error, {1000, 1006, 1011})) return std::nullopt;
            Warning("{}", error.message);
            if (onInvalidError) onInvalidError();
            refused = true;
            return std::string();
        });
    // A refused request leaves the task to whoever handled it: it ends only with the manager.
    if (refused) {
        co_await engine::WaitUntil([] { return false; }, DestroyToken());
        co_return std::string();
    }
    Info("{}", answer);
    co_return answer;
}

engine::Task<std::string> PlayfabManager::LoginWithGoogleAcount() {
    co_return co_await AccountAsync("login-google", "{}", false);
}

engine::Task<std::string> PlayfabManager::LoginWithEmailAsync(std::string email, std::string password) {
    Info("PLAYFAB LOGIN EMAIL !");
    co_return co_await AccountAsync("login-email",
                                    nlohmann::json{{"email", email}, {"password", password}}.dump(), false,
                                    FailLoginOn({1000, 1001, 1005, 1008, 1078, 1142}));
}

engine::Task<std::string> PlayfabManager::LoginWithPlayFab(std::string username, std::string password) {
    co_return co_await AccountAsync("login-username",
                                    nlohmann::json{{"username", username}, {"password", password}}.dump(),
                                    false, FailLoginOn({1000, 1001, 1005, 1008, 1078}));
}

// The listed codes end the task with a plain std::runtime_error, which carries no code, unlike the
// two logins; a caller that needs the reason finds it in lastError. Other codes wait for a retry.
engine::Task<> PlayfabManager::SendAccountRecoveryEmailAsync(std::string email) {
    (void)co_await AccountAsync("recovery-email", nlohmann::json{{"email", email}}.dump(), false,
                                [](const services::BackendError& error) -> std::optional<std::string> {
                                    Warning("{} : {}", error.name, error.message);
                                    if (CodeIn(error, {1000, 1001, 1005, 1325, 1427}))
                                        throw std::runtime_error("SendAcountRecoveryEmail Error");
                                    return std::nullopt;
                                });
    Info("PLAYFAB SendAcountRecoveryEmail");
}

engine::Task<std::string> PlayfabManager::GetAcountInfoAsync(std::string playfabId) {
    std::string answer =
        co_await AccountAsync("account-info", nlohmann::json{{"playFabId", playfabId}}.dump(), true);
    Info("PLAYFAB GetAcountInfo SUCCESS");
    co_return answer;
}

engine::Task<> PlayfabManager::ReportAsync(std::string playfabId) {
    Info("Report {}", playfabId);
    (void)co_await AccountAsync("report-player",
                                nlohmann::json{{"reporteeId", playfabId}, {"comment", ""}}.dump(), true);
    Info("PLAYFAB REPORT PLAYER SUCCESS");
}

void PlayfabManager::OnDestroyed() {
    SingletonComponent::OnDestroyed();
}

}  // namespace qz
