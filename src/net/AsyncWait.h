// Two small tools of the library's flows: waiting for a task with a caller's token attached (the task
// goes on, and its answer is dropped, when the token wins), and a gate that lets one operation run at a
// time, its waiters in arrival order.
#pragma once

#include <deque>
#include <memory>

#include "engine/core/Cancellation.h"
#include "engine/core/Task.h"

namespace qz::network {

template <typename T>
engine::Task<T> AwaitWith(engine::Task<T> task, engine::CancellationToken token) {
    token.ThrowIfCancelled();
    if (task.IsDone() || !token.CanBeCancelled()) co_return co_await task;
    engine::CompletionSource<T> source;
    task.OnDone([source](const engine::Task<T>& done) mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                done.Result();
                source.TrySetResult();
            } else {
                source.TrySetResult(done.Result());
            }
        } catch (...) {
            source.TrySetException(std::current_exception());
        }
    });
    auto registration = token.Register([source]() mutable { source.TrySetCancelled(); });
    co_return co_await source.GetTask();
}

class AsyncGate {
public:
    // Completes once the gate is this caller's; a cancelled wait takes nothing.
    engine::Task<> WaitAsync(engine::CancellationToken token);
    void Release();
    bool IsHeld() const { return state->held; }

private:
    struct State {
        bool held = false;
        std::deque<engine::CompletionSource<>> waiting;
    };
    static engine::Task<> Wait(std::shared_ptr<State> state, engine::CancellationToken token);
    std::shared_ptr<State> state = std::make_shared<State>();
};

// Gives the gate back when it goes out of scope.
class GateHold {
public:
    explicit GateHold(AsyncGate& gate) : gate(&gate) {}
    GateHold(const GateHold&) = delete;
    ~GateHold() {
        if (gate) gate->Release();
    }

private:
    AsyncGate* gate;
};

}  // namespace qz::network
