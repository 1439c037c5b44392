/*
 * Creates, finds, joins and leaves lobbies through the online service and keeps one record of the
 * current lobby up to date. Public operations queue on operationGate, and the helpers they share,
 * such as Search, JoinOne and FetchLobbyDetails, expect the caller to hold it. Service notices do
 * not take the gate: they may clear the current lobby at once or ask RefreshLoop to read it again.
 * For that reason code that resumes after a wait compares the current lobby's id before replacing
 * the record. Records are released when they are replaced or when a newer search makes them stale.
 */
#include "net/LobbyManager.h"

#include <openssl/evp.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "net/NetworkManager.h"
#include "net/OnlinePlatform.h"

namespace qz::network {

using engine::CancellationToken;
using engine::Task;
using services::MemberStatus;

namespace {

// A function-local static is built on first use, so the salt is ready even for a caller that runs
// during static initialization.
std::string& Salt() {
    static std::string salt = "tavern.hush:";
    return salt;
}

// Requests go to a client that is never linked when there is no platform, so that they fail as the
// service would when it cannot be reached.
services::OnlineClient& Unlinked() {
    static services::OnlineClient client({"127.0.0.1", 0, 5000});
    return client;
}

NetworkException Failure(NetworkErrorCode code, const char* text, OnlineResult result) {
    return NetworkException(code, WithResult(text, result), result);
}

}  // namespace

// The client is borrowed, not owned. localPuid is a copy and is empty when nobody is logged in.
struct LobbyManager::Link {
    services::OnlineClient* client;
    std::string localPuid;
};

LobbyManager::Link LobbyManager::UseService() const {
    OnlinePlatform* platform = OnlinePlatform::For(this);
    if (!platform) return {&Unlinked(), {}};
    return {&platform->Online(), platform->LocalUserId().value_or(std::string())};
}

// ---- Password ----

const std::string& LobbyManager::PasswordSalt() {
    return Salt();
}

// Host and joiner need the same salt: the search compares hashes, so lobbies created under another
// salt are no longer found by their password.
void LobbyManager::SetPasswordSalt(std::string salt) {
    Salt() = std::move(salt);
}

// Gives the SHA-256 of salt plus password as 64 upper-case hex digits; a byte 0xA7 becomes "A7".
// No password and an empty one give the same hash.
std::string LobbyManager::HashPassword(const std::optional<std::string>& password) {
    const std::string text = Salt() + password.value_or(std::string());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += Hex[digest[i] >> 4];
        out += Hex[digest[i] & 15];
    }
    return out;
}

// ---- Records ----

LobbyInfoPtr LobbyManager::BuildLobbyInfo(const services::LobbyDetails& details,
                                          const std::string& localPuid) const {
    // A record without an id could not be joined or matched with notices, so callers get null and
    // must check for it.
    if (details.lobbyId.empty()) return nullptr;
    auto info = std::make_shared<LobbyInfo>();
    info->LobbyId = details.lobbyId;
    if (!details.owner.empty()) info->OwnerPuid = details.owner;
    // A negative limit becomes 0, which JoinFromSearch treats as full. Cast directly, -1 would
    // turn into 4294967295 free places.
    info->MaxMembers = uint32_t(std::max(details.maxMembers, 0));
    info->MemberCount = uint32_t(details.members.size());
    info->BucketId = details.bucket;
    // OwnerPuid is set only when it is not empty, so an empty local id cannot pass for the owner.
    info->IsOwner = info->OwnerPuid && *info->OwnerPuid == localPuid;
    for (const auto& [key, value] : details.attributes)
        if (key != LobbyConstants::AttrPassword) info->Attributes[key] = value;
    for (const std::string& member : details.members)
        info->Members.push_back({member, info->OwnerPuid && member == *info->OwnerPuid});
    info->Details = std::make_shared<const services::LobbyDetails>(details);
    return info;
}

void LobbyManager::ReleaseSearchResults() {
    if (!lastSearchResults) return;
    for (auto& result : *lastSearchResults) result->Release();
    lastSearchResults.reset();
}

// Takes over the record and releases the one it replaces. Setting the same record again must not
// release it, hence the comparison.
void LobbyManager::SetCurrent(LobbyInfoPtr lobby) {
    LobbyInfoPtr old = currentLobby.Value();
    if (old && old != lobby) old->Release();
    currentLobby.Set(std::move(lobby));
}

// Used where the caller is already failing or cancelled: the leave is sent, but its outcome is not
// reported.
void LobbyManager::LeaveWithoutWaiting(const std::string& lobbyId) {
    UseService().client->Leave(lobbyId).Forget();
}

// ---- Creating ----

Task<LobbyInfoPtr> LobbyManager::CreateLobbyAsync(LobbyCreateOptions options, CancellationToken ct) {
    co_await operationGate.WaitAsync(ct);
    // Gives the gate back on every way out, exceptions included; otherwise later operations would
    // wait forever.
    GateHold hold(operationGate);
    if (options.Attributes.contains(LobbyConstants::AttrPassword))
        throw NetworkException(
            NetworkErrorCode::LobbyCreateFailed,
            "'PASSWORD' is a reserved attribute key. Use LobbyCreateOptions.Password instead.");
    Link link = UseService();
    auto created =
        co_await link.client->CreateLobby(options.BucketId, options.MaxMembers, options.IsPublic, {});
    // Cancellation is looked at before the result because the lobby may exist by now. It is left
    // again, so that a caller who gave up is not still a member.
    if (ct.IsCancelled()) {
        if (created) LeaveWithoutWaiting(created.value.lobbyId);
        throw engine::OperationCancelled();
    }
    if (!created)
        throw Failure(NetworkErrorCode::LobbyCreateFailed, "CreateLobby failed: {0}", created.result);
    const std::string lobbyId = created.value.lobbyId;
    LobbyInfoPtr info;
    try {
        std::map<std::string, std::string> attributes = options.Attributes;
        // An empty password counts as none, so the lobby gets no password attribute and a search
        // by password does not match it.
        if (options.Password && !options.Password->empty())
            attributes[LobbyConstants::AttrPassword] = HashPassword(options.Password);
        if (!attributes.empty()) co_await ApplyAttributes(lobbyId, attributes, ct);
        info = co_await FetchLobbyDetails(lobbyId, ct);
    } catch (...) {
        // A co_await is not allowed inside a catch block, so the half-prepared lobby is left
        // without waiting for the answer.
        LeaveWithoutWaiting(lobbyId);
        throw;
    }
    SetCurrent(info);
    co_return info;
}

// The parameters are taken by value because the coroutine outlives the call expression; references
// to temporaries would dangle after the first suspension.
Task<> LobbyManager::ApplyAttributes(std::string lobbyId, std::map<std::string, std::string> attributes,
                                     CancellationToken ct) {
    auto updated = co_await UseService().client->SetAttributes(lobbyId, std::move(attributes));
    ct.ThrowIfCancelled();
    if (!updated)
        throw Failure(NetworkErrorCode::LobbyAttributeUpdateFailed, "UpdateLobby failed: {0}",
                      updated.result);
}

Task<LobbyInfoPtr> LobbyManager::FetchLobbyDetails(std::string lobbyId, CancellationToken ct) {
    co_await engine::NextFrame(ct);
    // The service is looked up after the frame wait, so no client pointer is carried across it.
    Link link = UseService();
    auto details = co_await link.client->Details(lobbyId);
    ct.ThrowIfCancelled();
    if (!details)
        throw Failure(NetworkErrorCode::LobbySearchFailed, "CopyLobbyDetailsHandle failed: {0}",
                      details.result);
    LobbyInfoPtr info = BuildLobbyInfo(details.value, link.localPuid);
    if (!info)
        throw NetworkException(NetworkErrorCode::LobbySearchFailed,
                               "Failed to read lobby details: " + lobbyId);
    co_return info;
}

// ---- Searching and joining ----

Task<std::vector<LobbyInfoPtr>> LobbyManager::SearchLobbiesAsync(LobbySearchOptions options,
                                                                 CancellationToken ct) {
    co_await operationGate.WaitAsync(ct);
    GateHold hold(operationGate);
    co_return co_await Search(std::move(options), ct);
}

// Leaves the gate to its callers, since JoinFromSearch already holds it here. Earlier results are
// released before the service is asked, so they are gone even if this search fails.
Task<std::vector<LobbyInfoPtr>> LobbyManager::Search(LobbySearchOptions options, CancellationToken ct) {
    ReleaseSearchResults();
    Link link = UseService();
    auto found = co_await link.client->Search(options.BucketId, options.AttributeFilters, options.MaxResults);
    ct.ThrowIfCancelled();
    if (!found) throw Failure(NetworkErrorCode::LobbySearchFailed, "Find failed: {0}", found.result);
    std::vector<LobbyInfoPtr> results;
    for (const services::LobbyDetails& details : found.value)
        if (LobbyInfoPtr info = BuildLobbyInfo(details, link.localPuid)) results.push_back(info);
    // Caller and manager share these records. The next search or a successful join releases them,
    // and a list kept longer than that can no longer be joined from.
    lastSearchResults = results;
    onLobbyListUpdated.Raise(results);
    co_return results;
}

Task<LobbyInfoPtr> LobbyManager::JoinLobbyAsync(LobbyInfoPtr lobby, CancellationToken ct) {
    if (!lobby) throw std::invalid_argument("lobby");
    co_await operationGate.WaitAsync(ct);
    GateHold hold(operationGate);
    co_return co_await JoinOne(std::move(lobby), ct);
}

Task<LobbyInfoPtr> LobbyManager::JoinOne(LobbyInfoPtr lobby, CancellationToken ct) {
    // A released record has lost its details, so the join is refused here without asking the
    // service.
    if (!lobby->Details)
        throw NetworkException(NetworkErrorCode::LobbyJoinFailed,
                               "Stale search result: the lobby handle has been released. Search again.");
    auto joined = co_await UseService().client->Join(lobby->LobbyId);
    if (ct.IsCancelled()) {
        if (joined) LeaveWithoutWaiting(lobby->LobbyId);
        throw engine::OperationCancelled();
    }
    if (!joined) throw Failure(NetworkErrorCode::LobbyJoinFailed, "JoinLobby failed: {0}", joined.result);
    // Falls back on the id that was asked for when the reply carries none.
    const std::string lobbyId = joined.value.lobbyId.empty() ? lobby->LobbyId : joined.value.lobbyId;
    // Happens only once the service has accepted the join. After a refusal the other results keep
    // their details, which lets JoinFromSearch go on to its next candidate.
    ReleaseSearchResults();
    LobbyInfoPtr info;
    try {
        info = co_await FetchLobbyDetails(lobbyId, ct);
    } catch (...) {
        // The service already counts the player as a member, so a failure to read the details has
        // to undo the join.
        LeaveWithoutWaiting(lobbyId);
        throw;
    }
    SetCurrent(info);
    co_return info;
}

Task<LobbyInfoPtr> LobbyManager::JoinFromSearch(LobbySearchOptions options, CancellationToken ct) {
    std::vector<LobbyInfoPtr> results = co_await Search(std::move(options), ct);
    // The fullest lobbies with room first; equal ones in the order the search gave.
    std::vector<std::pair<size_t, LobbyInfoPtr>> candidates;
    for (size_t i = 0; i < results.size(); ++i)
        if (results[i]->MemberCount < results[i]->MaxMembers) candidates.emplace_back(i, results[i]);
    // The search index breaks ties because std::sort does not keep equal elements in order.
    // Lobbies of 2/4, 3/4, 4/4 and 3/8 are tried as 3/4, 3/8, 2/4; the full one was dropped above.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        if (a.second->MemberCount != b.second->MemberCount)
            return a.second->MemberCount > b.second->MemberCount;
        return a.first < b.first;
    });
    for (auto& [order, candidate] : candidates) {
        try {
            co_return co_await JoinOne(candidate, ct);
        } catch (const NetworkException& error) {
            // Gone or filled since the search: try the next one.
            if (error.EosResult() != OnlineResult::NotFound &&
                error.EosResult() != OnlineResult::LobbyTooManyPlayers)
                throw;
        }
    }
    // Reached with no candidates or after all of them were refused. The records handed out by this
    // search become stale here.
    ReleaseSearchResults();
    throw NetworkException(NetworkErrorCode::NoLobbyFound, "No joinable lobby found.");
}

Task<LobbyInfoPtr> LobbyManager::JoinRandomLobbyAsync(LobbySearchOptions options, CancellationToken ct) {
    co_await operationGate.WaitAsync(ct);
    GateHold hold(operationGate);
    co_return co_await JoinFromSearch(std::move(options), ct);
}

Task<LobbyInfoPtr> LobbyManager::JoinByPasswordAsync(std::string password, std::string bucketId,
                                                     CancellationToken ct) {
    // Not a coroutine itself: it passes on the task of the overload below with no extra filters.
    return JoinByPasswordAsync(std::move(password), std::move(bucketId), {}, ct);
}

Task<LobbyInfoPtr> LobbyManager::JoinByPasswordAsync(std::string password, std::string bucketId,
                                                     std::map<std::string, std::string> additionalFilters,
                                                     CancellationToken ct) {
    LobbySearchOptions options;
    options.BucketId = std::move(bucketId);
    options.MaxResults = 20;
    options.AttributeFilters = std::move(additionalFilters);
    // Written last, so an entry under the same key in additionalFilters cannot replace the hash.
    options.AttributeFilters[LobbyConstants::AttrPassword] = HashPassword(password);
    co_await operationGate.WaitAsync(ct);
    GateHold hold(operationGate);
    co_return co_await JoinFromSearch(std::move(options), ct);
}

// ---- The current lobby ----

Task<> LobbyManager::LeaveLobbyAsync(CancellationToken ct) {
    co_await operationGate.WaitAsync(ct);
    GateHold hold(operationGate);
    LobbyInfoPtr current = currentLobby.Value();
    if (!current) throw NetworkException(NetworkErrorCode::NotInLobby, "Not currently in a lobby.");
    auto left = co_await UseService().client->Leave(current->LobbyId);
    // The record is cleared before cancellation is checked, because the service has already let
    // the player go. The id is compared again since a notice may have changed the current lobby
    // during the wait.
    if (left && currentLobby.Value() && currentLobby.Value()->LobbyId == current->LobbyId)
        SetCurrent(nullptr);
    ct.ThrowIfCancelled();
    if (!left) throw Failure(NetworkErrorCode::LobbyLeaveFailed, "LeaveLobby failed: {0}", left.result);
}

Task<> LobbyManager::SetLobbyAttributeAsync(std::string key, std::string value, CancellationToken ct) {
    // Only CreateLobbyAsync writes this key, and it stores a hash there; a plain value would never
    // match a password search.
    if (key == LobbyConstants::AttrPassword)
        throw NetworkException(NetworkErrorCode::LobbyAttributeUpdateFailed,
                               "'PASSWORD' is a reserved attribute key.");
    co_await operationGate.WaitAsync(ct);
    GateHold hold(operationGate);
    LobbyInfoPtr current = currentLobby.Value();
    if (!current) throw NetworkException(NetworkErrorCode::NotInLobby, "Not currently in a lobby.");
    co_await ApplyAttributes(current->LobbyId, {{key, value}}, ct);
    // Reads the lobby back instead of editing the record, so members and other attributes are
    // brought up to date as well.
    LobbyInfoPtr fresh = co_await FetchLobbyDetails(current->LobbyId, ct);
    if (currentLobby.Value() && currentLobby.Value()->LobbyId == fresh->LobbyId)
        SetCurrent(fresh);
    else
        fresh->Release();
}

Task<> LobbyManager::KickMemberAsync(std::string targetPuid, CancellationToken ct) {
    co_await operationGate.WaitAsync(ct);
    GateHold hold(operationGate);
    LobbyInfoPtr current = currentLobby.Value();
    if (!current) throw NetworkException(NetworkErrorCode::NotInLobby, "Not currently in a lobby.");
    // The record is not touched here; the member list changes when a Kicked notice reaches
    // OnMemberStatus and causes a refresh.
    auto kicked = co_await UseService().client->Kick(current->LobbyId, targetPuid);
    ct.ThrowIfCancelled();
    if (!kicked) throw Failure(NetworkErrorCode::LobbyKickFailed, "KickMember failed: {0}", kicked.result);
}

// ---- Notices ----

void LobbyManager::OnStart() {
    NetworkManager* network = GetComponent<NetworkManager>();
    if (!network) network = NetworkManager::Instance();
    // Notices need a logged-in platform. If login is already done, its event may not come again,
    // so registration happens at once; otherwise it waits for the event.
    if (network && network->IsLoggedIn()) {
        RegisterNotifications();
        return;
    }
    if (network) onLoggedInSubscription = network->OnLoggedIn().Scoped([this] { RegisterNotifications(); });
}

void LobbyManager::RegisterNotifications() {
    // A second login raises the event again, and without this flag each notice would be handled
    // twice. The flag is set only once a platform is found, so an early call leaves a later one
    // free to succeed.
    if (notificationsRegistered) return;
    OnlinePlatform* platform = OnlinePlatform::For(this);
    if (!platform) return;
    notificationsRegistered = true;
    notifications.push_back(platform->lobbyUpdated.Scoped([this](std::string id) { OnLobbyNotice(id); }));
    notifications.push_back(
        platform->memberUpdated.Scoped([this](std::string id, std::string) { OnLobbyNotice(id); }));
    notifications.push_back(
        platform->memberStatus.Scoped([this](std::string id, std::string target, MemberStatus status) {
            OnMemberStatus(id, target, status);
        }));
    // Without its link to the service the player is in no lobby any more.
    notifications.push_back(platform->disconnected.Scoped([this] {
        if (!currentLobby.Value()) return;
        SetCurrent(nullptr);
        onKicked.Raise();
    }));
}

void LobbyManager::OnLobbyNotice(const std::string& lobbyId) {
    if (currentLobby.Value() && currentLobby.Value()->LobbyId == lobbyId) RequestRefresh();
}

void LobbyManager::OnMemberStatus(const std::string& lobbyId, const std::string& target,
                                  MemberStatus status) {
    if (!currentLobby.Value() || currentLobby.Value()->LobbyId != lobbyId) return;
    OnlinePlatform* platform = OnlinePlatform::For(this);
    // With no platform or no logged-in user this is false, and a kick is then handled as another
    // member's departure.
    const bool local = platform && platform->LocalUserId() == target;
    switch (status) {
        case MemberStatus::Joined:
            onMemberJoined.Raise(LobbyMember{target, false});
            RequestRefresh();
            return;
        case MemberStatus::Left:
        case MemberStatus::Disconnected:
            onMemberLeft.Raise(LobbyMember{target, false});
            RequestRefresh();
            return;
        case MemberStatus::Kicked:
            // Someone else's kick is a departure like any other. The local player's own kick falls
            // through and ends the lobby just as closing it does.
            if (!local) {
                onMemberLeft.Raise(LobbyMember{target, false});
                RequestRefresh();
                return;
            }
            [[fallthrough]];
        case MemberStatus::Closed:
            // Cleared before the event, so listeners to onKicked already find no current lobby.
            SetCurrent(nullptr);
            onKicked.Raise();
            return;
        case MemberStatus::Promoted:
            // The event comes before the new record: IsOwner still shows the old owner until the
            // refresh has run.
            onOwnerChanged.Raise(target);
            RequestRefresh();
            return;
    }
}

void LobbyManager::RequestRefresh() {
    // Requests merge into one flag. If five notices arrive while a fetch is under way, the running
    // loop does one more fetch, not five.
    refreshRequested = true;
    if (!refreshLoopRunning && !destroyCts.IsCancelled()) RefreshLoop(destroyCts.Token()).Forget();
}

Task<> LobbyManager::RefreshLoop(CancellationToken ct) {
    refreshLoopRunning = true;
    // Runs however the coroutine ends, by exception or cancellation too, so the running flag
    // cannot stay set and block later refreshes. A request left over at that point starts a new
    // loop unless the manager is being destroyed.
    struct Finish {
        LobbyManager* self;
        ~Finish() {
            self->refreshLoopRunning = false;
            if (self->refreshRequested && !self->destroyCts.IsCancelled()) self->RequestRefresh();
        }
    } finish{this};
    while (refreshRequested && !ct.IsCancelled()) {
        // Cleared before the waits, so a notice that arrives during the fetch sets it again and
        // the data is read once more.
        refreshRequested = false;
        co_await operationGate.WaitAsync(ct);
        // Lives inside the loop body, so each pass, including one ended by continue, frees the
        // gate before the next pass waits for it.
        GateHold hold(operationGate);
        LobbyInfoPtr current = currentLobby.Value();
        if (!current) continue;
        LobbyInfoPtr fresh;
        try {
            fresh = co_await FetchLobbyDetails(current->LobbyId, ct);
        } catch (const NetworkException&) {
            continue;  // keep the record until the next notice
        }
        // The lobby may have been closed or replaced during the fetch; adopting the answer would
        // bring back one the player has left.
        if (!currentLobby.Value() || currentLobby.Value()->LobbyId != current->LobbyId) {
            fresh->Release();
            continue;
        }
        SetCurrent(fresh);
        onLobbyUpdated.Raise(fresh);
    }
}

void LobbyManager::OnDestroyed() {
    // Comes first, so that a refresh loop ending from here on does not start another one. The
    // subscriptions go next, because their handlers capture this object.
    destroyCts.Cancel();
    onLoggedInSubscription = {};
    notifications.clear();
    SetCurrent(nullptr);
    ReleaseSearchResults();
    SingletonComponent::OnDestroyed();
}

}  // namespace qz::network
