// The free table: no clock and no end. Eaten pieces earn meat points and, with the setting on, a
// friendly word; the beer stands beside the grill; long sessions earn their achievements.
#pragma once

#include <functional>
#include <string>

#include "match/Beer.h"
#include "match/modes/GameControllerBase.h"

namespace qz {

class GameController_Free : public GameControllerBase {
public:
    engine::Ref<Beer> beer;

    // Stands in for the player's free-play label setting when set (tests); otherwise the saved setting
    // is read, and without save data the labels show, as by default.
    static inline std::function<bool()> FreeModeTextEnabled;
    static bool IsFreeModeTextOn();

    void Initialize() override;
    bool IsEnableCountdown() override { return false; }
    std::string GetLeaderBoardId() override { return ""; }
    void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) override;
    void UpdateGame() override;
    bool IsGameOver() override { return false; }

private:
    bool is1hOver = false, is2hOver = false, is3hOver = false, is8hOver = false;
    float timer = 0;
};

}  // namespace qz
