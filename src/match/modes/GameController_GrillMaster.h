// The grill-master challenge: eleven pieces on one dish, to grill and eat as well and as fast as
// possible. The score starts at 250,000 and loses 1,000 a second; each eaten piece adds its own score.
// The match ends when the eleventh piece is done with.
#pragma once

#include <string>

#include "engine/ui/Label.h"
#include "match/modes/GameControllerBase.h"
#include "match/table/Dish.h"

namespace qz {

class GameController_GrillMaster : public GameControllerBase {
public:
    struct UIParam {
        engine::Ref<engine::Label> textScore;
        engine::Ref<engine::Label> textMeatCount;
    } uiParam;
    engine::Ref<Dish> dish;
    static constexpr int MEAT_NUM = 11;
    static constexpr int SCORE_DEFAULT = 250000;

    int MeatAmountView() const { return meat_amount_view; }
    float CurrentScore() const { return current_score; }

    void Initialize() override;
    int OnResult() override;
    std::string GetLeaderBoardId() override { return "grillmaster"; }
    void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) override;
    void UpdateGame() override;
    bool IsGameOver() override { return meat_amount == 0; }
    int GetResult() override { return static_cast<int>(current_score); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void OnMeatCreated();
    void OnMeatDone();
    void RefreshScore();

    int meat_amount = MEAT_NUM;
    int meat_amount_view = MEAT_NUM;
    float time_score = SCORE_DEFAULT;
    float current_score = 0;
    float timer = 0;
    int createHandler = -1, doneHandler = -1;
};

}  // namespace qz
