// The score attack: 120 seconds on the match timer to eat as many points as possible. A perfect piece
// buys two more seconds, up to the full 120.
#pragma once

#include <memory>

#include "engine/scene/Template.h"
#include "engine/ui/Label.h"
#include "match/GameTimer.h"
#include "match/modes/GameControllerBase.h"

namespace qz {

class GameController_Score : public GameControllerBase {
public:
    engine::Ref<GameTimer> gameTimer;
    std::shared_ptr<engine::Template> gameTimerTemplate;
    struct UIParam {
        engine::Ref<engine::Label> textScore;
    } uiParam;

    static constexpr float PerfectBonusSeconds = 2.0f;

    void Initialize() override;
    bool IsEnableCountdown() override { return false; }
    int OnResult() override;
    std::string GetLeaderBoardId() override { return "highscores"; }
    void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) override;
    void UpdateGame() override;
    bool IsGameOver() override;
};

}  // namespace qz
