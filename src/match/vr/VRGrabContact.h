// The one definition of when a hand's tool tip touches a piece of meat or a dish: an ellipsoid around the
// tip plus a small sphere around the grab point, tested against the piece's hover prism or the dish's
// collider. The hand packs what it touched into a grab request; the host resolves the request in its
// own scene and tests the contact again before it acts.
#pragma once

#include <string_view>

#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "match/vr/MeatHoverShape.h"
#include "match/vr/VRGrabRequest.h"

namespace qz {

class Dish;

class VRGrabContact {
public:
    static constexpr float Radius = 0.045f;
    static constexpr float ForwardCenter = 0.0525f;
    static constexpr float ForwardRadius = 0.0975f;
    static constexpr float ForwardReach = 0.15f;
    static constexpr float BroadphasePadding = 0.00001f;
    static constexpr float MouthEatTolerance = 0.1f;

    struct Volume {
        engine::Vec3 point{0.0f};
        engine::Quat rotation = engine::Math::Identity;
        bool valid = false;

        Volume() = default;
        Volume(engine::Vec3 point, engine::Vec3 forward);
        engine::Vec3 Center() const { return point + rotation * engine::Vec3(0, 0, ForwardCenter); }
        engine::Vec3 ToUnit(engine::Vec3 world) const;
        engine::Vec3 FromUnit(engine::Vec3 unit) const;
        bool Touches(const vr::MeatHoverShape::Instance& shape, float& surfaceDistance,
                     engine::Vec3& contactPoint) const;
    };

    static bool IsDirection(engine::Vec3 direction);
    static bool IsFinite(engine::Vec3 point);
    static bool IsUsable(const engine::Collider* collider);
    static bool IsMeatAvailable(const Meat* meat, const engine::Collider* collider);
    static bool TouchesMeat(const Meat* meat, const engine::Collider* collider, engine::Vec3 point,
                            engine::Vec3 forward);
    static bool TouchesDish(const Dish* dish, const engine::Collider* collider, const Volume& volume,
                            engine::Vec3& contactPoint);
    static bool TouchesDish(const Dish* dish, const engine::Collider* collider, engine::Vec3 point,
                            engine::Vec3 forward, engine::Vec3& contactPoint) {
        return TouchesDish(dish, collider, Volume(point, forward), contactPoint);
    }
    static engine::Transform& MeatFrame(const Meat& meat);
    static VRGrabRequest CreateRequest(engine::Component* target, engine::Vec3 worldPoint,
                                       engine::Vec3 worldForward);
    static bool TryResolve(const VRGrabRequest& request, const engine::Scene* scene,
                           engine::Component*& target, engine::Vec3& closestPoint, bool requireSpawnedMeat);
    static Dish* FindDish(const engine::Scene* scene, std::string_view path);
    // Names from the root down to the object, joined by "/".
    static std::string PathOf(const engine::Object& object);
};

}  // namespace qz
