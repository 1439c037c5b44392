/*
 * Keeps the Physics list in step with each collider's state and answers questions about a single
 * collider. Enabling adds it to the list; disabling or destroying takes it out. WorldShape hands
 * the current position, rotation and scale to the subclass's MakeShape, and the bounds, closest
 * point and ray test all start from that fresh result.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/Casts.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"

namespace qz::engine {

// Physics holds plain pointers, so an entry that outlived its collider would dangle.
Collider::~Collider() {
    Physics::Unregister(*this);
}

void Collider::OnEnabled() {
    Physics::Register(*this);
}

void Collider::OnDisabled() {
    Physics::Unregister(*this);
}

geometry::Shape Collider::WorldShape() const {
    const Transform& t = GetTransform();
    return MakeShape({t.Position(), t.Rotation(), t.LossyScale()});
}

Bounds Collider::WorldBounds() const {
    return geometry::WorldBounds(WorldShape());
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    return geometry::ClosestPoint(WorldShape(), point);
}

std::optional<RaycastHit> Collider::Raycast(const Ray& ray, float maxDistance) const {
    auto hit = geometry::RayCast(ray, maxDistance, WorldShape());
    if (!hit) return std::nullopt;
    // This method is const, but the hit carries a Ref to a non-const Collider.
    return RaycastHit{hit->point, hit->normal, hit->distance, Ref<Collider>(const_cast<Collider*>(this))};
}

int Collider::Layer() const {
    return GetObject().Layer();
}

bool Collider::CompareTag(std::string_view tag) const {
    return GetObject().CompareTag(tag);
}

geometry::Shape BoxCollider::MakeShape(const geometry::Pose& pose) const {
    return geometry::WorldBox(pose, center, size);
}

geometry::Shape SphereCollider::MakeShape(const geometry::Pose& pose) const {
    return geometry::WorldSphere(pose, center, radius);
}

geometry::Shape CapsuleCollider::MakeShape(const geometry::Pose& pose) const {
    return geometry::WorldCapsule(pose, center, radius, height, direction);
}

}  // namespace qz::engine
