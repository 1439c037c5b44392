// One puck falling over a pachinko layout in two dimensions: gravity, drag, bounces off pegs, bumpers,
// rails, guards, windmills, the moving bar, dividers and walls, capture by holes, entry into a pocket,
// and the holds, nudges and give-ups of a puck that stops moving. Plain functions over plain data; a
// step allocates nothing.
#pragma once

#include "vr/minigames/PachinkoLayout.h"

namespace qz::vr {

class PachinkoSim {
public:
    static constexpr float Gravity = 2.2f, Restitution = 0.18f, TangentDamping = 0.7f, ImpactSpeed = 0.05f;
    static constexpr float MaxSubstep = 0.004166667f, MaxSpeed = 1.6f, Drag = 2.0f, HoldChance = 0.35f;
    static constexpr float MinHold = 0.1f, MaxHold = 0.35f, HoldCooldownTime = 0.5f, ReleaseKick = 0.06f;
    static constexpr float StuckTime = 0.8f, StuckDistance = 0.005f, NudgeSpeed = 0.25f;
    static constexpr int MaxNudges = 3;
    static constexpr float MaxAge = 14.0f;

    enum class State : int { Falling = 0, Pocketed = 1, Stuck = 2, InHole = 3 };

    struct Puck {
        Vec2 Position{0.0f};
        Vec2 Velocity{0.0f};
        float Age = 0, StillTime = 0;
        Vec2 StillAnchor{0.0f};
        State state = State::Falling;
        int Pocket = -1, Hole = -1, LastBumper = -1;
        float Stickiness = 1, Hold = 0, HoldCooldown = 0;
        bool Contact = false;
        int Nudges = 0;

        static Puck Create(Vec2 position, Vec2 velocity, float stickiness);
    };

    // One frame of length dt that starts at board time `time`. The generator may be null.
    static void Step(Puck& puck, const PachinkoLayout::Layout& layout, float time, float dt,
                     PachinkoRandom* random);
    static void Substep(Puck& puck, const PachinkoLayout::Layout& layout, float time, float h);

    static bool Resolve(Vec2& position, Vec2& velocity, Vec2 contact, float radius, Vec2 obstacleVelocity);
    static bool ReflectCircle(Vec2& position, Vec2& velocity, Vec2 contact, float radius,
                              Vec2 obstacleVelocity) {
        return Resolve(position, velocity, contact, radius, obstacleVelocity);
    }
    static bool ReflectSegment(Vec2& position, Vec2& velocity, Vec2 a, Vec2 b, float radius,
                               Vec2 obstacleVelocity);
    static bool ReflectRotatingSegment(Vec2& position, Vec2& velocity, Vec2 a, Vec2 b, float radius,
                                       Vec2 pivot, float omega);
    static Vec2 ClosestPointOnSegment(Vec2 p, Vec2 a, Vec2 b);

    static float WindmillAngle(float time, float direction, float speed) { return direction * speed * time; }
    static Vec2 BarCenter(const PachinkoLayout::Layout& layout, float time);
    static float BarOffset(float time, float amplitude, float period, float phase);
    static float BarVelocity(float time, float amplitude, float period, float phase);
    static Vec2 BladeTip(Vec2 center, float angle, int blade);
    static float WallTangent(float normalSpeed) {
        return std::abs(normalSpeed) > ImpactSpeed ? TangentDamping : 1.0f;
    }
    static Vec2 ClampInside(Vec2 p);
};

}  // namespace qz::vr
