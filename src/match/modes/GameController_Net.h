// The online battle: every seat's score over the shared 120-second timer. The host counts the timer
// down and announces each eaten piece through it; every peer keeps the scores, shows the label at the
// eater's seat, and shows the online result once the host enters the game-over phase.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/ui/Label.h"
#include "match/GameTimer.h"
#include "match/modes/GameControllerBase.h"

namespace qz {

class GameController_Net : public GameControllerBase {
public:
    engine::Ref<GameTimer> gameTimer;
    // The networked timer's template address, spawned by the host.
    std::string gameTimerTemplate;
    struct UIParam {
        engine::Ref<engine::Label> textScore;
    } uiParam;

    // Called at game over on every peer; the online layer shows the online result.
    static inline std::function<void()> ShowResultNet;

    void SetNetId(uint32_t id) { myId = id; }
    void SetPlayerNum(int num) { playerNum = num; }
    uint32_t MyId() const { return myId; }
    const std::array<int, 4>& GetResults() const { return scores; }

    void Initialize() override;
    int OnResult() override { return GetResult(); }
    int GetResult() override { return myId < scores.size() ? scores[myId] : 0; }
    std::string GetLeaderBoardId() override { return "net_highscores"; }
    void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) override;
    void UpdateGame() override;
    bool IsGameOver() override { return gameTimer && gameTimer->RemainingTime() <= 0; }
    void EnterGameOverPhase();
    ScorePos ResolveScorePos(int id) const;

    // Every peer: one eaten piece as the host announced it.
    void AddScoreReceive(int id, int add, int gradeInt);

protected:
    void OnDestroyed() override;

private:
    engine::Task<> FindTimerAsync();
    void Subscribe(GameTimer& timer);
    void Unsubscribe();

    std::array<int, 4> scores{};
    uint32_t myId = 0;
    int playerNum = 1;
    engine::Ref<GameTimer> subscribed;
    int scoreHandler = -1, gameOverHandler = -1;
};

}  // namespace qz
