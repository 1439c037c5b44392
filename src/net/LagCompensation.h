// Rewinding for a host: the pose of every registered body is recorded after each network tick, so that
// a ray or a sphere can later be cast against the bodies as they stood at the tick a client saw when it
// acted. Each body is a vertical capsule on a networked object. The game registers none; the manager
// runs with an empty list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/replication/NetworkBehaviour.h"

namespace qz::engine::net {
class NetworkManager;
}

namespace qz::network {

using engine::Quat;
using engine::Vec3;

struct CapsuleMath {
    static constexpr float Epsilon = 1e-8f;  // compared with squared lengths
    // Closest points of two segments, each parameter in [0, 1]; answers their distance.
    static float SegmentSegmentDistance(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, float& s, float& t);
    static bool SweepSphereCapsule(Vec3 from, Vec3 to, float radius, Vec3 p0, Vec3 p1, float capsuleRadius,
                                   float& sweepT);
};

// The last Capacity ticks of one body's pose: tick n lives in slot n mod Capacity.
class PoseHistoryBuffer {
public:
    struct Entry {
        bool Valid = false;
        uint32_t Tick = 0;
        Vec3 Position{0};
        Quat Rotation{1, 0, 0, 0};
        bool Discontinuity = false;
    };

    // Throws std::out_of_range naming "capacity" below 1.
    explicit PoseHistoryBuffer(int32_t capacity);
    int32_t Capacity() const { return int32_t(entries.size()); }
    void Clear();
    void Record(uint32_t tick, Vec3 position, Quat rotation, bool discontinuity);
    // Interpolates between the neighbouring ticks; fails outside the history or across a jump.
    bool TryGetPose(uint32_t tick, Vec3& position, Quat& rotation) const;

private:
    std::vector<Entry> entries;
};

// A tick that a client reports having seen.
struct PreciseTick {
    uint32_t Tick = 0;
    bool Valid = false;
};

class LagCompensatedBody;

class LagCompensationManager {
public:
    static constexpr float MaxCompensationSeconds = 0.3f;  // the furthest a rewind reaches back

    LagCompensationManager() = default;
    LagCompensationManager(const LagCompensationManager&) = delete;
    ~LagCompensationManager() { Dispose(); }

    void Initialize(engine::net::NetworkManager& manager, float historySeconds);
    void Dispose();
    void Register(LagCompensatedBody* body);
    void Unregister(LagCompensatedBody* body);
    size_t RegisteredBodyCount() const { return bodies.size(); }
    int32_t HistoryCapacity() const { return historyCapacity; }
    uint32_t MaxCompensationTicks() const { return maxCompensationTicks; }

    uint32_t ResolveRewindTick(PreciseTick clientTick, uint8_t interpolationBufferTicks) const;
    bool SphereCast(Vec3 from, Vec3 to, float radius, uint32_t tick, LagCompensatedBody*& hit,
                    const LagCompensatedBody* ignore = nullptr) const;
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t tick, LagCompensatedBody*& hit,
                 Vec3& hitPoint, const LagCompensatedBody* ignore = nullptr) const;
    // Records every body's pose for the current tick; runs after each tick by itself.
    void RecordTick();

private:
    bool EnsureServer(const char* api) const;
    bool CastSegment(Vec3 from, Vec3 to, float radius, uint32_t tick, const LagCompensatedBody* ignore,
                     LagCompensatedBody*& hit, float& best) const;

    engine::net::NetworkManager* manager = nullptr;
    engine::Ref<engine::net::NetworkManager> managerRef;
    std::vector<LagCompensatedBody*> bodies;
    int32_t historyCapacity = 0;
    uint32_t maxCompensationTicks = 0;
    bool initialized = false;
    engine::Subscription postTick;
};

class LagCompensatedBody : public engine::net::NetworkBehaviour {
public:
    Vec3 footOffset{0, -0.5f, 0};
    Vec3 headOffset{0, 0.5f, 0};
    float radius = 0.5f;

    float Radius() const { return radius; }
    // After a teleport: no pose is interpolated across the jump.
    void MarkDiscontinuity() { pendingDiscontinuity = true; }

    void EnsureHistoryCapacity(int32_t capacity);
    void RecordPose(uint32_t tick);
    bool TryGetCapsuleAt(uint32_t tick, Vec3& p0, Vec3& p1) const;
    const PoseHistoryBuffer* History() const { return history.get(); }

protected:
    void OnStartServer() override;
    void OnStopServer() override;
    void OnDestroyed() override;

private:
    friend class LagCompensationManager;
    std::unique_ptr<PoseHistoryBuffer> history;
    bool pendingDiscontinuity = false;
    LagCompensationManager* registeredWith = nullptr;
};

}  // namespace qz::network
