/*
 * Searches for a lobby with bounded retries, connects to its owner and then waits for two flags on
 * the shared OnlineTableState that broadcast handlers set. The seat handler sets the first flag
 * and answers with the player's name; the roster handler sets the second once the host's list
 * contains this connection. Both must be registered before the client starts, while the disconnect
 * handlers are added only after it has connected. Cancellation by the caller leaves the join flow
 * as an exception, whereas search, connection and readiness failures end in the status line's
 * failure routine. The hub list at the top stands apart from this flow.
 */
#include "online/table/OnlineJoiner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/replication/NetworkManager.h"
#include "engine/scene/Object.h"
#include "net/SessionManager.h"
#include "online/table/NetStatusLine.h"
#include "online/table/OnlineHost.h"
#include "online/table/OnlineTableState.h"

namespace qz {

using namespace engine;
using network::LobbyInfoPtr;
using network::LobbyManager;
using network::NetworkErrorCode;
using network::NetworkException;
using network::SessionManager;

// ---- Hubs ----

std::optional<std::string> RegionMatchmaking::Normalize(std::optional<std::string> code) {
    // Missing, empty, blank-only and slash-first codes all come back as nullopt, so a returned
    // code is never empty. For example, " EU/x " is trimmed to "EU/x", lowered to "eu/x" and cut
    // to "eu".
    if (!code || code->empty()) return std::nullopt;
    std::string text = *code;
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // a plain char holding a non-ASCII byte can have.
    const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Without a slash, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('/'));
    if (text.empty()) return std::nullopt;
    return text;
}

// Works on the normalized code, so case, outer blanks and a slash suffix don't matter: "USW/x"
// becomes "usw" and maps to "us". A missing or unlisted code falls through to "asia".
std::string RegionMatchmaking::MapToHub(std::optional<std::string> code) {
    const std::optional<std::string> normal = Normalize(std::move(code));
    const std::string c = normal.value_or("");
    if (c == "jp" || c == "kr") return "jp";
    if (c == "us" || c == "sa" || c == "usw" || c == "cae") return "us";
    if (c == "eu" || c == "ru" || c == "tr" || c == "za" || c == "rue") return "eu";
    return "asia";
}

// Puts the home hub first and then the others in fixed order, skipping the home hub so that no hub
// appears twice. A code of "kr" gives jp, asia, us, eu. The list always holds four hubs because
// MapToHub returns only these names.
RegionMatchmaking::RegionMatchmaking(std::optional<std::string> bestRegionCode)
    : homeHub(MapToHub(std::move(bestRegionCode))) {
    order.push_back(homeHub);
    for (const char* hub : {"asia", "jp", "us", "eu"})
        if (hub != homeHub) order.emplace_back(hub);
}

// At the last hub this returns false and leaves the position alone, so CurrentTarget stays a valid
// index. With four hubs it succeeds three times, taking CurrentNumber from 1 to 4.
bool RegionMatchmaking::Advance() {
    if (position + 1 >= TotalCount()) return false;
    ++position;
    return true;
}

// ---- Searching ----

OnlineTableState& OnlineJoiner::S() {
    return *GetComponent<OnlineTableState>();
}

namespace {

// A token without a game mode searches as mode "0". The quick key is added only for quick
// searches; a password search leaves it out rather than asking for "false", so that key doesn't
// restrict its results.
std::map<std::string, std::string> SearchFilters(const network::ConnectionToken& token, bool quick) {
    std::map<std::string, std::string> filters{
        {OnlineTableState::LobbyKeyVersion, GameManager::SERVER_VERSION},
        {OnlineTableState::LobbyKeyOpen, "true"},
        {OnlineTableState::LobbyKeyMode, token.GameMode.value_or("0")},
    };
    if (quick) filters[OnlineTableState::LobbyKeyQuick] = "true";
    return filters;
}

// An exception_ptr can be examined only by rethrowing it, so this turns the type and code into a
// yes or no. The pointer must not be null; callers pass one they have just caught.
bool IsNoLobby(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException& e) {
        return e.Code() == NetworkErrorCode::NoLobbyFound;
    } catch (...) {
        return false;
    }
}

}  // namespace

Task<LobbyInfoPtr> OnlineJoiner::JoinQuickLobbyWithRetryAsync(network::ConnectionToken connToken,
                                                              CancellationToken ct) {
    network::LobbySearchOptions options;
    options.BucketId = OnlineTableState::LobbyBucketId;
    options.AttributeFilters = SearchFilters(connToken, true);
    // Two attempts at most, with one pause of 0.5 seconds between them.
    for (int attempt = 1; attempt <= MaxQuickLobbySearchAttempts; ++attempt) {
        std::exception_ptr failure;
        try {
            co_return co_await LobbyManager::Instance()->JoinRandomLobbyAsync(options, ct);
        } catch (...) {
            // The error is stored and handled after the catch block because co_await is not
            // allowed inside a handler, and the retry has to await its delay.
            failure = std::current_exception();
        }
        // Only "no lobby found" is worth another try. Any other error, cancellation included, goes
        // to the caller at once, as does the last attempt's own error.
        if (!IsNoLobby(failure) || attempt >= MaxQuickLobbySearchAttempts) std::rethrow_exception(failure);
        Log::Info("[QuickMatch] lobby not found; retry {}/{}", attempt + 1, MaxQuickLobbySearchAttempts);
        co_await Delay(QuickLobbySearchRetryDelay, Clock::Unscaled, ct);
    }
    // Not reached while the attempt limit is at least 1, since the last pass either returns or
    // rethrows.
    throw std::logic_error("Quick lobby search loop completed unexpectedly.");
}

// Follows the same retry scheme as the quick search but is more patient: five attempts with four
// pauses of one second, so the pauses alone add up to four seconds before the final error reaches
// the caller.
Task<LobbyInfoPtr> OnlineJoiner::JoinPasswordLobbyWithRetryAsync(std::string password,
                                                                 network::ConnectionToken connToken,
                                                                 CancellationToken ct) {
    const auto filters = SearchFilters(connToken, false);
    for (int attempt = 1; attempt <= MaxPasswordLobbySearchAttempts; ++attempt) {
        std::exception_ptr failure;
        try {
            co_return co_await LobbyManager::Instance()->JoinByPasswordAsync(
                password, OnlineTableState::LobbyBucketId, filters, ct);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!IsNoLobby(failure) || attempt >= MaxPasswordLobbySearchAttempts) std::rethrow_exception(failure);
        Log::Info("[PasswordMatch] lobby not found; retry {}/{}", attempt + 1,
                  MaxPasswordLobbySearchAttempts);
        co_await Delay(PasswordLobbySearchRetryDelay, Clock::Unscaled, ct);
    }
    throw std::logic_error("Password lobby search loop completed unexpectedly.");
}

// ---- The join flow ----

Task<> OnlineJoiner::ConnectAsClientAsync(CancellationToken ct) {
    OnlineTableState& s = S();
    NetStatusLine& status = s.Status();
    const OnlineMode mode = OnlineTableState::Mode();
    const network::ConnectionToken token = s.Host().BuildConnectionToken();
    // Clears what an earlier session left behind. A flag still set from before would let the
    // readiness wait below finish without this host's seat or roster.
    s.isSeatAssigned = s.isProfileConfirmed = false;
    OnlineTableState::ClearSessionRoster();
    if (!LobbyManager::Instance() || !SessionManager::Instance()) {
        Log::Error("[GameManager] The online managers are missing.");
        co_await status.ConnectFailedAsync();
        co_return;
    }

    LobbyInfoPtr lobby;
    std::exception_ptr failure;
    try {
        if (OnlineModeExtensions::IsPasswordJoinRole(mode)) {
            const std::string password =
                OnlineTableState::System() ? OnlineTableState::System()->OnlinePassword : "";
            lobby = co_await JoinPasswordLobbyWithRetryAsync(password, token, ct);
        } else {
            lobby = co_await JoinQuickLobbyWithRetryAsync(token, ct);
        }
    } catch (const OperationCancelled&) {
        // Cancellation must pass through here, or the general handler below would store it and
        // report it as a failed connection.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (IsNoLobby(failure)) {
            // Only a quick role turns an empty search into hosting, under the same cancellation
            // token. A password role wants one particular table, so for it the empty search is a
            // failure.
            if (OnlineModeExtensions::IsQuickRole(mode))
                co_await s.Host().ConnectAsHostAsync(ct);
            else
                co_await status.ConnectFailedAsync();
            co_return;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            Log::Warning("[GameManager] Lobby join failed: {}", error.what());
        }
        co_await status.ConnectFailedAsync();
        co_return;
    }

    status.Write(NetStatusLine::GetNetworkStatusText(2000));
    // The search took its own copy of the password, so the stored one can go once a lobby is
    // found. A failed search returns earlier and doesn't reach this line.
    if (SystemManager* system = OnlineTableState::System()) system->OnlinePassword.clear();
    SessionManager& sessions = *SessionManager::Instance();
    std::optional<network::ConnectionRejectReason> rejectReason;
    // The callback writes to the local rejectReason, so the subscription is declared after it and
    // is therefore destroyed first. It must be in place before the client starts, or an early
    // rejection would lose its reason.
    Subscription rejections = sessions.OnRejected().Scoped(
        [&rejectReason](network::ConnectionRejectReason reason) { rejectReason = reason; });

    if (lobby && lobby->IsOwner) {
        Log::Error(
            "[GameManager] The lobby found belongs to this very account; a second device of one account "
            "cannot join its own table. Give the second copy its own --data-dir to play against yourself.");
        co_await status.ConnectFailedAsync();
        co_return;
    }

    // Comes before the client starts, so that a seat or roster broadcast arriving right after the
    // connection already finds its handler.
    RegisterClientRosterHandlers();
    bool connected = false;
    try {
        connected = co_await sessions.StartClientAsync(lobby ? lobby->OwnerPuid.value_or("") : "", token, ct);
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        Log::Warning("[GameManager] StartClientAsync failed: {}", error.what());
    }
    if (!connected) {
        // The reason may still be empty here, as when the start threw or returned false without a
        // rejection; it is handed on either way.
        if (rejectReason) Log::Warning("[GameManager] 接続拒否: {}", network::ToString(*rejectReason));
        co_await status.ConnectFailedAsync(rejectReason);
        co_return;
    }

    // Subscribed only after a successful start, so a start that fails is reported by the branch
    // above alone.
    RegisterClientHandlers();
    // Both waits below share this one token, so the ten seconds cover the seat, the roster and the
    // connection check together, not each of them.
    auto readiness = SessionManager::CreateTimeoutTokenSource(ct, ReadinessTimeoutSeconds);
    const CancellationToken ready = readiness.Token();
    std::optional<std::string> problem;
    bool timedOut = false;
    try {
        co_await WaitUntil([&s] { return s.isSeatAssigned && s.isProfileConfirmed; }, ready);
        net::NetworkManager* framework = sessions.NetworkFrameworkManager();
        co_await sessions.WaitUntilConnectionReadyAsync(
            framework ? framework->Client().Connection() : nullptr, "", false, ready);
    } catch (const OperationCancelled&) {
        // The token for these waits ends on the caller's cancellation as well as on the timeout.
        // Looking at ct tells them apart: if it is not cancelled, the time ran out.
        if (ct.IsCancelled()) throw;
        timedOut = true;
    } catch (const NetworkException& error) {
        problem = fmt::format("{} {}", static_cast<int>(error.Code()), error.what());
    }
    if (timedOut || problem) {
        if (timedOut)
            Log::Warning("[GameManager] Player profile confirmation or connection readiness timed out.");
        else
            Log::Warning("[GameManager] Client readiness failed: {}", *problem);
        // Takes ct rather than the readiness token, which after a timeout is already cancelled.
        co_await sessions.StopAsync(ct);
        co_await status.ConnectFailedAsync();
        co_return;
    }

    s.isConnectFailureHandling = false;
    if (s.manager) s.manager->isNetInitialized = true;
    if (OnlineModeExtensions::IsFreeMulti(mode))
        status.UpdateNetStats_FreeMultiClient();
    else
        status.Write(NetStatusLine::GetNetworkStatusText(2002));
}

void OnlineJoiner::RegisterClientRosterHandlers() {
    // Repeated calls do nothing until UnregisterNetworkHandlers resets the flag. Without a network
    // manager the flag stays false, so a later call can still register.
    if (clientRosterHandlersRegistered) return;
    net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
    if (!framework) return;
    seatHandler = framework->Client().RegisterBroadcast<network::PlayerSeatAssignmentBroadcast>(
        [this](const network::PlayerSeatAssignmentBroadcast& assignment, net::Channel) {
            OnSeatAssignmentReceived(assignment);
        });
    rosterHandler = framework->Client().RegisterBroadcast<network::PlayerRosterBroadcast>(
        [this](const network::PlayerRosterBroadcast& roster, net::Channel) { OnRosterReceived(roster); });
    clientRosterHandlersRegistered = true;
}

// Accepts seats 0 to 3; any other index is logged and changes nothing, so the readiness wait goes
// on. The net ID is set to the same number as the seat, so seat 2 also means net ID 2.
void OnlineJoiner::OnSeatAssignmentReceived(const network::PlayerSeatAssignmentBroadcast& assignment) {
    if (assignment.SeatIndex < 0 || assignment.SeatIndex > 3) {
        Log::Warning("[GameManager] 不正な席番号を受信: {}", assignment.SeatIndex);
        return;
    }
    OnlineTableState& s = S();
    SystemManager* system = OnlineTableState::System();
    if (system) {
        system->SetMySeatIndex(assignment.SeatIndex);
        system->SetMyNetID(static_cast<uint32_t>(assignment.SeatIndex));
    }
    s.isSeatAssigned = true;
    // The profile is sent in answer to the seat, with "Player" as the name when there is no system
    // manager.
    if (net::NetworkManager* framework = GameManager::NetworkFrameworkManager())
        framework->Client().Broadcast(
            network::PlayerProfileBroadcast{system ? system->GetNickName() : std::string("Player")});
}

// Everything is parsed into local lists before the table state is touched, so a malformed roster
// throws early, is logged and leaves the previous one in place. A missing payload or a JSON null
// counts as an empty roster.
void OnlineJoiner::OnRosterReceived(const network::PlayerRosterBroadcast& roster) {
    OnlineTableState& s = S();
    try {
        const nlohmann::json list = nlohmann::json::parse(roster.Json.value_or("[]"));
        std::vector<network::OnlinePlayerRoster::Entry> entries;
        if (!list.is_null()) {
            if (!list.is_array()) throw std::runtime_error("the roster is not a list");
            for (const auto& item : list) {
                network::OnlinePlayerRoster::Entry e;
                // Seat and connection numbers are required: at() throws when one is missing, which
                // rejects the whole roster. A missing or non-string name stays unset, and a
                // missing bot mark means false.
                e.SeatIndex = item.at("SeatIndex").get<int32_t>();
                e.ConnectionId = item.at("ConnectionId").get<int32_t>();
                if (item.contains("DisplayName") && item["DisplayName"].is_string())
                    e.DisplayName = item["DisplayName"].get<std::string>();
                e.IsBot = item.value("IsBot", false);
                entries.push_back(std::move(e));
            }
        }
        // In seat order, keeping the host's order among equal seats (a short list: insertion).
        for (size_t i = 1; i < entries.size(); ++i)
            for (size_t j = i; j > 0 && entries[j].SeatIndex < entries[j - 1].SeatIndex; --j)
                std::swap(entries[j], entries[j - 1]);
        net::NetworkManager* framework = GameManager::NetworkFrameworkManager();
        const net::ConnectionPtr& own = framework ? framework->Client().Connection() : nullptr;
        std::vector<ConnectData> players;
        std::optional<int> ownSeat;
        for (const auto& e : entries) {
            // Bots are left out, so a position in players is not a seat number. With connection 5
            // on seat 0, a bot on seat 1 and connection 7 on seat 2, players has two entries, and
            // a client whose ID is 7 gets ownSeat 2.
            if (e.IsBot) continue;
            players.emplace_back(e.ConnectionId, e.DisplayName.value_or(""));
            if (own && e.ConnectionId == own->ClientId()) ownSeat = e.SeatIndex;
        }
        s.host_connectDatas = std::move(players);
        // Recomputed with each roster, so one that no longer lists this connection, or an empty
        // one, takes the confirmation back.
        s.isProfileConfirmed = ownSeat.has_value();
        // The host may renumber the seats when a battle starts: the own entry is where this player sits.
        if (ownSeat && *ownSeat >= 0 && *ownSeat <= 3)
            if (SystemManager* system = OnlineTableState::System()) {
                system->SetMySeatIndex(*ownSeat);
                system->SetMyNetID(static_cast<uint32_t>(*ownSeat));
            }
        if (OnlineModeExtensions::IsFreeMulti(OnlineTableState::Mode()))
            s.Status().UpdateNetStats_FreeMultiClient();
    } catch (const std::exception& error) {
        Log::Warning("[GameManager] プレイヤー台帳の読込に失敗: {}", error.what());
    }
}

void OnlineJoiner::RegisterClientHandlers() {
    // An ID of -1 means not subscribed. The two IDs are set and reset together, so checking one is
    // enough to avoid subscribing twice.
    if (clientDisconnectSubscription != -1 || !SessionManager::Instance()) return;
    clientDisconnectSubscription =
        SessionManager::Instance()->OnDisconnected().Subscribe(this, [this] { OnClientDisconnected(); });
    // A host loses its table when its link to the service goes: the same notice and way back.
    sessionEndSubscription = SessionManager::Instance()->OnSessionEnded().Subscribe(
        this, [this](const network::SessionEndInfo& end) {
            // Other end reasons are ignored here; only a lost link leads to the failure notice.
            if (end.Reason == network::SessionEndReason::Disconnected) OnClientDisconnected();
        });
}

void OnlineJoiner::OnClientDisconnected() {
    OnlineTableState& s = S();
    // A player already on the way back to the title must not get a failure notice for a disconnect
    // that belongs to leaving.
    if (s.IsExitingToTitle()) return;
    // This runs as a plain event callback that cannot await, so the task is started and left to
    // finish by itself.
    s.Status().ConnectFailedAsync().Forget();
}

// Undoes both registration methods and resets their guards, so the next join can register again.
// The IDs go back to -1 even when the session manager no longer exists and there is nothing to
// unsubscribe from.
void OnlineJoiner::UnregisterNetworkHandlers() {
    seatHandler.Dispose();
    rosterHandler.Dispose();
    clientRosterHandlersRegistered = false;
    if (clientDisconnectSubscription != -1 && SessionManager::Instance())
        SessionManager::Instance()->OnDisconnected().Unsubscribe(clientDisconnectSubscription);
    if (sessionEndSubscription != -1 && SessionManager::Instance())
        SessionManager::Instance()->OnSessionEnded().Unsubscribe(sessionEndSubscription);
    clientDisconnectSubscription = sessionEndSubscription = -1;
}

}  // namespace qz
