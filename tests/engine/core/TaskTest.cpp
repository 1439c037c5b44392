/*
 * Drives coroutine tasks by hand, one Frame at a time, with no game loop. A task runs at once up
 * to its first real wait; frames wake the timed and polled waits, while a completion source wakes
 * its waiters directly. The tests follow results, cancellation, exceptions and ownership through
 * that path, then background threads and shutdown. The event tests use the same Owner type to show
 * what the end of a lifetime does to handlers.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"

namespace qz::engine {
namespace {

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    // Ends whatever a test left waiting, so that it cannot resume during the next one.
    void TearDown() override { TaskScheduler::DestroyAll(); }
    // One frame: the clocks move, then waiting tasks run.
    void Frame(double seconds = 1.0 / 60) {
        Time::AdvanceFrame(seconds);
        TaskScheduler::RunFrameWaits();
        TaskScheduler::RunEndOfFrame();
    }
};

struct Owner : Lifetime {
    int steps = 0;
    Task<> Count(int frames) {
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame();
            ++steps;  // touches its owner after the owner's last holder let go
        }
    }
    // Marks the end of life but frees nothing: a Ref turns false and owned event handlers stop,
    // while a running Count goes on.
    void Destroy() { MarkDestroyed(); }
};

Task<int> Twice(int value) {
    co_await NextFrame();
    co_return value * 2;
}

// A coroutine without a wait, so its task is already done when the caller gets it.
Task<int> Immediate(int value) {
    co_return value + 1;
}

TEST_F(TaskTest, RunsAtOnceUntilItsFirstWaitAndResumesInLaterFrames) {
    std::vector<std::string> log;
    // Captures nothing and takes pointers as parameters. Parameters are copied into the
    // coroutine's frame, while captures stay in the lambda object and would dangle if it went
    // first. The other coroutine lambdas here do the same.
    auto body = [](std::vector<std::string>* log) -> Task<> {
        log->push_back("start");
        int v = co_await Immediate(1);  // no real wait: goes straight on
        log->push_back("immediate " + std::to_string(v));
        v = co_await Twice(v);
        log->push_back("twice " + std::to_string(v));
    };
    Task<> task = body(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "immediate 2"}));
    EXPECT_FALSE(task.IsDone());
    Frame();
    // One frame is enough for both: when Twice finishes, the task that awaits it carries on in the
    // same frame.
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(log.back(), "twice 4");
}

TEST_F(TaskTest, OnDoneHandsOverTheTaskWithoutKeepingItsStateAlive) {
    std::weak_ptr<detail::TaskState<int>> left;
    {
        CompletionSource<int> never;
        Task<int> task = never.GetTask();
        // A weak reference, so the test itself does not keep the state alive.
        left = task.State();
        task.OnDone([](const Task<int>& done) { ADD_FAILURE() << "ran with " << done.Result(); });
    }
    // Source and task are gone by now. A callback that held its own task strongly would form a
    // cycle, state to callback to state, and this would not expire.
    EXPECT_TRUE(left.expired()) << "a callback waiting on an unfinished task held the task's state";

    CompletionSource<int> source;
    int seen = 0;
    source.GetTask().OnDone([&seen](const Task<int>& done) { seen = done.Result(); });
    source.TrySetResult(7);
    // The callback ran inside TrySetResult; no frame was needed.
    EXPECT_EQ(seen, 7);
    source.GetTask().OnDone([&seen](const Task<int>& done) { seen = done.Result() + 1; });  // already done
    EXPECT_EQ(seen, 8);
}

TEST_F(TaskTest, DelaysFollowTheirClock) {
    auto waitFor = [](Clock clock, bool* done) -> Task<> {
        co_await Delay(1.0f, clock);
        *done = true;
    };
    bool scaled = false, unscaled = false, real = false;
    Time::SetTimeScale(0.5f);
    // Forget drops the handle and leaves the task running.
    waitFor(Clock::Scaled, &scaled).Forget();
    waitFor(Clock::Unscaled, &unscaled).Forget();
    waitFor(Clock::Real, &real).Forget();
    // Real time moves by the full 2 s and ends its delay. Game time is capped below 1 s, so the
    // unscaled delay goes on.
    Frame(2.0);  // a long frame: capped for game time, whole for real time
    EXPECT_TRUE(real);
    EXPECT_FALSE(unscaled);
    // Adds 1 s of unscaled time but only 0.5 s at scale 0.5, which is too little for the scaled
    // delay. The next four frames bring the other 0.5 s.
    for (int i = 0; i < 4; ++i) Frame(0.25);
    EXPECT_TRUE(unscaled);
    EXPECT_FALSE(scaled);
    for (int i = 0; i < 4; ++i) Frame(0.25);
    EXPECT_TRUE(scaled);
}

TEST_F(TaskTest, CompletionSourceWakesEveryWaiterAndUntilPolls) {
    CompletionSource<int> source;
    int sum = 0;
    auto waiter = [](Task<int> t, int* sum) -> Task<> { *sum += co_await t; };
    waiter(source.GetTask(), &sum).Forget();
    waiter(source.GetTask(), &sum).Forget();
    EXPECT_TRUE(source.TrySetResult(5));
    // The first result stands; a second is refused and changes nothing.
    EXPECT_FALSE(source.TrySetResult(6));
    // Both waiters got the 5, and both had resumed before TrySetResult returned.
    EXPECT_EQ(sum, 10);

    bool flag = false, passed = false;
    auto until = [](bool* flag, bool* passed) -> Task<> {
        co_await WaitUntil([flag] { return *flag; });
        *passed = true;
    };
    until(&flag, &passed).Forget();
    Frame();
    EXPECT_FALSE(passed);
    // Setting the flag wakes nothing by itself; the condition is looked at again in the next
    // frame.
    flag = true;
    Frame();
    EXPECT_TRUE(passed);
}

TEST_F(TaskTest, CancellationEndsWaitsAndFlowsToTasksStartedInside) {
    CancellationSource stop;
    int reached = 0;
    struct Steps {
        static Task<> Inner(int* reached) {
            co_await NextFrame();
            ++*reached;
            co_await Delay(100.0f);
            ++*reached;
        }
        static Task<> Outer(int* reached) { co_await Inner(reached); }
    };
    // A routine: the ambient token is set while it starts, and every task it starts inherits it.
    detail::AmbientToken() = stop.Token();
    Task<> task = Steps::Outer(&reached);
    // Cleared again so that tasks started later do not inherit the token. Inner already has it,
    // because Outer starts it before its own first wait.
    detail::AmbientToken() = {};
    Frame();
    EXPECT_EQ(reached, 1);
    stop.Cancel();
    // The cancelled Delay throws inside Inner, so the second increment is skipped and the count
    // stays at 1.
    Frame();
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(reached, 1);
    // The exception passes from Inner through Outer to whoever asks for the result.
    EXPECT_THROW(task.Result(), OperationCancelled);

    CancellationToken timeout = CancelAfter(0.5f, Clock::Real);
    // 0.4 s is short of the 0.5 s limit; the next frame makes it 0.6 s.
    Frame(0.4);
    EXPECT_FALSE(timeout.IsCancelled());
    Frame(0.2);
    EXPECT_TRUE(timeout.IsCancelled());
}

TEST_F(TaskTest, AMemberTaskKeepsItsOwnerAliveAndSeesItDestroyed) {
    auto owner = std::make_shared<Owner>();
    Ref<Owner> ref(owner.get());
    // Runs up to the first NextFrame, so the task is suspended inside the owner's method when the
    // owner is let go.
    Task<> task = owner->Count(3);
    owner->Destroy();
    owner.reset();  // only the task holds it now
    // The memory is still there, held by the task, but the Ref already reads as empty because the
    // owner is marked destroyed.
    EXPECT_FALSE(ref);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(task.IsDone());  // ran to its end without touching freed memory
}

TEST_F(TaskTest, AnUnobservedExceptionIsLoggedAndAnAwaitedOneIsNot) {
    std::vector<std::string> errors;
    Log::SetConsole(false);
    int listener = Log::AddListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    auto fail = []() -> Task<> {
        co_await NextFrame();
        throw std::runtime_error("burnt");
    };
    fail().Forget();
    // Fails in the same frame as the forgotten one, but its handle is kept, so nothing is logged
    // for it yet.
    Task<> kept = fail();
    Frame();
    EXPECT_EQ(errors.size(), 1u);
    // Asking for the result rethrows the exception and counts as observing it, so dropping the
    // handle next logs nothing.
    EXPECT_THROW(kept.Result(), std::runtime_error);
    kept = {};
    EXPECT_EQ(errors.size(), 1u);
    Log::RemoveListener(listener);
    Log::SetConsole(true);
}

TEST_F(TaskTest, ForeverWaitingTasksAreEndedAtShutdown) {
    CompletionSource<> never;
    auto wait = [](Task<> t) -> Task<> { co_await t; };
    wait(never.GetTask()).Forget();
    wait(never.GetTask()).Forget();
    EXPECT_EQ(TaskScheduler::PendingCount(), 2u);
    // Both waits can only end this way, as their source is not completed.
    TaskScheduler::DestroyAll();
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

TEST_F(TaskTest, BackgroundWorkResumesOnTheMainThread) {
    auto main = std::this_thread::get_id();
    auto job = [](std::thread::id main, bool* sameThread) -> Task<int> {
        // Gives -1 if the work ran on the calling thread, so a 7 also proves that it ran
        // elsewhere.
        int v = co_await RunInBackground([main] { return std::this_thread::get_id() == main ? -1 : 7; });
        *sameThread = std::this_thread::get_id() == main;
        co_return v;
    };
    bool sameThread = false;
    Task<int> task = job(main, &sameThread);
    // Sleeps to give the other thread real time, and runs frames because the task resumes in one.
    // The limit keeps a lost wake-up from hanging the test.
    for (int i = 0; i < 200 && !task.IsDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame();
    }
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 7);
    EXPECT_TRUE(sameThread);
}

// A process forked after the background threads have started has none of them: its own background work
// still runs, on threads of its own, while the parent's pool goes on as before.
TEST_F(TaskTest, BackgroundWorkRunsInAChildForkedAfterThePoolStarted) {
    // Runs frames until the task is done or 30 s of real time have passed. The -1 for a timeout is
    // none of the results expected below.
    auto finish = [this](Task<int>& task) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!task.IsDone() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frame();
        }
        return task.IsDone() ? task.Result() : -1;
    };
    // Several at once, so that the pool has more than one thread, each idle once done.
    std::vector<Task<int>> first;
    for (int i = 0; i < 3; ++i)
        first.push_back(RunInBackground([i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return i;
        }));
    // Waits for all three, so the parent has no job of its own running at the fork.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(finish(first[static_cast<size_t>(i)]), i);

    const pid_t child = ::fork();
    // The child reports through its exit status, since its test failures would not reach the
    // parent. It leaves with _exit, which skips exit handlers and does not flush output buffers
    // copied from the parent.
    if (child == 0) {
        Task<int> task = RunInBackground([] { return 7; });
        ::_exit(finish(task) == 7 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's background work never ran";
    Task<int> after = RunInBackground([] { return 8; });
    EXPECT_EQ(finish(after), 8);
}

TEST(EventTest, HandlersMayUnsubscribeThemselvesAndOthersDuringTheCall) {
    Event<int> event;
    std::vector<std::string> calls;
    // Declared before the first handler, which captures it by reference; the id is filled in once
    // the second handler is subscribed.
    int second = 0;
    int first = event.Subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.Unsubscribe(second);
        event.Subscribe([&](int) { calls.push_back("late"); });
    });
    second = event.Subscribe([&](int) { calls.push_back("second"); });
    event.Subscribe([&](int) { calls.push_back("third"); });
    event(1);
    // The second handler was removed before its turn and is skipped. The one added during the call
    // has to wait for the next call.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third"}));
    // Left in place, the first handler would add another late one on every call.
    event.Unsubscribe(first);
    calls.clear();
    event(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "late"}));
}

TEST(EventTest, OwnedHandlersEndWithTheirOwnerAndObservablesSkipEqualValues) {
    Event<> event;
    auto owner = std::make_shared<Owner>();
    int calls = 0;
    event.Subscribe(owner.get(), [&] { ++calls; });
    event();
    // The shared pointer still holds the owner, so it is the mark and not freed memory that ends
    // the handler.
    owner->Destroy();
    event();
    EXPECT_EQ(calls, 1);
    // The dead handler is removed, not just skipped.
    EXPECT_TRUE(event.Empty());

    Observable<int> value(3);
    std::vector<int> seen;
    value.Subscribe([&](const int& v) { seen.push_back(v); });
    value.Set(3);
    value.Set(4);
    // The first 3 came from Subscribe, which hands over the current value at once. Set(3) changed
    // nothing and was not announced.
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

}  // namespace
}  // namespace qz::engine

namespace qz::engine {
namespace {

TEST_F(TaskTest, AWaitThatCompletesAfterShutdownResumesNothing) {
    CompletionSource<int> late;
    bool resumed = false;
    auto wait = [](Task<int> t, bool* resumed) -> Task<> {
        co_await t;
        *resumed = true;
    };
    wait(late.GetTask(), &resumed).Forget();
    TaskScheduler::DestroyAll();  // the game ends while something is still loading
    // A new frame may take the old one's address; it is not the one that was waiting.
    CompletionSource<> other;
    auto idle = [](Task<> t) -> Task<> { co_await t; };
    Task<> newcomer = idle(other.GetTask());
    // The source outlived the frame that waited on it, so it must notice that the waiter is gone
    // and not resume it.
    late.TrySetResult(1);
    EXPECT_FALSE(resumed);
    // Guards against a wake-up by address alone, which could resume this task in place of the
    // destroyed one.
    EXPECT_FALSE(newcomer.IsDone());
    other.TrySetResult();
    EXPECT_TRUE(newcomer.IsDone());
}

}  // namespace
}  // namespace qz::engine
