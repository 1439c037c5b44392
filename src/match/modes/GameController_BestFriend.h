// The best-friend mode: the player grills for three seated guests. Each guest's cup shows an order;
// a piece of the right cut served at the wanted doneness earns a bonus that grows with the time left,
// another doneness a fixed amount, and a wrong piece is refused. The match ends when every guest has
// had all nine orders.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/ui/Label.h"
#include "match/modes/FriendCup.h"
#include "match/modes/GameControllerBase.h"

namespace qz {

class GameController_BestFriend : public GameControllerBase {
public:
    std::vector<engine::Ref<FriendCup>> friendCups;  // in eat-area order: areas 1, 2, 3
    engine::Ref<engine::Label> textScore;

    std::span<const engine::Ref<FriendCup>> FriendCups() const { return friendCups; }
    bool IsTrophy() const { return is_trophy; }

    void Initialize() override;
    std::string GetLeaderBoardId() override { return "bestfriend"; }
    void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) override;
    void UpdateGame() override;
    bool IsGameOver() override { return is_game_over; }

private:
    void OnCupFinish(int id);
    void RefreshScore();

    bool is_trophy = true;
    bool is_game_over = false;
};

}  // namespace qz
