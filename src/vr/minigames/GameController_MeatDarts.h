// The darts challenge: eleven pieces on the dish, thrown at the scene's dart board. The controller
// starts the board's game with an eleven-throw sheet, counts the pieces taken and ended, gives a throw
// back when a piece missed the board or was dropped (once a piece, however it went), keeps the score at
// the sheet's total and ends the game 2.5 s after the sheet is full or the meat has run out.
#pragma once

#include <vector>

#include "engine/ui/Label.h"
#include "vr/minigames/MeatDartsScoring.h"
#include "vr/minigames/ThrowChallengeController.h"

namespace qz {
class Dish;
}

namespace qz::vr {

class VRDartsGame;

class GameController_MeatDarts : public ThrowChallengeController {
public:
    static constexpr int MeatNum = 11;
    static constexpr const char* LeaderBoardId = "meatdarts";

    struct UIParam {
        engine::Ref<engine::Label> textScore;
        engine::Ref<engine::WorldLabel> textMeatCount;
    } uiParam;
    engine::Ref<Dish> dish;

    void Initialize() override;
    std::string GetLeaderBoardId() override { return LeaderBoardId; }
    void OnMeatDropped(Meat* meat) override;
    bool IsGameOver() override;

    // Gives the piece's throw back; a piece already given back (or none) gets nothing.
    bool RefundThrow(Meat* meat);
    void ApplyThrowResult(const MeatDartsAreaScoring::AreaResult& result);

    int ThrowCount() const;
    VRDartsGame* Game() const { return game.Get(); }
    bool IsOutOfMeat() const { return consumedCount - refundedCount > MeatNum - 1; }
    int MeatViewCount() const { return meatViewCount; }
    int ConsumedCount() const { return consumedCount; }
    int RefundedCount() const { return refundedCount; }
    int BoardHitCount() const { return boardHitCount; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void ShowCounts();
    void OnMeatCreated();
    void OnMeatDone();

    int meatViewCount = MeatNum, consumedCount = 0, refundedCount = 0, boardHitCount = 0;
    engine::Ref<VRDartsGame> game;
    std::vector<engine::Ref<Meat>> refunded;
    int createdSubscription = -1, doneSubscription = -1, scoredSubscription = -1, missedSubscription = -1;
};

}  // namespace qz::vr
