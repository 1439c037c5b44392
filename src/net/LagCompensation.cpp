/*
 * Tests rays and swept spheres against body capsules as they stood at an earlier tick. While the
 * server runs, the manager's postTick subscription has every registered body store its transform
 * in its own ring of poses. A query first bounds the client's tick with ResolveRewindTick;
 * SphereCast or Raycast then rebuilds each capsule from the stored pose and measures segment
 * against segment. Initialize must come before bodies register, because it fixes the history
 * length and drops earlier registrations. The manager only borrows body pointers, so bodies take
 * themselves off its list when the server stops or they are destroyed.
 */
#include "net/LagCompensation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/replication/NetworkManager.h"
#include "net/SessionManager.h"

namespace qz::network {

namespace Math = engine::Math;

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

// ---- Capsules ----

float CapsuleMath::SegmentSegmentDistance(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, float& s, float& t) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    // a and e are squared lengths: at or below Epsilon the segment counts as a point, and dividing
    // by that length has to be avoided.
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    if (a <= Epsilon && e <= Epsilon) {
        s = t = 0;
        return glm::length(p1 - p2);
    }
    if (a <= Epsilon) {
        s = 0;
        t = Clamp01(f / e);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= Epsilon) {
            t = 0;
            s = Clamp01(-c / a);
        } else {
            // Solves for s on the infinite lines, clamps it, then derives t from it. Parallel
            // segments make denom vanish, so s starts at 0 instead. If t leaves [0, 1] it is
            // clamped and s is computed again for that end point. For example (0,0,0)-(4,0,0)
            // against (2,1,0)-(2,3,0) gives s = 32/64 = 0.5 and t = -2/4; t becomes 0, s is again
            // 8/16 = 0.5, and the distance is 1.
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > Epsilon ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

// Reduces the sweep to the distance between path and capsule axis, compared with the sum of the
// radii; touching counts. sweepT is where the path comes closest to the axis, and it is written on
// a miss too.
bool CapsuleMath::SweepSphereCapsule(Vec3 from, Vec3 to, float radius, Vec3 p0, Vec3 p1, float capsuleRadius,
                                     float& sweepT) {
    float t = 0;
    const float d = SegmentSegmentDistance(from, to, p0, p1, sweepT, t);
    return d <= radius + capsuleRadius;
}

// ---- History ----

PoseHistoryBuffer::PoseHistoryBuffer(int32_t capacity) {
    if (capacity < 1) throw std::out_of_range("capacity");
    entries.resize(size_t(capacity));
}

void PoseHistoryBuffer::Clear() {
    for (Entry& e : entries) e = Entry{};
}

void PoseHistoryBuffer::Record(uint32_t tick, Vec3 position, Quat rotation, bool discontinuity) {
    // Overwrites the tick stored one full capacity earlier: with 6 slots, tick 13 lands in slot 1
    // over tick 7.
    entries[tick % entries.size()] = Entry{true, tick, position, rotation, discontinuity};
}

bool PoseHistoryBuffer::TryGetPose(uint32_t tick, Vec3& position, Quat& rotation) const {
    position = Vec3(0);
    rotation = Math::Identity;
    const Entry& exact = entries[tick % entries.size()];
    // The slot may hold another tick with the same remainder, so the stored tick must match too.
    // An exact match is answered even if it is marked as a jump.
    if (exact.Valid && exact.Tick == tick) {
        position = exact.Position;
        rotation = exact.Rotation;
        return true;
    }
    const Entry *before = nullptr, *after = nullptr;
    for (const Entry& e : entries) {
        if (!e.Valid) continue;
        if (e.Tick < tick && (!before || e.Tick > before->Tick)) before = &e;
        if (e.Tick >= tick && (!after || e.Tick < after->Tick)) after = &e;
    }
    // The flag on the later entry says the body jumped to get there, so no pose in between is
    // real. A tick with recorded neighbours on one side only also fails, leaving zero and identity
    // in the outputs.
    if (!before || !after || after->Discontinuity) return false;
    // The earlier entry is strictly older than the later one, so the divisor is at least 1. Asking
    // for tick 11 between entries 10 and 14 gives f = 1/4.
    const float f = float(tick - before->Tick) / float(after->Tick - before->Tick);
    position = before->Position + (after->Position - before->Position) * f;
    rotation = Math::Slerp(before->Rotation, after->Rotation, f);
    return true;
}

// ---- Manager ----

void LagCompensationManager::Initialize(engine::net::NetworkManager& value, float historySeconds) {
    Dispose();
    manager = &value;
    managerRef = engine::Ref<engine::net::NetworkManager>(&value);
    const float rate = float(value.Time().TickRate());
    // Reaching back N ticks takes N + 1 poses, counting the current one. At 20 ticks a second and
    // 0.25 s of history the capacity is 6 and the furthest rewind is 5 ticks.
    historyCapacity = int32_t(std::ceil(rate * historySeconds)) + 1;
    maxCompensationTicks = uint32_t(std::ceil(std::min(historySeconds, MaxCompensationSeconds) * rate));
    postTick = value.Time().postTick.Scoped([this] { RecordTick(); });
    initialized = true;
}

void LagCompensationManager::Dispose() {
    postTick = {};
    // Clears the back pointers, so that a body stopping later does not call into a manager that
    // has let it go.
    for (LagCompensatedBody* body : std::exchange(bodies, {}))
        if (body->registeredWith == this) body->registeredWith = nullptr;
    initialized = false;
    manager = nullptr;
    managerRef = {};
}

void LagCompensationManager::Register(LagCompensatedBody* body) {
    // A body listed twice would be recorded and tested twice, so repeats are ignored, as are null
    // and calls before Initialize.
    if (!initialized || !body || std::find(bodies.begin(), bodies.end(), body) != bodies.end()) return;
    body->EnsureHistoryCapacity(historyCapacity);
    bodies.push_back(body);
}

void LagCompensationManager::Unregister(LagCompensatedBody* body) {
    std::erase(bodies, body);
}

void LagCompensationManager::RecordTick() {
    if (!managerRef || !manager->IsServerStarted()) return;
    const uint32_t tick = manager->Time().Tick();
    for (LagCompensatedBody* body : bodies) body->RecordPose(tick);
}

bool LagCompensationManager::EnsureServer(const char* api) const {
    if (initialized && managerRef && manager->IsServerStarted()) return true;
    engine::Log::Warning("[LagCompensation] {} is server-only and requires the server to be started.", api);
    return false;
}

uint32_t LagCompensationManager::ResolveRewindTick(PreciseTick clientTick,
                                                   uint8_t interpolationBufferTicks) const {
    if (!EnsureServer("ResolveRewindTick")) return 0;
    const uint32_t now = manager->Time().Tick();
    uint32_t c = now;
    if (clientTick.Valid) {
        c = clientTick.Tick;
        if (c > now) {
            engine::Log::Warning("[LagCompensation] Client claimed a future tick ({} > {}). Clamping.", c,
                                 now);
            c = now;
        }
    }
    // The ticks are unsigned, so each subtraction is guarded against wrapping below 0. With now =
    // 100, a limit of 5 and a buffer of 2, a client tick of 97 resolves to 95, while 90 gives 88
    // and is raised to the floor of 95.
    const uint32_t target = c > interpolationBufferTicks ? c - interpolationBufferTicks : 0;
    const uint32_t floor = now > maxCompensationTicks ? now - maxCompensationTicks : 0;
    return std::min(std::max(target, floor), now);
}

bool LagCompensationManager::CastSegment(Vec3 from, Vec3 to, float radius, uint32_t tick,
                                         const LagCompensatedBody* ignore, LagCompensatedBody*& hit,
                                         float& best) const {
    // Callers must pass hit as null, since the result is read from it. Among the bodies in reach,
    // the one whose closest approach comes earliest along the path wins; on a tie the first
    // registered stays.
    best = std::numeric_limits<float>::max();
    for (LagCompensatedBody* body : bodies) {
        Vec3 p0, p1;
        if (!body || body == ignore || !body->TryGetCapsuleAt(tick, p0, p1)) continue;
        float s = 0, t = 0;
        const float d = CapsuleMath::SegmentSegmentDistance(from, to, p0, p1, s, t);
        if (d <= radius + body->Radius() && s < best) {
            hit = body;
            best = s;
        }
    }
    return hit != nullptr;
}

bool LagCompensationManager::SphereCast(Vec3 from, Vec3 to, float radius, uint32_t tick,
                                        LagCompensatedBody*& hit, const LagCompensatedBody* ignore) const {
    hit = nullptr;
    if (!EnsureServer("SphereCast")) return false;
    float best = 0;
    return CastSegment(from, to, radius, tick, ignore, hit, best);
}

bool LagCompensationManager::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t tick,
                                     LagCompensatedBody*& hit, Vec3& hitPoint,
                                     const LagCompensatedBody* ignore) const {
    hit = nullptr;
    hitPoint = Vec3(0);
    if (!EnsureServer("Raycast")) return false;
    const float squared = glm::dot(direction, direction);
    Vec3 dir;
    // A zero direction, or one holding NaN, becomes +Z. A length of at most 1e-5 gives a zero
    // vector instead, which shrinks the ray to its origin.
    if (!(squared > 0))
        dir = Vec3(0, 0, 1);
    else if (std::sqrt(squared) <= 1e-5f)
        dir = Vec3(0);
    else
        dir = direction / std::sqrt(squared);
    const Vec3 end = origin + dir * maxDistance;
    float best = 0;
    if (!CastSegment(origin, end, 0.0f, tick, ignore, hit, best)) return false;
    // best is a fraction of the ray, so the point lies on the ray where it passes closest to the
    // capsule's axis.
    hitPoint = origin + (end - origin) * best;
    return true;
}

// ---- Bodies ----

void LagCompensatedBody::EnsureHistoryCapacity(int32_t capacity) {
    // A change of capacity starts an empty history, since the slot of a tick depends on the
    // capacity.
    if (!history || history->Capacity() != capacity) history = std::make_unique<PoseHistoryBuffer>(capacity);
}

void LagCompensatedBody::RecordPose(uint32_t tick) {
    if (!history) return;
    const engine::Transform& t = GetObject().GetTransform();
    history->Record(tick, t.Position(), t.Rotation(), pendingDiscontinuity);
    // The mark belongs to this one entry; left set, it would block interpolation between all later
    // ticks as well.
    pendingDiscontinuity = false;
}

bool LagCompensatedBody::TryGetCapsuleAt(uint32_t tick, Vec3& p0, Vec3& p1) const {
    Vec3 position;
    Quat rotation;
    if (!history || !history->TryGetPose(tick, position, rotation)) return false;
    // Only position and rotation come from the past; the offsets, like the radius, are the body's
    // present values.
    p0 = position + rotation * footOffset;
    p1 = position + rotation * headOffset;
    return true;
}

void LagCompensatedBody::OnStartServer() {
    // Poses from an earlier server run could carry ticks that the new run reaches again.
    if (history) history->Clear();
    pendingDiscontinuity = false;
    SessionManager* sessions = SessionManager::Instance();
    if (!sessions || !sessions->LagCompensation()) return;
    registeredWith = sessions->LagCompensation();
    registeredWith->Register(this);
}

void LagCompensatedBody::OnStopServer() {
    if (registeredWith) registeredWith->Unregister(this);
    registeredWith = nullptr;
}

void LagCompensatedBody::OnDestroyed() {
    // Leaves the manager's list before the body goes away. Repeating this after a normal stop is
    // harmless, because registeredWith is already null.
    OnStopServer();
    NetworkBehaviour::OnDestroyed();
}

}  // namespace qz::network
