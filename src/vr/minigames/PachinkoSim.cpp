/*
 * Advances one puck over a layout until it is pocketed, caught by a hole or given up as stuck.
 * Step handles time, holds and nudges and cuts the frame into short pieces; Substep moves the puck
 * and pushes it out of each obstacle in turn. Moving parts keep no state: their positions come
 * from the board time, so the caller must pass a time that continues from frame to frame. Any
 * random choice comes from the caller's generator, and its draw order is part of the outcome.
 */
#include "vr/minigames/PachinkoSim.h"

#include <algorithm>
#include <cmath>

namespace qz::vr {
namespace {

constexpr float Pi = 3.14159265358979323846f;
constexpr float Limit = PachinkoSpec::HalfWidth - PachinkoSpec::PuckRadius;  // 0.415
constexpr float Top = PachinkoSpec::HalfHeight - PachinkoSpec::PuckRadius;   // 0.465

Vec2 CapSpeed(Vec2 v) {
    float squared = v.x * v.x + v.y * v.y;
    // The threshold is MaxSpeed squared, 1.6 * 1.6, so the root is taken only when the speed must
    // be cut. Direction is kept.
    if (squared > 2.5600002f) {
        float length = std::sqrt(squared);
        v = v / length * PachinkoSim::MaxSpeed;
    }
    return v;
}

}  // namespace

PachinkoSim::Puck PachinkoSim::Puck::Create(Vec2 position, Vec2 velocity, float stickiness) {
    Puck puck;
    puck.Position = ClampInside(position);
    puck.Velocity = CapSpeed(velocity);
    puck.StillAnchor = puck.Position;
    // The floor keeps drag, hold chance and hold length above zero.
    puck.Stickiness = std::max(0.1f, stickiness);
    return puck;
}

Vec2 PachinkoSim::ClampInside(Vec2 p) {
    return {std::clamp(p.x, -Limit, Limit), std::clamp(p.y, -Top, Top)};
}

Vec2 PachinkoSim::ClosestPointOnSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float squared = ab.x * ab.x + ab.y * ab.y;
    // A segment of almost no length counts as its start point, which avoids dividing by zero.
    if (squared < 1e-10f) return a;
    float t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / squared;
    t = std::clamp(t, 0.0f, 1.0f);
    return a + ab * t;
}

// Treats the obstacle as a circle around the contact point, pushes the puck to its edge, and
// bounces it relative to the obstacle's own motion. On a still floor with normal (0, 1), a
// velocity of (0.5, -1) becomes (0.35, 0.18): the slide is multiplied by 0.7 and the fall by
// -0.18. A puck already moving away is only repositioned, yet the call still returns true.
bool PachinkoSim::Resolve(Vec2& position, Vec2& velocity, Vec2 contact, float radius, Vec2 obstacle) {
    float reach = radius + PachinkoSpec::PuckRadius;
    Vec2 d = position - contact;
    float squared = d.x * d.x + d.y * d.y;
    if (squared >= reach * reach) return false;
    float length = std::sqrt(squared);
    // With the puck centred on the contact there is no direction to push, so up is used.
    Vec2 n = length > 0.000001f ? d / length : Vec2(0.0f, 1.0f);
    position = contact + n * reach;
    Vec2 rel = velocity - obstacle;
    float vn = n.x * rel.x + n.y * rel.y;
    if (vn < 0) {
        Vec2 tangent = rel - n * vn;
        // Soft touches keep their slide, so a puck resting on an obstacle can still roll off.
        if (vn < -ImpactSpeed) tangent = tangent * TangentDamping;
        velocity = CapSpeed(obstacle + tangent - n * (vn * Restitution));
    }
    return true;
}

bool PachinkoSim::ReflectSegment(Vec2& position, Vec2& velocity, Vec2 a, Vec2 b, float radius,
                                 Vec2 obstacle) {
    return Resolve(position, velocity, ClosestPointOnSegment(position, a, b), radius, obstacle);
}

bool PachinkoSim::ReflectRotatingSegment(Vec2& position, Vec2& velocity, Vec2 a, Vec2 b, float radius,
                                         Vec2 pivot, float omega) {
    Vec2 c = ClosestPointOnSegment(position, a, b);
    // A point on a turning blade moves at right angles to its arm: 0.06 to the right of the pivot
    // at omega 2 gives (0, 0.12).
    Vec2 obstacle{-(c.y - pivot.y) * omega, (c.x - pivot.x) * omega};
    return Resolve(position, velocity, c, radius, obstacle);
}

float PachinkoSim::BarOffset(float time, float amplitude, float period, float phase) {
    return std::sin(time * Pi * 2.0f / std::max(period, 0.01f) + phase) * amplitude;
}

// The time derivative of BarOffset; the two must use the same period floor and phase.
float PachinkoSim::BarVelocity(float time, float amplitude, float period, float phase) {
    float w = 2.0f * Pi / std::max(period, 0.01f);
    return w * amplitude * std::cos(w * time + phase);
}

Vec2 PachinkoSim::BarCenter(const PachinkoLayout::Layout& layout, float time) {
    return {layout.BarAmplitude *
                std::sin(layout.BarPhase + time * Pi * 2.0f / std::max(layout.BarPeriod, 0.01f)),
            PachinkoSpec::BarY};
}

Vec2 PachinkoSim::BladeTip(Vec2 center, float angle, int blade) {
    // The 0.25 is one over the blade count, a quarter turn per blade. Substep spaces its blades
    // the same way, so a change to WindmillBladeCount concerns both places.
    float a = static_cast<float>(blade) * Pi * 2.0f * 0.25f + angle;
    return center + Vec2(std::cos(a), std::sin(a)) * PachinkoSpec::WindmillRadius;
}

// Each obstacle sees the position and velocity left by the one before, so the order of the blocks
// affects the path. Pegs, rails and guards set Contact, which lets Step start a hold; the other
// obstacles don't.
void PachinkoSim::Substep(Puck& puck, const PachinkoLayout::Layout& layout, float time, float h) {
    const Vec2 still{0.0f};
    Vec2& p = puck.Position;
    Vec2& v = puck.Velocity;

    v.y += -Gravity * h;
    // Exponential decay gives the same total drag however the frame is divided. Stickier pucks
    // slow down faster.
    v = v * std::exp(-Drag * puck.Stickiness * h);
    v = CapSpeed(v);
    // At top speed and the longest substep this moves about 0.0067, well below the 0.04 at which
    // puck and peg meet, so the puck can't skip past a peg.
    p += v * h;

    for (Vec2 peg : layout.Pegs) puck.Contact |= Resolve(p, v, peg, PachinkoSpec::PegRadius, still);

    for (size_t i = 0; i < layout.Bumpers.size(); ++i) {
        Vec2 bumper = layout.Bumpers[i];
        // Resolve has already turned the velocity round, so the earlier one is needed to tell an
        // incoming hit. A head-on hit at 1.0 leaves at 0.18 + 0.6 = 0.78.
        Vec2 before = v;
        if (!Resolve(p, v, bumper, PachinkoSpec::BumperRadius, still)) continue;
        Vec2 away = p - bumper;
        if (before.x * away.x + before.y * away.y < 0) {
            float length = std::sqrt(away.x * away.x + away.y * away.y);
            Vec2 unit = length < 0.00001f ? Vec2(0.0f) : away / length;
            v = CapSpeed(v + unit * PachinkoSpec::BumperKick);
            puck.LastBumper = static_cast<int>(i);
        }
    }

    size_t rails = std::min(layout.RailStart.size(), layout.RailEnd.size());
    for (size_t i = 0; i < rails; ++i)
        puck.Contact |= ReflectSegment(p, v, layout.RailStart[i], layout.RailEnd[i],
                                       PachinkoSpec::RailThickness * 0.5f, still);

    for (Vec2 guard : layout.Guards) puck.Contact |= Resolve(p, v, guard, PachinkoSpec::PegRadius, still);

    for (size_t i = 0; i < layout.Windmills.size(); ++i) {
        Vec2 center = layout.Windmills[i];
        float direction = i < layout.WindmillDirection.size() ? layout.WindmillDirection[i] : 1.0f;
        float omega = direction * layout.WindmillSpeed;
        float base = omega * time;
        Resolve(p, v, center, PachinkoSpec::WindmillHubRadius, still);
        for (int j = 0; j < PachinkoSpec::WindmillBladeCount; ++j) {
            float fj = static_cast<float>(j);
            float angle = base + (fj * Pi + fj * Pi) * 0.25f;
            Vec2 tip = center + Vec2(std::cos(angle), std::sin(angle)) * PachinkoSpec::WindmillRadius;
            ReflectRotatingSegment(p, v, center, tip, PachinkoSpec::WindmillBladeThickness * 0.5f, center,
                                   omega);
        }
    }

    // The speed below is the derivative of the sine in BarCenter. The two must agree, or the bar
    // would push the puck at a speed it isn't moving at.
    Vec2 bar = BarCenter(layout, time);
    float w = 2.0f * Pi / std::max(layout.BarPeriod, 0.01f);
    float barSpeed = layout.BarAmplitude * w * std::cos(layout.BarPhase + w * time);
    // 0.0725 is half of BarLength less the 0.0075 end radius, so the rounded bar measures 0.16
    // overall.
    ReflectSegment(p, v, {bar.x - 0.0725f, PachinkoSpec::BarY}, {bar.x + 0.0725f, PachinkoSpec::BarY},
                   PachinkoSpec::BarThickness * 0.5f, {barSpeed, 0.0f});

    for (float d : PachinkoSpec::DividerX())
        ReflectSegment(p, v, {d, -PachinkoSpec::HalfHeight}, {d, PachinkoSpec::DividerTopY},
                       PachinkoSpec::DividerThickness * 0.5f, still);

    // Damping reads the inward speed before it is reversed. At 0.1 the slide is damped, but the
    // reflected 0.018 would fall under ImpactSpeed. There is no floor, as the pocket test below
    // ends the fall.
    if (p.x < -Limit) {
        p.x = -Limit;
        if (v.x < 0) v.y = v.y * WallTangent(v.x), v.x = -Restitution * v.x;
    } else if (p.x > Limit) {
        p.x = Limit;
        if (v.x > 0) v.y = v.y * WallTangent(v.x), v.x = -Restitution * v.x;
    }
    if (p.y > Top) {
        p.y = Top;
        if (v.y > 0) v.x = v.x * WallTangent(v.y), v.y = -Restitution * v.y;
    }

    float speed = std::sqrt(v.x * v.x + v.y * v.y);
    for (size_t i = 0; i < layout.Holes.size(); ++i) {
        const PachinkoLayout::Hole& hole = layout.Holes[i];
        bool open = hole.IsTulip && i < layout.TulipOpen.size() && layout.TulipOpen[i];
        float radius = open ? hole.OpenRadius : hole.Radius;
        Vec2 d = p - hole.Center;
        // The puck's centre must be inside the hole and its speed, after all bounces, low enough;
        // faster pucks pass over. The first match wins and skips the pocket test.
        if (speed <= hole.CaptureSpeed && d.x * d.x + d.y * d.y <= radius * radius) {
            puck.Hole = static_cast<int>(i);
            puck.state = State::InHole;
            p = hole.Center;
            return;
        }
    }
    // This is DividerTopY less the puck radius, so the whole disc is below the divider tops when
    // the pocket is chosen.
    if (p.y <= -0.435f) {
        puck.state = State::Pocketed;
        puck.Pocket = PachinkoSpec::PocketAt(p.x);
    }
}

void PachinkoSim::Step(Puck& puck, const PachinkoLayout::Layout& layout, float time, float dt,
                       PachinkoRandom* random) {
    // The other states are final: a finished puck is never moved or aged again.
    if (dt <= 0 || puck.state != State::Falling) return;
    puck.Age += dt;
    puck.HoldCooldown = std::max(0.0f, puck.HoldCooldown - dt);

    // A held puck skips all physics but still ages. When the hold runs out it gets a small
    // sideways kick, to the right without a generator, and a cooldown that stops the same peg from
    // catching it at once.
    if (puck.Hold > 0) {
        puck.Hold -= dt;
        if (puck.Hold <= 0) {
            puck.Hold = 0;
            float direction = 1.0f;
            if (random) direction = random->NextInt(2) != 0 ? 1.0f : -1.0f;
            puck.Velocity = {direction * ReleaseKick, 0.0f};
            puck.HoldCooldown = HoldCooldownTime;
        }
        if (puck.Age >= MaxAge) puck.state = State::Stuck;
        return;
    }

    puck.Contact = false;
    // Rounding up keeps each piece within MaxSubstep: a dt of 0.02 gives 4.8, so 5 pieces of
    // 0.004.
    int n = std::max(1, static_cast<int>(std::ceil(dt / MaxSubstep)));
    float h = dt / static_cast<float>(n);
    for (int i = 0; i < n && puck.state == State::Falling; ++i)
        Substep(puck, layout, time + h * static_cast<float>(i), h);
    if (puck.state != State::Falling) return;
    if (puck.Age >= MaxAge) {
        puck.state = State::Stuck;
        return;
    }

    if (puck.Contact && random && puck.HoldCooldown <= 0) {
        // One draw is spent on each eligible step, even when no hold follows. The chance is per
        // step, not per second: stickiness 1 gives 0.35 and a hold of 0.1 to 0.35 seconds, while
        // stickiness 3 gives 1.05 and always holds.
        double draw = random->NextDouble();
        if (draw < static_cast<double>(puck.Stickiness * HoldChance)) {
            float t = std::clamp(static_cast<float>(random->NextDouble()), 0.0f, 1.0f);
            puck.Hold = puck.Stickiness * (t * 0.25f + 0.1f);
            puck.Velocity = {0.0f, 0.0f};
            return;
        }
    }

    Vec2 moved = puck.Position - puck.StillAnchor;
    // The limit is StuckDistance squared. The anchor stays put until the puck is that far from it,
    // so slow creeping adds up and counts as movement.
    if (moved.x * moved.x + moved.y * moved.y >= 0.000025f) {
        puck.StillTime = 0;
        puck.StillAnchor = puck.Position;
        return;
    }
    puck.StillTime += dt;
    if (puck.StillTime < StuckTime) return;
    // Nudges are not reset when the puck moves again, so the allowance covers its whole fall.
    if (puck.Nudges >= MaxNudges) {
        puck.state = State::Stuck;
        return;
    }
    float side = 1.0f;
    if (random) side = random->NextInt(2) != 0 ? 1.0f : -1.0f;
    // Within 0.0175 of the side limit the push goes inward whatever was drawn. The draw above is
    // still spent, so the sequence doesn't depend on this case.
    if (std::abs(puck.Position.x) > 0.3975f) side = puck.Position.x < 0 ? 1.0f : -1.0f;
    puck.StillTime = 0;
    ++puck.Nudges;
    puck.StillAnchor = puck.Position;
    puck.Velocity += Vec2(side * NudgeSpeed, NudgeSpeed * 0.3f);
}

}  // namespace qz::vr
