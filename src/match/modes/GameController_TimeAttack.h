// The time attack: reach 2,500 points as fast as possible. The result is the time in milliseconds;
// pieces that are raw or burnt only earn an "Ewww" and never lower the score.
#pragma once

#include <string>

#include "engine/ui/Label.h"
#include "match/modes/GameControllerBase.h"

namespace qz {

class GameController_TimeAttack : public GameControllerBase {
public:
    struct UIParam {
        engine::Ref<engine::Label> textScore;
        engine::Ref<engine::Label> textTimer;
    } uiParam;
    int MAX_SCORE = 2500;
    std::string MAX_SCORE_STR;

    float ElapsedTime() const { return timer; }

    void Initialize() override;
    int OnResult() override;
    std::string GetLeaderBoardId() override { return "timeattack"; }
    void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) override;
    void UpdateGame() override;
    bool IsGameOver() override { return score >= MAX_SCORE; }
    int GetResult() override;
    bool IsResultTime() override { return true; }

private:
    void RefreshScore();

    float timer = 0;
};

}  // namespace qz
