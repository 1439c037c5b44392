/*
 * Keeps the running tweens in one list and advances them once a frame. The Start overloads all end
 * in the one that creates a TweenState, lists it and shares it with the returned handle, through
 * which later settings reach it. Step passes each state to Advance, which adds the clock's time,
 * works out the play and its share, and has the track write the value. Ending a tween only sets
 * `over`; Prune removes such states once no step is running.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace qz::engine {
namespace detail {

struct TweenState {
    int id = NoTween;
    Ref<Lifetime> target;  // the tween dies with it
    Ref<Object> object;    // the target's object, for cancelling and asking by object
    std::unique_ptr<TweenTrack> track;
    float duration = 0.0f, delay = 0.0f;
    // Counts the delay and every play in one sum, never reset between plays; Advance works out the
    // current play from it.
    double elapsed = 0.0;
    Ease ease = Ease::Linear;
    TweenClock clock = TweenClock::Scaled;
    int plays = 1;  // below 0: forever
    bool pingPong = false;
    // The track's Begin runs once, so later plays start from the value read for the first.
    bool begun = false;
    bool over = false;  // finished, cancelled or orphaned: no longer steps
    std::function<void()> complete;
};

}  // namespace detail

namespace {

using detail::TweenState;

struct Registry {
    std::vector<std::shared_ptr<TweenState>> active;  // in starting order
    int nextId = 1;
    int stepping = 0;  // inside Step: removals wait until it ends
    int hook = 0;
};

Registry& Tweens() {
    static Registry registry;
    return registry;
}

void Prune() {
    Registry& r = Tweens();
    // Erasing in mid-step would shift entries under Step's index. A count, unlike a flag, also
    // holds when a setter calls Step itself.
    if (r.stepping == 0) std::erase_if(r.active, [](const auto& s) { return s->over; });
}

float DeltaOn(TweenClock clock) {
    switch (clock) {
        case TweenClock::Scaled: return Time::DeltaTime();
        // A paused tween that has begun still steps with 0 added, so its setter gets the same
        // value again each frame.
        case TweenClock::Pausable: return Tween::gamePaused ? 0.0f : Time::DeltaTime();
        case TweenClock::Unscaled: return Time::UnscaledDeltaTime();
        case TweenClock::Real: return Time::Delta(Clock::Real);
        case TweenClock::Manual: return Tween::ManualDeltaTime();
    }
    return 0.0f;
}

// The target may have died since the last step, before Advance could set `over`, so both are
// asked.
bool Alive(const TweenState& s) {
    return !s.over && s.target;
}

// Runs one of the tween's own steps; an exception is logged and ends the tween, and the frame goes on.
template <typename F>
bool Guarded(TweenState& s, F&& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        Log::Error("A tween ({}) failed and was stopped: {}", s.id, e.what());
    } catch (...) {
        Log::Error("A tween ({}) failed and was stopped", s.id);
    }
    s.over = true;
    return false;
}

// Advances one tween by its clock's frame time, and completes it when its last play is over.
void Advance(TweenState& s) {
    std::shared_ptr<const Lifetime> keep = s.target.Lock();  // memory stays while its own code runs
    if (!s.target) {
        s.over = true;
        return;
    }
    // Frame times are floats: their sums may fall a hair short of a duration, which must not cost a frame.
    constexpr double Slack = 1e-6;
    s.elapsed += DeltaOn(s.clock);
    if (s.elapsed + Slack < s.delay) return;
    if (!s.begun) {
        s.begun = true;
        if (!Guarded(s, [&] { s.track->Begin(); })) return;
    }

    // Time past the delay goes into the first play: with a delay of 0.1 and 0.13 elapsed, 0.03 is
    // already played.
    double played = std::max(0.0, s.elapsed - s.delay);
    // The current play, counted from 0: at duration 0.5, 1.2 s played gives play 2 and progress
    // 0.4. Duration 0 gives INT_MAX, which ends a finite number of plays at once.
    double leg = s.duration > 0.0f ? std::floor(played / s.duration + Slack) : double(INT_MAX);
    bool finished = s.plays >= 0 && leg >= s.plays;
    // A late frame may land beyond the end, so a finished tween is held to its last play at
    // progress 1. After two ping-pong plays that is play 1, which runs backwards and ends at share
    // 0.
    double last = finished ? double(s.plays - 1) : leg;
    float progress = finished ? 1.0f : float(std::max(0.0, played - leg * s.duration) / s.duration);
    bool backwards = s.pingPong && std::fmod(last, 2.0) == 1.0;
    // Mirroring the progress before easing makes the way back retrace the way out: InQuad speeds
    // up going out and slows down coming back.
    float share = Eased(s.ease, backwards ? 1.0f - progress : progress);
    if (!Guarded(s, [&] { s.track->Apply(share); })) return;
    if (!finished || s.over) return;  // cancelled from inside its own setter: no completion

    // Set before the completion runs, so that code in it that asks about this tween finds it
    // ended.
    s.over = true;
    if (s.complete) Guarded(s, [&] { s.complete(); });
}

std::shared_ptr<TweenState> Find(TweenId id) {
    for (const auto& s : Tweens().active) {
        if (s->id == id.value && !s->over) return s;
    }
    return nullptr;
}

}  // namespace

// ---- Handle ----

TweenHandle::TweenHandle(std::shared_ptr<detail::TweenState> state) : state(std::move(state)) {}

TweenHandle& TweenHandle::Delay(float seconds) {
    state->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::Repeat(int times) {
    // 0 becomes 1, since Advance takes `plays - 1` as the index of the last play.
    state->plays = times < 0 ? -1 : std::max(times, 1);
    state->pingPong = false;
    return *this;
}

TweenHandle& TweenHandle::PingPong(int times) {
    // Repeat clears pingPong, so the flag has to be set after it; of chained calls to the two, the
    // last one wins.
    Repeat(times);
    state->pingPong = true;
    return *this;
}

TweenHandle& TweenHandle::Clock(TweenClock clock) {
    state->clock = clock;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> action) {
    state->complete = std::move(action);
    return *this;
}

TweenId TweenHandle::Id() const {
    return state->id;
}

// ---- Starting ----

TweenHandle Tween::Start(Lifetime& target, Object& object, std::unique_ptr<detail::TweenTrack> track,
                         float seconds, Ease ease) {
    Registry& r = Tweens();
    if (r.hook == 0) r.hook = FrameLoop::AddHook(FrameLoop::Phase::Tasks, [] { Tween::Step(); });
    auto state = std::make_shared<TweenState>();
    state->id = r.nextId;
    r.nextId = r.nextId == INT_MAX ? 1 : r.nextId + 1;  // wraps long before anyone keeps an id that old
    state->target = Ref<Lifetime>(target);
    state->object = Ref<Object>(object);
    state->track = std::move(track);
    state->duration = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    state->ease = ease;
    r.active.push_back(state);
    return TweenHandle(std::move(state));
}

TweenHandle Tween::Start(Component& owner, std::unique_ptr<detail::TweenTrack> track, float seconds,
                         Ease ease) {
    // The component is the lifetime watched, while its object is what cancelling and asking by
    // object compare against.
    return Start(owner, owner.GetObject(), std::move(track), seconds, ease);
}

TweenHandle Tween::Start(Object& owner, std::unique_ptr<detail::TweenTrack> track, float seconds, Ease ease) {
    return Start(owner, owner, std::move(track), seconds, ease);
}

namespace {

// A setter for one coordinate of a vector property.
template <typename Get, typename Set>
auto Axis(Transform* t, int axis, Get get, Set set) {
    return std::pair{std::function<float()>([=] { return (t->*get)()[axis]; }),
                     std::function<void(const float&)>([=](const float& v) {
                         // Reads the whole vector afresh each step and replaces one coordinate, so
                         // tweens on different axes of one transform can run side by side.
                         Vec3 p = (t->*get)();
                         p[axis] = v;
                         (t->*set)(p);
                     })};
}

TweenHandle AxisMove(Transform& target, int axis, bool local, float to, float seconds, Ease ease) {
    auto [get, set] = local ? Axis(&target, axis, &Transform::LocalPosition, &Transform::SetLocalPosition)
                            : Axis(&target, axis, &Transform::Position, &Transform::SetPosition);
    return Tween::Property<float>(target, std::move(get), std::move(set), to, seconds, ease);
}

class PathTrack final : public detail::TweenTrack {
public:
    PathTrack(Transform& target, CatmullRomPath path) : target(&target), path(std::move(path)) {}
    void Begin() override {}
    // At clamps its share, so the overshoot of a back curve stops at the path's ends instead of
    // going past them.
    void Apply(float share) override { target->SetPosition(path.At(share)); }

private:
    Transform* target;
    CatmullRomPath path;
};

}  // namespace

TweenHandle Tween::Move(Transform& t, const Vec3& to, float seconds, Ease ease) {
    // The lambdas hold a plain pointer. The transform is also the owner, and Advance checks the
    // owner before it runs them.
    return Property<Vec3>(
        t, [p = &t] { return p->Position(); }, [p = &t](const Vec3& v) { p->SetPosition(v); }, to, seconds,
        ease);
}

TweenHandle Tween::MoveX(Transform& t, float to, float seconds, Ease ease) {
    return AxisMove(t, 0, false, to, seconds, ease);
}
TweenHandle Tween::MoveLocalX(Transform& t, float to, float seconds, Ease ease) {
    return AxisMove(t, 0, true, to, seconds, ease);
}
TweenHandle Tween::MoveLocalY(Transform& t, float to, float seconds, Ease ease) {
    return AxisMove(t, 1, true, to, seconds, ease);
}
TweenHandle Tween::MoveLocalZ(Transform& t, float to, float seconds, Ease ease) {
    return AxisMove(t, 2, true, to, seconds, ease);
}

TweenHandle Tween::MovePath(Transform& t, CatmullRomPath path, float seconds, Ease ease) {
    return Start(t, std::make_unique<PathTrack>(t, std::move(path)), seconds, ease);
}

TweenHandle Tween::Rotate(Transform& t, const Quat& to, float seconds, Ease ease) {
    return Property<Quat>(
        t, [p = &t] { return p->Rotation(); }, [p = &t](const Quat& q) { p->SetRotation(q); }, to, seconds,
        ease);
}

TweenHandle Tween::RotateLocal(Transform& t, const Quat& to, float seconds, Ease ease) {
    return Property<Quat>(
        t, [p = &t] { return p->LocalRotation(); }, [p = &t](const Quat& q) { p->SetLocalRotation(q); }, to,
        seconds, ease);
}

TweenHandle Tween::Scale(Transform& t, const Vec3& to, float seconds, Ease ease) {
    return Property<Vec3>(
        t, [p = &t] { return p->LocalScale(); }, [p = &t](const Vec3& v) { p->SetLocalScale(v); }, to,
        seconds, ease);
}

TweenHandle Tween::Value(Component& owner, float from, float to, float seconds,
                         std::function<void(float)> update, Ease ease) {
    // The getter hands back the fixed `from`. What `update` refers to must live as long as the
    // owner, the one lifetime the tween watches.
    return Property<float>(
        owner, [from] { return from; }, [u = std::move(update)](const float& v) { u(v); }, to, seconds, ease);
}

TweenHandle Tween::Value(Object& owner, float from, float to, float seconds,
                         std::function<void(float)> update, Ease ease) {
    return Property<float>(
        owner, [from] { return from; }, [u = std::move(update)](const float& v) { u(v); }, to, seconds, ease);
}

// ---- Stopping and asking ----

void Tween::Cancel(TweenId id) {
    if (auto s = Find(id)) s->over = true;
    Prune();
}

void Tween::Cancel(const Object& object) {
    for (const auto& s : Tweens().active) {
        if (s->object.Identity() == &object) s->over = true;
    }
    Prune();
}

void Tween::CancelAll() {
    // Marks rather than clears, as a setter may call this while Step walks the list.
    for (const auto& s : Tweens().active) s->over = true;
    Prune();
}

bool Tween::IsTweening(const Object& object) {
    for (const auto& s : Tweens().active) {
        if (Alive(*s) && s->object.Identity() == &object) return true;
    }
    return false;
}

bool Tween::IsTweening(TweenId id) {
    auto s = Find(id);
    return s && Alive(*s);
}

int Tween::Count() {
    int count = 0;
    for (const auto& s : Tweens().active) count += Alive(*s);
    return count;
}

void Tween::Step() {
    Registry& r = Tweens();
    ++r.stepping;
    // Tweens started from inside a step take their first step next frame.
    for (size_t i = 0, n = r.active.size(); i < n; ++i) {
        // A copy of the pointer, because a setter that starts a tween can grow the vector and move
        // its elements.
        std::shared_ptr<TweenState> s = r.active[i];
        if (!s->over) Advance(*s);
    }
    --r.stepping;
    Prune();
}

}  // namespace qz::engine
