/*
 * Takes a hosted table from the lobby into its battle scene, by countdown or on demand.
 * StartHostMatchWait, CancelHostMatchWait and HOST_MatchWaitAsync work on one cancellation source
 * and on the timer in OnlineTableState, and both ways to a battle meet in OnlineGameStartAsync.
 * That coroutine closes admission, compacts the shared roster, picks the scene from the new head
 * count and loads it. isOnlineGameStarting is set before its first await, which keeps a second
 * start out, and is cleared again when the load fails.
 */
#include "online/table/MatchStarter.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "net/LobbyManager.h"
#include "net/SessionManager.h"
#include "online/table/NetStatusLine.h"
#include "online/table/OnlineHost.h"
#include "online/table/OnlineTableState.h"

namespace qz {

using namespace engine;
using network::LobbyManager;
using network::SessionManager;

OnlineTableState& MatchStarter::S() {
    return *GetComponent<OnlineTableState>();
}

int MatchStarter::SeatedMembers() {
    return static_cast<int>(S().host_MemberCount);
}

const char* MatchStarter::BattleSceneFor(int confirmedMembers) {
    switch (confirmedMembers) {
        case 3: return "GameNet_3p";
        case 4: return "GameNet_4p";
        default: return "GameNet_2p";
    }
}

std::shared_ptr<network::OnlinePlayerRoster> MatchStarter::CompactRoster(
    const network::OnlinePlayerRoster& roster) {
    auto compact = std::make_shared<network::OnlinePlayerRoster>(roster.Capacity());
    bool hostSeated = false;
    for (const auto& entry : roster.GetEntries()) {
        if (entry.IsBot) continue;
        // The first entry that is not a bot takes the host's seat, so the order of GetEntries
        // decides who is host in the new roster.
        if (!hostSeated) {
            compact->ReserveHost(entry.DisplayName, entry.ConnectionId);
            hostSeated = true;
            continue;
        }
        int seat = -1;
        compact->TryReserveConnection(entry.ConnectionId, 0.0f, seat);
        compact->TryConfirmProfile(entry.ConnectionId, entry.DisplayName, seat);
    }
    return compact;
}

// Also runs while the component is destroyed, so the table state is looked up with a null check
// instead of through S(), which dereferences it.
void MatchStarter::CancelHostMatchWait() {
    if (hostMatchWaitCts) hostMatchWaitCts->Cancel();
    hostMatchWaitCts.reset();
    if (OnlineTableState* s = GetComponent<OnlineTableState>()) s->host_MatchWaitTimer = 0;
}

// Each successful call starts the countdown afresh: a third player who joins with 4 seconds left
// puts it back to 10.
void MatchStarter::StartHostMatchWait() {
    OnlineTableState& s = S();
    if (s.isOnlineGameStarting || SeatedMembers() < 2) {
        CancelHostMatchWait();
        return;
    }
    CancelHostMatchWait();
    s.host_MatchWaitTimer = MatchWaitSeconds;
    s.Status().UpdateNetStats_Host(true);
    hostMatchWaitCts = std::make_unique<CancellationSource>(CancellationSource::Linked({DestroyToken()}));
    HOST_MatchWaitAsync(hostMatchWaitCts->Token()).Forget();
}

Task<> MatchStarter::HOST_MatchWaitAsync(CancellationToken ct) {
    OnlineTableState& s = S();
    try {
        while (SeatedMembers() >= 2 && SeatedMembers() < s.Host().GetSessionMaxClients() &&
               s.host_MatchWaitTimer > 0) {
            co_await Delay(1.0f, Clock::Scaled, ct);
            // A cancelled wait stops before it touches the timer; a newer wait may be counting on
            // the same field by then, and two loops would run it down twice as fast.
            ct.ThrowIfCancelled();
            if (SeatedMembers() < 2) co_return;
            s.host_MatchWaitTimer -= 1;
            s.Status().UpdateNetStats_Host(true);
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
    // From 10, ten one-second steps bring the timer to 0 and the start follows. A full table also
    // ends the loop, but with time left nothing starts here: OnlineHost starts that game when the
    // last profile arrives.
    if (s.host_MatchWaitTimer <= 0 && SeatedMembers() >= 2) Online_GameStart();
}

void MatchStarter::Online_GameStart() {
    OnlineGameStartAsync(DestroyToken()).Forget();
}

Task<> MatchStarter::OnlineGameStartAsync(CancellationToken ct) {
    OnlineTableState& s = S();
    if (!GameManager::NetIsServer() || s.isOnlineGameStarting || SeatedMembers() < 2) co_return;
    s.isOnlineGameStarting = true;
    CancelHostMatchWait();
    SessionManager& sessions = *SessionManager::Instance();
    sessions.SetRemoteAdmissionOpen(false);
    s.roomProperties[OnlineTableState::LobbyKeyOpen] = "false";
    // Whoever has not sent a name by now does not play; the others sit from seat 0 without gaps.
    if (OnlineTableState::playerRoster) {
        auto& roster = OnlineTableState::playerRoster;
        for (int seat = 1; seat < roster->Capacity(); ++seat) {
            const auto& slot = roster->SlotAt(seat);
            if (slot.State != network::OnlinePlayerRoster::SlotState::PendingProfile) continue;
            if (net::NetworkManager* framework = GameManager::NetworkFrameworkManager())
                if (auto connection = framework->Server().FindClient(slot.ConnectionId))
                    connection->Disconnect(true);
        }
        // The reference replaces the shared roster itself. The sync has to come before the scene
        // is chosen, because it recounts host_MemberCount; with isOnlineGameStarting set it also
        // leaves the room closed when a seat is free.
        roster = CompactRoster(*roster);
        s.Host().SyncRosterState();
    }
    const char* scene = BattleSceneFor(SeatedMembers());
    std::string failure;
    try {
        if (LobbyManager::Instance())
            co_await LobbyManager::Instance()->SetLobbyAttributeAsync(OnlineTableState::LobbyKeyOpen, "false",
                                                                      ct);
        co_await sessions.LoadGlobalSceneAsync(scene, true, ct);
        co_return;
    } catch (const OperationCancelled&) {
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Log::Error("[GameManager] Failed to start online game: {}", failure);
    s.isOnlineGameStarting = false;
    // The compacted roster stays in place, so admission reopens if it has a free seat: three
    // players at a table for four reopen it, four do not.
    const bool open = OnlineTableState::playerRoster && OnlineTableState::playerRoster->HasFreeSeat();
    sessions.SetRemoteAdmissionOpen(open);
    s.roomProperties[OnlineTableState::LobbyKeyOpen] = open ? "true" : "false";
    OnlineHost::UpdateRoomPropertyAsync(OnlineTableState::LobbyKeyOpen, open ? "true" : "false");
    s.Status().UpdateNetStats_Host(false);
}

// A host may leave while nobody else is seated, a client while its net id is still 0.
bool MatchStarter::CanExitMatching() const {
    if (!GameManager::OnlineModeSelected()) return false;
    const OnlineTableState& s = *GetComponent<OnlineTableState>();
    if (GameManager::NetIsServer()) return s.host_MemberCount <= 1;
    const SystemManager* system = OnlineTableState::System();
    return !system || system->MyNetID() == 0;
}

void MatchStarter::OnStartButton() {
    if (SystemManager* system = OnlineTableState::System()) system->PlayDecideSE();
    if (SeatedMembers() < 2) {
        if (OnlineTableState* s = GetComponent<OnlineTableState>(); s && s->manager)
            s->manager->ExitToTitle();
        return;
    }
    Online_GameStart();
}

}  // namespace qz
