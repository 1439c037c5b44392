#include "engine/core/Task.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/ReusedList.h"

namespace qz::engine {
namespace detail {
namespace {

FrameLink*& FrameList() {
    static FrameLink* head = nullptr;
    return head;
}

// Live frames by address, with the identity each was given.
std::unordered_map<void*, uint64_t>& LiveFrames() {
    static std::unordered_map<void*, uint64_t> live;
    return live;
}
uint64_t nextFrameId = 1;

struct Waits {
    std::vector<WaitNode*> frame;  // next frame, until, delay
    std::vector<WaitNode*> endOfFrame;
    struct Timer {
        Clock clock;
        double until;
        CancellationSource source;
    };
    std::vector<Timer> timers;
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
};

Waits& TheWaits() {
    static Waits waits;
    return waits;
}

// A few threads for blocking work; the game only ever has a handful of such jobs at once.
class Workers {
public:
    static Workers& Get() {
        static Workers workers;
        return workers;
    }
    Workers() : pool(new Pool) {
        // A child process made by fork() has none of the threads, only the parent's bookkeeping of them
        // (its lock, its sleeping waiters, its queue): it starts on a pool of its own and leaves the old
        // one untouched. The lock is held across the fork so that the copy is never caught half-changed.
        pthread_atfork([] { Get().pool->mutex.lock(); }, [] { Get().pool->mutex.unlock(); },
                       [] { Get().pool = new Pool; });
    }
    void Run(std::function<void()> job) {
        Pool& p = *pool;
        {
            std::lock_guard lock(p.mutex);
            p.jobs.push_back(std::move(job));
            if (p.threads.size() < MaxThreads && p.idle == 0) p.threads.emplace_back([&p] { Loop(p); });
        }
        p.wake.notify_one();
    }
    ~Workers() {
        Pool& p = *pool;
        {
            std::lock_guard lock(p.mutex);
            p.stopping = true;
        }
        p.wake.notify_all();
        for (auto& t : p.threads) t.join();
        delete pool;
    }

private:
    static constexpr size_t MaxThreads = 4;
    struct Pool {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        std::vector<std::thread> threads;
        int idle = 0;
        bool stopping = false;
    };
    static void Loop(Pool& p) {
        std::unique_lock lock(p.mutex);
        for (;;) {
            ++p.idle;
            p.wake.wait(lock, [&p] { return p.stopping || !p.jobs.empty(); });
            --p.idle;
            if (p.jobs.empty()) return;  // stopping, and nothing left
            auto job = std::move(p.jobs.front());
            p.jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
    Pool* pool;
};

}  // namespace

CancellationToken& AmbientToken() {
    thread_local CancellationToken token;
    return token;
}

void ResumeKeepingAmbient(std::coroutine_handle<> handle) {
    CancellationToken saved = AmbientToken();
    handle.resume();
    AmbientToken() = std::move(saved);
}

void LogUnobserved(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelled&) {
        // Cancellation is how tasks are meant to end early; nobody needs to hear of it.
    } catch (const std::exception& e) {
        Log::Error("{}: {}", typeid(e).name(), e.what());
    } catch (...) {
        Log::Error("a task ended with an unknown exception");
    }
}

Waiter MakeWaiter(std::coroutine_handle<> handle) {
    auto& live = LiveFrames();
    auto it = live.find(handle.address());
    return {handle, it == live.end() ? 0 : it->second};
}

bool IsWaiterAlive(const Waiter& waiter) {
    if (waiter.frame == 0) return true;
    auto& live = LiveFrames();
    auto it = live.find(waiter.handle.address());
    return it != live.end() && it->second == waiter.frame;
}

void FrameLink::Link(std::coroutine_handle<> frame) {
    handle = frame;
    id = nextFrameId++;
    LiveFrames()[frame.address()] = id;
    FrameLink*& head = FrameList();
    next = head;
    if (head) head->previous = this;
    head = this;
}

void FrameLink::Unlink() {
    if (id != 0) {
        auto& live = LiveFrames();
        if (auto it = live.find(handle.address()); it != live.end() && it->second == id) live.erase(it);
        id = 0;
    }
    FrameLink*& head = FrameList();
    if (previous) previous->next = next;
    if (next) next->previous = previous;
    if (head == this) head = next;
    previous = next = nullptr;
}

void TaskStateBase::Complete() {
    done = true;
    auto wake = std::move(waiters);
    waiters.clear();
    for (const Waiter& waiter : wake)
        if (IsWaiterAlive(waiter)) ResumeKeepingAmbient(waiter.handle);
    auto then = std::move(continuations);
    continuations.clear();
    for (auto& callback : then) callback();
}

void Schedule(WaitNode* node) {
    Waits& waits = TheWaits();
    if (node->kind == WaitNode::Kind::EndOfFrame)
        waits.endOfFrame.push_back(node);
    else
        waits.frame.push_back(node);
}

namespace {

bool IsDue(const WaitNode& node) {
    if (node.IsCancelled()) return true;
    switch (node.kind) {
        case WaitNode::Kind::NextFrame: return Time::FrameCount() > node.frame;
        case WaitNode::Kind::EndOfFrame: return true;
        case WaitNode::Kind::Until: return node.condition();
        case WaitNode::Kind::Delay: return Time::Now(node.clock) >= node.until;
    }
    return true;
}

void ResumeDue(std::vector<WaitNode*>& list) {
    // The lists trade storage, so that waiting frame after frame allocates nothing.
    static thread_local ReusedList<WaitNode*> currents, laters;
    auto current = currents.Take();
    current->swap(list);
    auto later = laters.Take();
    for (WaitNode* node : *current) {
        bool due = false;
        try {
            due = IsDue(*node);
        } catch (const std::exception& e) {
            // A condition that throws ends its task with that exception.
            Log::Error("a wait condition failed: {}", e.what());
            node->cancelled = true;
            due = true;
        }
        if (!due) {
            later->push_back(node);
            continue;
        }
        if (node->IsCancelled()) node->cancelled = true;
        ResumeKeepingAmbient(node->handle);  // may free the node: touch it no more
    }
    // Waits registered while resuming went into `list`; keep both.
    list.insert(list.begin(), later->begin(), later->end());
}

}  // namespace
}  // namespace detail

CancellationToken CancelAfter(float seconds, Clock clock) {
    auto& timers = detail::TheWaits().timers;
    timers.push_back({clock, Time::Now(clock) + seconds, CancellationSource()});
    return timers.back().source.Token();
}

void TaskScheduler::RunFrameWaits() {
    auto& waits = detail::TheWaits();
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(waits.postedMutex);
        posted.swap(waits.posted);
    }
    for (auto& work : posted) work();

    for (size_t i = 0; i < waits.timers.size();) {
        auto& timer = waits.timers[i];
        if (Time::Now(timer.clock) >= timer.until) {
            CancellationSource source = timer.source;
            waits.timers.erase(waits.timers.begin() + static_cast<ptrdiff_t>(i));
            source.Cancel();
        } else {
            ++i;
        }
    }
    detail::ResumeDue(waits.frame);
}

void TaskScheduler::RunEndOfFrame() {
    detail::ResumeDue(detail::TheWaits().endOfFrame);
}

void TaskScheduler::Post(std::function<void()> work) {
    auto& waits = detail::TheWaits();
    std::lock_guard lock(waits.postedMutex);
    waits.posted.push_back(std::move(work));
}

void TaskScheduler::RunOnWorker(std::function<void()> work) {
    detail::Workers::Get().Run(std::move(work));
}

void TaskScheduler::DestroyAll() {
    auto& waits = detail::TheWaits();
    waits.frame.clear();
    waits.endOfFrame.clear();
    waits.timers.clear();
    // Destroying a frame can end others (their last owner) or unlink them; start from the head each time.
    while (detail::FrameLink* link = detail::FrameList()) {
        link->Unlink();
        link->handle.destroy();
    }
}

size_t TaskScheduler::PendingCount() {
    size_t count = 0;
    for (detail::FrameLink* link = detail::FrameList(); link; link = link->next) ++count;
    return count;
}

}  // namespace qz::engine
