/*
 * Turns a battle's final scores into ranked, named rows and hands them to the result board. Scores
 * come from the battle controller and names from the lobby; both are indexed by seat, which is the
 * only thing tying a name to its score. A missing controller, name list or board merely leaves
 * zeros, placeholder names or no board, and the manager still enters its result phase.
 */
#include "online/table/OnlineResult.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "foundation/core/DisplayNameFilter.h"
#include "match/cursor/Cursor.h"
#include "match/modes/GameController_Net.h"
#include "net/LobbyManager.h"
#include "online/table/OnlineTableState.h"

namespace qz {

using namespace engine;

// With scores 300, 500, 300, 0, three players and own seat 2, the rows come out as P2 500, P1 300,
// P3 300 with ranks 1, 2, 3, the last one marked as mine. Equal scores therefore still get
// different ranks.
std::vector<Result_Net::ResultData> OnlineResult::BuildRows(
    const std::array<int, 4>& scores, int playerNum, int ownSeat,
    const std::optional<std::vector<std::string>>& names) {
    std::vector<Result_Net::ResultData> rows;
    const int seats = std::clamp(playerNum, 0, 4);
    for (int seat = 0; seat < seats; ++seat)
        rows.emplace_back(-1, fmt::format("(P{})", seat + 1), scores[static_cast<size_t>(seat)],
                          seat == ownSeat);
    // Names must go in before the sort, while row i is still seat i. Two names for three rows
    // leave the third as "(P3)"; surplus names are ignored.
    if (names)
        for (size_t i = 0; i < names->size() && i < rows.size(); ++i)
            rows[i].name = "P" + std::to_string(i + 1) + " : " + (*names)[i];
    // Highest first; equal scores keep seat order (four rows at most: insertion).
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t j = i; j > 0 && rows[j].score > rows[j - 1].score; --j) std::swap(rows[j], rows[j - 1]);
    int rank = 1;
    for (auto& row : rows) row.rank = rank++;
    return rows;
}

std::optional<std::vector<std::string>> OnlineResult::ParseNames(const std::string& json) {
    if (json.empty()) return std::nullopt;
    try {
        const nlohmann::json list = nlohmann::json::parse(json);
        if (!list.is_array()) return std::nullopt;
        std::vector<std::string> names;
        // An entry that is not a string still takes its place in the list, since dropping it would
        // shift every later name to the wrong seat.
        for (const auto& item : list)
            names.push_back(network::DisplayNameFilter::Apply(item.is_string() ? item.get<std::string>()
                                                                               : std::string()));
        return names;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> OnlineResult::GetPlayerNamesFromLobby() {
    if (!network::LobbyManager::Instance()) return std::nullopt;
    const network::LobbyInfoPtr& lobby = network::LobbyManager::Instance()->CurrentLobby().Value();
    if (!lobby) return std::nullopt;
    const auto found = lobby->Attributes.find(OnlineTableState::LobbyKeyNames);
    if (found == lobby->Attributes.end()) return std::nullopt;
    return ParseNames(found->second);
}

void OnlineResult::ShowResult_Net() {
    OnlineTableState& s = *GetComponent<OnlineTableState>();
    GameManager* manager = s.manager.Get();
    if (!manager) return;
    auto* controller = dynamic_cast<GameController_Net*>(manager->gameController.Get());
    std::array<int, 4> scores{};
    if (controller) scores = controller->GetResults();
    const SystemManager* system = OnlineTableState::System();
    // The net id doubles as the seat number here, and picks the row marked as this player's own.
    const int own = system ? static_cast<int>(system->MyNetID()) : 0;
    Log::Info("*****");
    for (int score : scores) Log::Info("{}", score);
    const auto rows = BuildRows(scores, manager->playerNum, own, GetPlayerNamesFromLobby());
    if (s.parts && s.parts->result_Net) s.parts->result_Net->Show(rows);
    // The other players' pointers would lie over the board; only this player's own stays, to choose with.
    for (Cursor* cursor : World::FindAll<Cursor>())
        if (!cursor->HasAuthority()) cursor->SetOverlayVisible(false);
    for (const auto& row : rows)
        Log::Info("[OnlineResult] rank={} name={} score={} mine={}", row.rank, row.name, row.score,
                  row.isMine);
    manager->EnterOnlineResult();
}

void OnlineResult::AddScoreReceive(int id, int add, int gradeInt) {
    GameManager* manager = GetComponent<OnlineTableState>()->manager.Get();
    if (auto* battle = manager ? dynamic_cast<GameController_Net*>(manager->gameController.Get()) : nullptr)
        battle->AddScoreReceive(id, add, gradeInt);
}

}  // namespace qz
