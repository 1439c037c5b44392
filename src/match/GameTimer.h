// The 120-second clock of a match and its gauge. The score attack runs it as a plain local object and
// counts it down itself. At an online battle the host spawns it: the host counts down, every peer sees
// the time left, each eaten piece is announced to every peer through it, and its game-over flag tells
// every peer to show the online result.
#pragma once

#include "engine/core/Event.h"
#include "engine/replication/RemoteCall.h"
#include "engine/replication/SyncVar.h"
#include "engine/ui/Graphic.h"

namespace qz {

class GameTimer : public engine::net::NetworkBehaviour {
public:
    struct UIParam {
        engine::Ref<engine::Image> imageTimeGauge;
    } uiParam;

    static constexpr float TIME_MAX = 120.0f;
    static constexpr int MaxSeats = 4;

    float RemainingTime() const { return timer.Get(); }
    static float TimeMax() { return TIME_MAX; }
    bool IsFinished() const { return timer.Get() <= 0; }
    bool IsGameOverPhase() const { return isGameOverPhase.Get(); }
    bool IsStandalone() const { return isStandalone; }

    // Once only: runs without network from a full 120 s, under the scene's timer root.
    void InitializeStandalone();
    // Counts down by the match's frame time, never below 0.
    void UpdateTimer();
    // Within -1 and 120.
    void AddTimer(float add);
    void SetTimer(float next);

    void ServerEnterGameOverPhase();
    // Announces one eaten piece to every peer; a seat outside 0 to 3 is not sent.
    void ServerNotifyScore(int id, int add, int gradeInt);

    // Every peer: one eaten piece (seat, its score, its grade), and the host's game over.
    engine::Event<int, int, int> ScoreReceived;
    engine::Event<> GameOverPhaseEntered;

    void AttachToTimerRoot();

protected:
    void OnStartServer() override;
    void OnStartClient() override;
    void OnStopClient() override;

private:
    void NotifyScoreObserversRpc(int id, int add, int gradeInt);
    void RefreshGauge();

    engine::net::SyncVar<float> timer{this, 0, TIME_MAX};
    engine::net::SyncVar<bool> isGameOverPhase{this, 1, false};
    engine::net::ObserversCall<&GameTimer::NotifyScoreObserversRpc> notifyScore{this, 0};
    bool isStandalone = false;
    bool clientStarted = false;
    int timerHandler = -1, gameOverHandler = -1;
};

}  // namespace qz
