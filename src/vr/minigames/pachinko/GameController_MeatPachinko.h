// The meat pachinko challenge: fifteen throws at the scene's pachinko board on a fresh layout. Scores
// become the mode's score (the sheet's total) and its counters, and the game ends 2.5 s after the
// fifteenth score. Eating scores nothing here.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "match/modes/GameControllerBase.h"
#include "vr/minigames/MeatPachinkoScoring.h"

namespace qz::vr {

class VRPachinkoBoard;
class VRPachinkoGame;

class GameController_MeatPachinko : public GameControllerBase {
public:
    static constexpr int ThrowNum = 15;
    static constexpr float FinishDelay = 2.5f;
    static constexpr const char* LeaderBoardId = "meatpachinko";

    struct UIParam {
        engine::Ref<engine::Label> textScore;
        engine::Ref<engine::Image> imageTimeGauge;
        engine::Ref<engine::Object> comboIndicator;
    } uiParam;

    void Initialize() override;
    std::string GetLeaderBoardId() override { return LeaderBoardId; }
    void AddScore(int, Meat::Grade, int, int, int) override {}
    bool IsGameOver() override;

    void ApplyResult(const MeatPachinkoScoring::Result& result);
    int Score() const { return score; }
    int PocketCount() const { return pocketCount; }
    int TopCount() const { return topCount; }
    int HoleCount() const { return holeCount; }
    int ThrowCount() const;
    VRPachinkoGame* Game() const { return game.Get(); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void ShowScore();

    int pocketCount = 0, topCount = 0, holeCount = 0;
    double completedAt = -1;
    engine::Ref<VRPachinkoBoard> board;
    engine::Ref<VRPachinkoGame> game;
    int scoredSubscription = -1;
};

}  // namespace qz::vr
