// The state one grilling scene's online flows share: who is at the table, the room number, the lobby
// attributes the host last wrote, the flags of the connection and the spawned players. It sits on the
// game manager's object beside the flows, which are components of that object too, so that every wait
// of theirs ends with the scene. The host's seat roster alone outlives the scene: it is carried from the
// lobby table into the battle.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/replication/NetworkObject.h"
#include "engine/scene/Component.h"
#include "match/GameManager.h"
#include "online/roster/OnlinePlayerRoster.h"
#include "online/table/OnlineModeExtensions.h"
#include "online/table/OnlineSceneParts.h"

namespace qz {

class OnlineHost;
class OnlineJoiner;
class OnlineSpawner;
class MatchStarter;
class NetStatusLine;
class OnlineResult;

// One player of the table as the host lists it (and a joiner reads it from the roster).
struct ConnectData {
    int32_t connectID = 0;
    std::string UserName;
    ConnectData(int32_t id, std::string_view name);
};

class OnlineTableState final : public engine::Component {
public:
    static constexpr const char* LobbyBucketId = "Korvamel:v3";
    static constexpr const char* LobbyKeyQuick = "Q";
    static constexpr const char* LobbyKeyVersion = "S";
    static constexpr const char* LobbyKeyOpen = "O";
    static constexpr const char* LobbyKeyMode = "M";
    static constexpr const char* LobbyKeyNames = "N";
    static constexpr float SeatAssignTimeoutSeconds = 10.0f;

    // The host's seats; carried across the move to the battle scene, dropped on leaving.
    static inline std::shared_ptr<network::OnlinePlayerRoster> playerRoster;
    static void ClearSessionRoster() { playerRoster.reset(); }

    engine::Ref<GameManager> manager;
    engine::Ref<OnlineSceneParts> parts;

    std::vector<ConnectData> host_connectDatas;
    std::string sessionID;
    float host_MemberCount = 0;
    float host_MatchWaitTimer = 0;
    int sessionCreateAttempt = 0;
    bool isOnlineGameStarting = false;
    bool isSeatAssigned = false;
    bool isProfileConfirmed = false;
    bool isConnectFailureHandling = false;
    std::map<std::string, std::string> roomProperties;
    std::map<int, engine::Ref<engine::net::NetworkObject>> spawnedCursors, spawnedFreeMultiAvatars;

    static OnlineMode Mode() { return GameManager::CurrentOnlineMode(); }
    static SystemManager* System() { return SystemManager::Current(); }
    bool IsExitingToTitle() const { return manager && manager->IsExitingToTitle(); }
    // Whether a spawned object is still alive for the connection.
    static bool HasLive(const std::map<int, engine::Ref<engine::net::NetworkObject>>& spawned, int id);

    OnlineHost& Host();
    OnlineJoiner& Joiner();
    OnlineSpawner& Spawner();
    MatchStarter& Starter();
    NetStatusLine& Status();
    OnlineResult& Result();

    // The state of the manager's scene, made with its flows on first use.
    static OnlineTableState& Of(GameManager& manager);
    static OnlineTableState* Find(const GameManager& manager);
};

}  // namespace qz
