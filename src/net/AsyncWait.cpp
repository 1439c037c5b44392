#include "net/AsyncWait.h"

namespace qz::network {

engine::Task<> AsyncGate::WaitAsync(engine::CancellationToken token) {
    return Wait(state, std::move(token));
}

engine::Task<> AsyncGate::Wait(std::shared_ptr<State> state, engine::CancellationToken token) {
    token.ThrowIfCancelled();
    if (!state->held) {
        state->held = true;
        co_return;
    }
    engine::CompletionSource<> turn;
    state->waiting.push_back(turn);
    auto registration = token.Register([turn]() mutable { turn.TrySetCancelled(); });
    co_await turn.GetTask();
}

void AsyncGate::Release() {
    // Hand the gate to the first waiter that still waits; a cancelled one is done already.
    while (!state->waiting.empty()) {
        engine::CompletionSource<> next = state->waiting.front();
        state->waiting.pop_front();
        if (next.TrySetResult()) return;
    }
    state->held = false;
}

}  // namespace qz::network
