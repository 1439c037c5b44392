// Tasks: C++20 coroutines that run at once up to their first real wait and always resume on the main
// thread, in the frame loop. A task that is a member function of a Lifetime (a component) keeps that
// object's memory alive until it ends, so it may wake after its owner is gone; Refs still read as absent.
//
// Cancellation flows through an ambient token: a task inherits the token of the code that started it
// (a routine's stop token, for example), and every wait checks that token as well as its own, ending the
// task with OperationCancelled. Coroutines take their arguments by value and are never capturing lambdas.
//
//     Task<> Shutter::ServeAsync(Ref<Queue> guests) {
//         co_await WaitUntil([this] { return !guests || guests->IsEmpty(); }, DestroyToken());
//         co_await Delay(0.4f);
//     }
#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Cancellation.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"

namespace qz::engine {

template <typename T = void>
class Task;

namespace detail {

// The token of the task that is running now; empty outside tasks.
CancellationToken& AmbientToken();

// Resumes a coroutine and puts the ambient token back afterwards, whatever the coroutine did.
void ResumeKeepingAmbient(std::coroutine_handle<> handle);

void LogUnobserved(const std::exception_ptr& error);

// Every suspended or running task frame, so that the frame loop can end them all at shutdown.
struct FrameLink {
    FrameLink* previous = nullptr;
    FrameLink* next = nullptr;
    std::coroutine_handle<> handle;
    uint64_t id = 0;
    void Link(std::coroutine_handle<> frame);
    void Unlink();
};

// A coroutine waiting on a task, with the identity of its frame: a frame that has been destroyed since
// (at shutdown) is never resumed, even when a new frame has taken its address.
struct Waiter {
    std::coroutine_handle<> handle;
    uint64_t frame = 0;  // 0 for a coroutine that is not one of ours
};
Waiter MakeWaiter(std::coroutine_handle<> handle);
bool IsWaiterAlive(const Waiter& waiter);

struct TaskStateBase {
    std::exception_ptr error;
    bool done = false;
    bool observed = false;
    std::vector<Waiter> waiters;
    std::vector<std::function<void()>> continuations;  // for combinators; run after the waiters

    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    ~TaskStateBase() {
        if (error && !observed) LogUnobserved(error);
    }
    // Marks the task done and wakes everything that waits on it, inline.
    void Complete();
    void Rethrow() {
        observed = true;
        if (error) std::rethrow_exception(error);
    }
};

template <typename T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};

template <>
struct TaskState<void> : TaskStateBase {};

template <typename T, typename Derived>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::shared_ptr<const Lifetime> keepAlive;
    FrameLink link;

    PromiseBase() { link.Link(std::coroutine_handle<Derived>::from_promise(static_cast<Derived&>(*this))); }
    // A member function of a Lifetime, or a function whose first argument is one: keep it alive.
    template <typename Self, typename... Args>
        requires std::derived_from<std::remove_cvref_t<Self>, Lifetime>
    explicit PromiseBase(Self& self, Args&...) : PromiseBase() {
        keepAlive = self.weak_from_this().lock();
    }
    ~PromiseBase() { link.Unlink(); }

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> handle) noexcept {
            // Take what must outlive the frame, end the frame, then wake the waiters.
            auto state = std::move(handle.promise().state);
            auto keep = std::move(handle.promise().keepAlive);
            handle.destroy();
            state->Complete();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { state->error = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase<T, Promise<T>> {
    using PromiseBase<T, Promise<T>>::PromiseBase;
    Task<T> get_return_object();
    template <typename U>
    void return_value(U&& value) {
        this->state->value.emplace(std::forward<U>(value));
    }
};

template <>
struct Promise<void> : PromiseBase<void, Promise<void>> {
    using PromiseBase<void, Promise<void>>::PromiseBase;
    Task<void> get_return_object();
    void return_void() {}
};

template <typename T>
struct TaskAwaiter {
    std::shared_ptr<TaskState<T>> state;
    CancellationToken ambient = AmbientToken();

    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(MakeWaiter(handle)); }
    T await_resume() {
        AmbientToken() = ambient;
        state->Rethrow();
        if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using ValueType = T;

    Task() = default;  // an empty task: not valid until assigned

    bool IsValid() const { return state != nullptr; }
    bool IsDone() const { return state && state->done; }
    bool IsFaulted() const { return state && state->done && state->error; }
    // The value of a finished task; rethrows its exception.
    decltype(auto) Result() const {
        state->Rethrow();
        if constexpr (!std::is_void_v<T>) return (*state->value);
    }
    // Lets the task run on without anyone waiting; its exception, if any, is logged.
    void Forget() { state.reset(); }

    auto operator co_await() const { return detail::TaskAwaiter<T>{state}; }

    // Runs `then` once the task is done (at once if it is).
    void OnDone(std::function<void()> then) const;
    // The same, handing the finished task to `then`. A callback that needs the task's result takes it
    // here rather than capturing the task: the callback is kept in the task's own state, so a captured
    // copy would hold that state alive for as long as the task never finishes.
    void OnDone(std::function<void(const Task&)> then) const;

    static Task FromState(std::shared_ptr<detail::TaskState<T>> s) {
        Task task;
        task.state = std::move(s);
        return task;
    }
    const std::shared_ptr<detail::TaskState<T>>& State() const { return state; }

private:
    std::shared_ptr<detail::TaskState<T>> state;
};

template <typename T>
Task<T> detail::Promise<T>::get_return_object() {
    return Task<T>::FromState(this->state);
}
inline Task<void> detail::Promise<void>::get_return_object() {
    return Task<void>::FromState(state);
}

template <typename T>
void Task<T>::OnDone(std::function<void()> then) const {
    if (state->done)
        then();
    else
        state->continuations.push_back(std::move(then));
}

template <typename T>
void Task<T>::OnDone(std::function<void(const Task&)> then) const {
    std::weak_ptr<detail::TaskState<T>> weak = state;
    OnDone([weak, then = std::move(then)] {
        // Whoever completes the task holds its state while the callbacks run.
        if (auto done = weak.lock()) then(FromState(std::move(done)));
    });
}

// A task completed from outside: by a callback, a network answer or another task. Several may wait.
template <typename T = void>
class CompletionSource {
public:
    CompletionSource() : state(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>::FromState(state); }
    bool IsDone() const { return state->done; }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        if (state->done) return false;
        state->value.emplace(std::move(value));
        state->Complete();
        return true;
    }
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        if (state->done) return false;
        state->Complete();
        return true;
    }
    bool TrySetException(std::exception_ptr error) {
        if (state->done) return false;
        state->error = std::move(error);
        state->observed = false;
        state->Complete();
        return true;
    }
    bool TrySetCancelled() { return TrySetException(std::make_exception_ptr(OperationCancelled())); }

private:
    std::shared_ptr<detail::TaskState<T>> state;
};

inline Task<> CompletedTask() {
    CompletionSource<> source;
    source.TrySetResult();
    return source.GetTask();
}

template <typename T>
Task<T> FromResult(T value) {
    CompletionSource<T> source;
    source.TrySetResult(std::move(value));
    return source.GetTask();
}

// ---- Waits. Each is checked once a frame in the frame loop's task phase. ----

namespace detail {

struct WaitNode {
    enum class Kind { NextFrame, EndOfFrame, Until, Delay };
    Kind kind = Kind::NextFrame;
    std::coroutine_handle<> handle;
    CancellationToken token, ambient = AmbientToken();
    uint64_t frame = 0;  // registered in this frame
    std::function<bool()> condition;
    Clock clock = Clock::Scaled;
    double until = 0;
    bool cancelled = false;

    bool IsCancelled() const { return token.IsCancelled() || ambient.IsCancelled(); }
};

void Schedule(WaitNode* node);

template <WaitNode::Kind K>
struct WaitAwaiter {
    WaitNode node;

    bool await_ready() {
        if (node.IsCancelled()) return true;
        if constexpr (K == WaitNode::Kind::Until) return node.condition();
        return false;
    }
    void await_suspend(std::coroutine_handle<> handle) {
        node.handle = handle;
        node.kind = K;
        node.frame = Time::FrameCount();
        Schedule(&node);
    }
    void await_resume() {
        AmbientToken() = node.ambient;
        if (node.cancelled || node.IsCancelled()) throw OperationCancelled();
    }
};

}  // namespace detail

// Resumes in the next frame's task phase.
inline auto NextFrame(CancellationToken token = {}) {
    return detail::WaitAwaiter<detail::WaitNode::Kind::NextFrame>{{.token = token}};
}
// Resumes after this frame has been drawn.
inline auto EndOfFrame(CancellationToken token = {}) {
    return detail::WaitAwaiter<detail::WaitNode::Kind::EndOfFrame>{{.token = token}};
}
// Returns at once when the condition already holds; otherwise tests it once a frame.
inline auto WaitUntil(std::function<bool()> condition, CancellationToken token = {}) {
    return detail::WaitAwaiter<detail::WaitNode::Kind::Until>{
        {.token = token, .condition = std::move(condition)}};
}
inline auto WaitWhile(std::function<bool()> condition, CancellationToken token = {}) {
    return WaitUntil([c = std::move(condition)] { return !c(); }, std::move(token));
}
// Resumes once `seconds` have passed on the clock.
inline auto Delay(float seconds, Clock clock = Clock::Scaled, CancellationToken token = {}) {
    return detail::WaitAwaiter<detail::WaitNode::Kind::Delay>{
        {.token = token, .clock = clock, .until = Time::Now(clock) + seconds}};
}
inline auto Delay(float seconds, CancellationToken token) {
    return Delay(seconds, Clock::Scaled, token);
}

// A token that cancels once `seconds` have passed on the clock (checked once a frame).
CancellationToken CancelAfter(float seconds, Clock clock = Clock::Real);

// Runs `work` on a background thread and resumes on the main thread with its result. For file I/O and
// other blocking calls; `work` must not touch scene objects.
template <typename F>
auto RunInBackground(F work) -> Task<std::invoke_result_t<F>>;

// The frame loop's side.
class TaskScheduler {
public:
    // Resumes due waits and runs posted work; called once a frame after the steps.
    static void RunFrameWaits();
    // Resumes end-of-frame waits; called after drawing.
    static void RunEndOfFrame();
    // Queues work for the main thread from any thread.
    static void Post(std::function<void()> work);
    // Ends every suspended task without resuming it (their locals are destroyed). For shutdown and tests.
    static void DestroyAll();
    static size_t PendingCount();
    static void RunOnWorker(std::function<void()> work);
};

template <typename F>
auto RunInBackground(F work) -> Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    CompletionSource<R> source;
    TaskScheduler::RunOnWorker([source, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                TaskScheduler::Post([source]() mutable { source.TrySetResult(); });
            } else {
                auto result = std::make_shared<R>(work());
                TaskScheduler::Post([source, result]() mutable { source.TrySetResult(std::move(*result)); });
            }
        } catch (...) {
            TaskScheduler::Post(
                [source, error = std::current_exception()]() mutable { source.TrySetException(error); });
        }
    });
    return source.GetTask();
}

}  // namespace qz::engine
