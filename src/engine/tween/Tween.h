// Timed changes of a value: moves, turns, scales, fades, paths, or any getter and setter pair. Every tween
// belongs to an owner (a component or an object) and dies with it, silently. Tweens step once a frame,
// after the frame steps, on the clock they were given. Cancelling one stops it where it is, without its
// completion. Settings chained onto the start take effect before the first step:
//
//     hop = Tween::MoveLocalY(transform, 0.01f, 0.25f, Ease::InOutSine).Delay(0.1f).OnComplete([this] {
//         hop = NoTween;
//     });
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Ease.h"

namespace qz::engine {

class Component;
class Lifetime;
class Object;
class Transform;

// A tween's number. Game code keeps it in an int field that holds -1 while nothing runs.
struct TweenId {
    int value = -1;

    constexpr TweenId() = default;
    constexpr TweenId(int value) : value(value) {}
    constexpr operator int() const { return value; }
};
inline constexpr int NoTween = -1;

enum class TweenClock {
    Scaled,    // game time, which follows the time scale
    Pausable,  // game time that stands still while the game is paused (Tween::gamePaused)
    Unscaled,  // frame time without the time scale
    Real,      // time as it passed, uncapped
    Manual,    // whatever the game hands over each frame through SetManualDeltaTime
};

namespace detail {
struct TweenState;

// What a tween changes: it reads where to start once its delay is over, then writes each step's value.
class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    virtual void Begin() = 0;
    virtual void Apply(float share) = 0;  // share: 0 at the start, 1 at the end, beyond for back eases
};

template <typename T>
T Interpolate(const T& from, const T& to, float share) {
    return from + (to - from) * share;
}
template <>
inline Quat Interpolate(const Quat& from, const Quat& to, float share) {
    return Math::Normalized(glm::slerp(from, to, share));
}

template <typename T>
class PropertyTrack final : public TweenTrack {
public:
    PropertyTrack(std::function<T()> get, std::function<void(const T&)> set, T to)
        : get(std::move(get)), set(std::move(set)), to(to) {}
    void Begin() override { from = get(); }
    void Apply(float share) override { set(Interpolate(from, to, share)); }

private:
    std::function<T()> get;
    std::function<void(const T&)> set;
    T from{}, to;
};
}  // namespace detail

// What starting a tween gives back: its id, and the settings that may follow.
class TweenHandle {
public:
    explicit TweenHandle(std::shared_ptr<detail::TweenState> state);

    // Seconds on the tween's clock before it reads its start and begins to move.
    TweenHandle& Delay(float seconds);
    // Plays it `times` times (below 0: forever), each time from the start.
    TweenHandle& Repeat(int times);
    // Plays it `times` times (below 0: forever), every other time backwards.
    TweenHandle& PingPong(int times = -1);
    TweenHandle& Clock(TweenClock clock);
    // Runs once, after the last step has written the final value; never after a cancel.
    TweenHandle& OnComplete(std::function<void()> action);

    TweenId Id() const;
    operator TweenId() const { return Id(); }
    operator int() const { return Id().value; }

private:
    std::shared_ptr<detail::TweenState> state;
};

class Tween {
public:
    // Positions: in the world, or relative to the parent, whole or along one axis.
    static TweenHandle Move(Transform& target, const Vec3& to, float seconds, Ease ease = Ease::Linear);
    static TweenHandle MoveX(Transform& target, float to, float seconds, Ease ease = Ease::Linear);
    static TweenHandle MoveLocalX(Transform& target, float to, float seconds, Ease ease = Ease::Linear);
    static TweenHandle MoveLocalY(Transform& target, float to, float seconds, Ease ease = Ease::Linear);
    static TweenHandle MoveLocalZ(Transform& target, float to, float seconds, Ease ease = Ease::Linear);
    // Along a path in the world, from its start to its end (the path's own start, not where the target is).
    static TweenHandle MovePath(Transform& target, CatmullRomPath path, float seconds,
                                Ease ease = Ease::Linear);
    // Turns by spherical interpolation, the short way round.
    static TweenHandle Rotate(Transform& target, const Quat& to, float seconds, Ease ease = Ease::Linear);
    static TweenHandle RotateLocal(Transform& target, const Quat& to, float seconds,
                                   Ease ease = Ease::Linear);
    static TweenHandle Scale(Transform& target, const Vec3& to, float seconds, Ease ease = Ease::Linear);

    // A number from `from` to `to`, handed to `update` each step.
    static TweenHandle Value(Component& owner, float from, float to, float seconds,
                             std::function<void(float)> update, Ease ease = Ease::Linear);
    static TweenHandle Value(Object& owner, float from, float to, float seconds,
                             std::function<void(float)> update, Ease ease = Ease::Linear);

    // Any value that can be read and written: float, vectors, colours, rotations. Higher layers build
    // their fades on it, for example a group's alpha:
    //     Tween::Property<float>(group, [&g = group] { return g.alpha; }, [&g = group](float a) { g.alpha =
    //     a; },
    //                            0.0f, 0.3f);
    template <typename T, typename Owner>
    static TweenHandle Property(Owner& owner, std::function<T()> get, std::function<void(const T&)> set, T to,
                                float seconds, Ease ease = Ease::Linear) {
        return Start(owner, std::make_unique<detail::PropertyTrack<T>>(std::move(get), std::move(set), to),
                     seconds, ease);
    }

    // Starts a tween on any track.
    static TweenHandle Start(Component& owner, std::unique_ptr<detail::TweenTrack> track, float seconds,
                             Ease ease);
    static TweenHandle Start(Object& owner, std::unique_ptr<detail::TweenTrack> track, float seconds,
                             Ease ease);

    // Stop in place, without completions. Unknown and finished ids are ignored.
    static void Cancel(TweenId id);
    // Every tween whose owner is the object or one of its components.
    static void Cancel(const Object& object);
    static void CancelAll();

    // Whether a tween runs or waits out its delay on the object or one of its components.
    static bool IsTweening(const Object& object);
    static bool IsTweening(TweenId id);
    static int Count();

    // The game's pause: while it is on, tweens on the pausable clock stand where they are, delays included,
    // and go on from there once it is off. The time scale is left alone. The game's own pause switch is
    // this one under its name.
    static inline bool gamePaused = false;

    static void SetManualDeltaTime(float seconds) { manualDelta = seconds; }
    static float ManualDeltaTime() { return manualDelta; }

    // Advances every tween by its clock's frame time. The frame loop calls it once a frame.
    static void Step();

private:
    static TweenHandle Start(Lifetime& target, Object& object, std::unique_ptr<detail::TweenTrack> track,
                             float seconds, Ease ease);
    static inline float manualDelta = 0.0f;
};

}  // namespace qz::engine
