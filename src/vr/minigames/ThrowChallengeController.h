// The mode controller of a throwing challenge: eating scores nothing, the score follows the score
// sheet of the board's game, and the game ends a fixed pause after the series is over.
#pragma once

#include "engine/ui/Label.h"
#include "match/modes/GameControllerBase.h"
#include "vr/minigames/ThrowScoreSheet.h"

namespace qz::vr {

class ThrowChallengeController : public GameControllerBase {
public:
    // Seconds of game time between the end of the series and the result, to watch the last throw land.
    static constexpr float FinishDelay = 2.5f;

    void AddScore(int, Meat::Grade, int, int, int) override {}
    int Score() const { return score; }

protected:
    // The board of the controller's own scene, else the first live board of any scene.
    template <typename Board>
    Board* FindBoard() const {
        if (Board* board = Board::ForScene(GetObject().GetScene())) return board;
        return Board::Boards().empty() ? nullptr : Board::Boards().front();
    }
    // The score becomes the sheet's total; without a game the points add up, never below 0.
    void FollowSheet(const ThrowScoreSheet* sheet, int points);
    void ShowScore(engine::Label* text) const;
    // The first call marks the end of the series; later ones keep that moment.
    void MarkFinished();
    bool IsFinished() const { return completedAt >= 0; }
    bool FinishDelayPassed() const;

    double completedAt = -1;  // engine seconds at the end of the series; -1 before
};

}  // namespace qz::vr
