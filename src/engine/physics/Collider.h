// The shapes that physics queries can meet, as components. A collider's world shape follows its transform
// at the moment of the query, so code that moves a thing may probe at once. Its layer and tag are its
// object's; a trigger is still met by queries unless they leave triggers out.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Bounds.h"
#include "engine/core/Ray.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/Component.h"

namespace qz::engine {

class Collider;

struct RaycastHit {
    Vec3 point{0.0f};   // on the collider's surface
    Vec3 normal{0.0f};  // outward, at the point
    float distance = 0.0f;
    Ref<Collider> collider;
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0.0f};  // in the object's own space

    // The shape in the world as the transform stands now.
    geometry::Shape WorldShape() const;
    Bounds WorldBounds() const;
    // The nearest point of the solid shape: the point itself when it lies inside.
    Vec3 ClosestPoint(const Vec3& point) const;
    // This collider alone, whatever its layer and state; a ray that starts inside it misses.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = INFINITY) const;

    int Layer() const;
    bool CompareTag(std::string_view tag) const;

protected:
    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

    virtual geometry::Shape MakeShape(const geometry::Pose& pose) const = 0;
    void OnEnabled() override;
    void OnDisabled() override;
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    Vec3 size{1.0f};

    geometry::OrientedBox WorldBox() const { return std::get<geometry::OrientedBox>(WorldShape()); }

protected:
    geometry::Shape MakeShape(const geometry::Pose& pose) const override;
};

// Round under any scale: the radius grows with the largest of the three.
class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    float radius = 0.5f;

protected:
    geometry::Shape MakeShape(const geometry::Pose& pose) const override;
};

// Along one of the object's axes; `height` runs from tip to tip and is never less than the diameter.
class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
public:
    enum Axis { X = 0, Y = 1, Z = 2 };

    float radius = 0.5f;
    float height = 2.0f;
    int direction = Y;

    geometry::Capsule WorldCapsule() const { return std::get<geometry::Capsule>(WorldShape()); }
    // The radius in the world: the larger of the two scales across the axis.
    float WorldRadius() const { return WorldCapsule().radius; }

protected:
    geometry::Shape MakeShape(const geometry::Pose& pose) const override;
};

}  // namespace qz::engine
