/*
 * Keeps a match clock in a replicated value and draws a fill gauge from it. Apart from the
 * server's first fill, time changes go through SetTimer. A standalone timer redraws the gauge
 * there, while a network client redraws it from the handler that OnStartClient subscribes and
 * OnStopClient removes. Scores go out through a remote call and come back as a local event.
 */
#include "match/GameTimer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "foundation/core/GameDeltaTime.h"

namespace qz {

using namespace engine;

void GameTimer::AttachToTimerRoot() {
    Object* root = World::FindWithTag("game_timer");
    if (!root) {
        Log::Error("[GameTimer] game_timer root was not found.");
        return;
    }
    GetObject().SetParent(root, false);
    GetTransform().SetLocalPosition({0, 0, 0});
}

void GameTimer::InitializeStandalone() {
    // A second call would refill a clock that is already running.
    if (isStandalone) return;
    isStandalone = true;
    AttachToTimerRoot();
    SetTimer(TIME_MAX);
    RefreshGauge();
}

void GameTimer::UpdateTimer() {
    // A last step of 0.016 s with 0.01 s left gives 0, not -0.006. A value already below zero is
    // left alone.
    if (timer.Get() > 0) SetTimer(std::max(0.0f, timer.Get() - GameDeltaTime::DeltaTime()));
}

void GameTimer::AddTimer(float add) {
    SetTimer(std::clamp(timer.Get() + add, -1.0f, TIME_MAX));
}

void GameTimer::SetTimer(float next) {
    const float previous = timer.Get();
    timer.Set(next);
    // The old value has to be read before Set, or the comparison would find no change.
    if (isStandalone && !Math::Approximately(previous, next)) RefreshGauge();
}

void GameTimer::RefreshGauge() {
    if (uiParam.imageTimeGauge) uiParam.imageTimeGauge->fillAmount = timer.Get() / TIME_MAX;
}

void GameTimer::ServerEnterGameOverPhase() {
    if (!isGameOverPhase.Get()) isGameOverPhase.Set(true);
}

void GameTimer::ServerNotifyScore(int id, int add, int gradeInt) {
    if (id < 0 || id >= MaxSeats) {
        Log::Warning("[GameTimer] score for seat {} is not sent", id);
        return;
    }
    notifyScore.Send(id, add, gradeInt);
}

void GameTimer::NotifyScoreObserversRpc(int id, int add, int gradeInt) {
    if (!clientStarted) return;
    // Seats run from 0 to 3; anything else from the wire is dropped.
    if (id < 0 || id >= MaxSeats) return;
    ScoreReceived.Raise(id, add, gradeInt);
}

void GameTimer::OnStartServer() {
    timer.Set(TIME_MAX);
}

void GameTimer::OnStartClient() {
    AttachToTimerRoot();
    clientStarted = true;
    timerHandler = timer.OnChange().Subscribe([this](const float&, const float&, bool) { RefreshGauge(); });
    gameOverHandler =
        isGameOverPhase.OnChange().Subscribe([this](const bool&, const bool& next, bool asServer) {
            if (!asServer && next) GameOverPhaseEntered.Raise();
        });
    RefreshGauge();
}

void GameTimer::OnStopClient() {
    clientStarted = false;
    // -1 means not subscribed, so a repeated stop removes nothing twice.
    if (timerHandler != -1) timer.OnChange().Unsubscribe(timerHandler);
    if (gameOverHandler != -1) isGameOverPhase.OnChange().Unsubscribe(gameOverHandler);
    timerHandler = gameOverHandler = -1;
}

}  // namespace qz
