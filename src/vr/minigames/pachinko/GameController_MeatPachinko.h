// The meat pachinko challenge: fifteen throws at the scene's pachinko board on a fresh layout. Scores
// become the mode's score (the sheet's total) and its counters, and the game ends 2.5 s after the
// fifteenth score. Eating scores nothing here.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "vr/minigames/MeatPachinkoScoring.h"
#include "vr/minigames/ThrowChallengeController.h"

namespace qz::vr {

class VRPachinkoBoard;
class VRPachinkoGame;

class GameController_MeatPachinko : public ThrowChallengeController {
public:
    static constexpr int ThrowNum = 15;
    static constexpr const char* LeaderBoardId = "meatpachinko";

    struct UIParam {
        engine::Ref<engine::Label> textScore;
        engine::Ref<engine::Image> imageTimeGauge;
        engine::Ref<engine::Object> comboIndicator;
    } uiParam;

    void Initialize() override;
    std::string GetLeaderBoardId() override { return LeaderBoardId; }
    bool IsGameOver() override;

    void ApplyResult(const MeatPachinkoScoring::Result& result);
    int PocketCount() const { return pocketCount; }
    int TopCount() const { return topCount; }
    int HoleCount() const { return holeCount; }
    int ThrowCount() const;
    VRPachinkoGame* Game() const { return game.Get(); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    int pocketCount = 0, topCount = 0, holeCount = 0;
    engine::Ref<VRPachinkoBoard> board;
    engine::Ref<VRPachinkoGame> game;
    int scoredSubscription = -1;
};

}  // namespace qz::vr
