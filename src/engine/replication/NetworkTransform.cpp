#include "engine/replication/NetworkTransform.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Object.h"

namespace qz::engine::net {

namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quat& q) {
    return Finite(Vec3(q.x, q.y, q.z)) && std::isfinite(q.w);
}

// Whether a pose has stayed within the settings' thresholds of another.
bool Same(const Pose& a, const Pose& b, const NetworkTransformSettings& limits) {
    // Two unit quaternions a turn of t apart lie 2 sin(t/4) apart, q and -q being one rotation; the
    // distance keeps its precision for the smallest turns, where an angle from the dot product has none.
    const Vec4 p(a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w),
        q(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w);
    const float apart = std::min(glm::length(p - q), glm::length(p + q));
    const float limit = 2.0f * std::sin(limits.rotationThresholdDegrees * Math::Deg2Rad / 4.0f);
    return glm::length(a.position - b.position) < limits.positionThreshold && apart < limit &&
           glm::length(a.scale - b.scale) < 1e-4f;
}

}  // namespace

PoseMember::PoseMember(NetworkTransform* owner, const NetworkTransformSettings& settings)
    : SyncMember(owner, 0, {Channel::Unreliable, settings.sendInterval}),
      transform(*owner),
      config(settings) {}

bool PoseMember::OwnerSends() const {
    return config.authority == NetworkTransformSettings::Authority::Owner;
}

bool PoseMember::Samples() const {
    return OwnerSends() ? transform.IsOwner() : transform.IsServer();
}

void PoseMember::WriteFull(Writer& w) const {
    const Pose p = hasValue ? value : transform.Current();
    w.WriteVector3(p.position);
    w.WriteQuaternion(p.rotation);
    if (config.syncScale) w.WriteVector3(p.scale);
}

Pose PoseMember::Read(Reader& r) const {
    Pose p;
    p.position = r.ReadVector3();
    p.rotation = r.ReadQuaternion();
    if (config.syncScale) p.scale = r.ReadVector3();
    return p;
}

void PoseMember::ReadFull(Reader& r, ApplyAs as) {
    Pose p = Read(r);
    if (as == ApplyAs::HostClient || !Finite(p.position) || !Finite(p.rotation) || !Finite(p.scale)) return;
    value = p;
    hasValue = true;
    transform.Apply(p);
}

void PoseMember::ReadDelta(Reader& r, ApplyContext& context) {
    Pose p = Read(r);
    // A pose that is not a number is dropped, whoever sent it.
    if (!context.apply || !Finite(p.position) || !Finite(p.rotation) || !Finite(p.scale)) return;
    if (glm::length(p.rotation) < 1e-6f) return;
    p.rotation = glm::normalize(p.rotation);
    if (context.as == ApplyAs::HostClient) return;
    value = p;
    hasValue = true;
    if (context.as == ApplyAs::Server) {
        if (!transform.GivesWay()) transform.Apply(p);
        MarkDirty();  // on to the other observers
        return;
    }
    transform.Receive(p, context.reliable || !config.interpolate);
}

void PoseMember::Sample() {
    if (!Samples()) return;  // the side that samples is the truth, and never gives way
    if (!transform.Sends()) return;
    const Pose now = transform.Current();
    if (hasValue && Same(now, value, config)) return;
    value = now;
    hasValue = true;
    MarkDirty();
}

Pose NetworkTransform::Current() const {
    const Transform& t = GetTransform();
    return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
}

void NetworkTransform::Apply(const Pose& p) {
    Transform& t = GetTransform();
    t.SetLocalPositionAndRotation(p.position, p.rotation);
    if (settings.syncScale) t.SetLocalScale(p.scale);
}

void NetworkTransform::Receive(const Pose& p, bool atOnce) {
    if (atOnce && !GivesWay()) {
        moving = false;
        Apply(p);
        return;
    }
    from = Current();
    to = p;
    moving = true;
    startedAt = Time::RealSinceStart();
}

void NetworkTransform::OnStep() {
    if (!moving) return;
    if (GivesWay()) {
        startedAt = Time::RealSinceStart();  // follow again from wherever it is let go
        from = Current();
        return;
    }
    const double span = std::max(settings.sendInterval, 1.0f / 60);
    const float t = static_cast<float>(std::min(1.0, (Time::RealSinceStart() - startedAt) / span));
    Pose p;
    p.position = glm::mix(from.position, to.position, t);
    p.rotation = glm::slerp(from.rotation, to.rotation, t);
    p.scale = glm::mix(from.scale, to.scale, t);
    Apply(p);
    if (t >= 1) moving = false;
}

}  // namespace qz::engine::net
