/*
 * Decides whether a tool tip touches meat or a dish, and carries that contact between machines.
 * CreateRequest stores the grab point and direction in the target's own frame, NetWrite and
 * NetRead move the request, and TryResolve finds the target again, rebuilds the volume from its
 * current transform and repeats the touch test. Meat travels as a network object reference, a dish
 * as a path of object names. Packing and resolving must use the same frame, or the rebuilt volume
 * lands elsewhere.
 */
#include "match/vr/VRGrabContact.h"

#include <cmath>

#include "engine/scene/Object.h"
#include "match/meat/Meat.h"
#include "match/table/Dish.h"
#include "match/vr/VRTabletop.h"

namespace qz {

using namespace engine;

// The fields have no tags, so their order and types must match NetRead exactly.
void NetWrite(net::Writer& w, const VRGrabRequest& request) {
    w.Write(request.kind);
    Meat* meat = request.meat.Get();
    // Meat that no longer exists is written as a null reference, which keeps the layout the same.
    w.Write(net::NetworkObjectRef(meat ? meat->GetComponentInParent<net::NetworkObject>(true) : nullptr));
    w.WriteString(request.dishPath.empty() ? std::optional<std::string>()
                                           : std::optional<std::string>(request.dishPath));
    w.WriteVector3(request.localGrabPoint);
    w.WriteVector3(request.localGrabForward);
}

VRGrabRequest NetRead(net::Reader& r, std::type_identity<VRGrabRequest>) {
    VRGrabRequest request;
    request.kind = r.Read<VRGrabTargetKind>();
    const net::NetworkObjectRef meat = r.Read<net::NetworkObjectRef>();
    // If the reference finds no object here, meat stays empty and reading goes on; TryResolve then
    // rejects a meat request.
    if (net::NetworkObject* object = meat.Get()) request.meat = Ref<Meat>(object->GetComponent<Meat>());
    request.dishPath = r.ReadStringOrEmpty();
    request.localGrabPoint = r.ReadVector3();
    request.localGrabForward = r.ReadVector3();
    return request;
}

// A point that is not finite or a direction without length leaves the volume invalid with no
// rotation, and Touches and TouchesDish then refuse it.
VRGrabContact::Volume::Volume(Vec3 p, Vec3 forward) : point(p) {
    valid = IsFinite(p) && IsDirection(forward);
    rotation = valid ? Math::FromToRotation(Math::Forward, Math::Normalized(forward)) : Math::Identity;
}

// Maps the ellipsoid onto the unit sphere, its centre onto the origin. Along the direction it
// reaches from 0.0525 - 0.0975 = -0.045 behind the grab point to 0.0525 + 0.0975 = 0.15 ahead.
Vec3 VRGrabContact::Volume::ToUnit(Vec3 world) const {
    const Vec3 local = Math::Inverse(rotation) * (world - Center());
    return {local.x / Radius, local.y / Radius, local.z / ForwardRadius};
}

Vec3 VRGrabContact::Volume::FromUnit(Vec3 unit) const {
    return Center() + rotation * Vec3(unit.x * Radius, unit.y * Radius, unit.z * ForwardRadius);
}

// Tries the small sphere around the grab point, then the ellipsoid. A surface 0.14 straight ahead
// misses the sphere's 0.045 but lies at (0.14 - 0.0525) / 0.0975, about 0.9, in unit space, so it
// touches. surfaceDistance is measured from the grab point in both cases and can therefore exceed
// Radius on a hit.
bool VRGrabContact::Volume::Touches(const vr::MeatHoverShape::Instance& shape, float& surfaceDistance,
                                    Vec3& contactPoint) const {
    surfaceDistance = INFINITY;
    contactPoint = Vec3(0.0f);
    if (!valid || shape.ColumnCount() == 0) return false;
    surfaceDistance = shape.SurfaceDistance(point, contactPoint);
    if (surfaceDistance <= Radius) return true;
    Vec3 unit;
    // The small excess over 1 absorbs rounding when the surface just grazes the ellipsoid.
    if (shape.UnitSurfaceDistance(*this, unit) > 1.00001f) return false;
    contactPoint = FromUnit(unit);
    return true;
}

bool VRGrabContact::IsDirection(Vec3 d) {
    if (!IsFinite(d)) return false;
    const float lengthSqr = glm::dot(d, d);
    // Finite components can still overflow when squared, hence the second check. The limit on the
    // square means a length above 0.0001.
    return std::isfinite(lengthSqr) && lengthSqr > 1e-8f;
}

bool VRGrabContact::IsFinite(Vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool VRGrabContact::IsUsable(const Collider* collider) {
    return collider && collider->Enabled() && collider->GetObject().ActiveInHierarchy();
}

// A piece in MoveStart is refused even if it is otherwise active and controllable.
bool VRGrabContact::IsMeatAvailable(const Meat* meat, const Collider* collider) {
    return meat && meat->IsActiveAndEnabled() && IsUsable(collider) && meat->IsControllable() &&
           meat->MoveStateValue() != static_cast<int>(MoveState::MoveStart);
}

bool VRGrabContact::TouchesMeat(const Meat* meat, const Collider* collider, Vec3 point, Vec3 forward) {
    if (!IsMeatAvailable(meat, collider)) return false;
    float distance;
    Vec3 contact;
    return Volume(point, forward).Touches(vr::MeatHoverShape::Resolve(meat, collider), distance, contact);
}

bool VRGrabContact::TouchesDish(const Dish* dish, const Collider* collider, const Volume& volume,
                                Vec3& contact) {
    contact = Vec3(0.0f);
    if (!dish || !dish->CanCreateMeat() || !IsUsable(collider) || !volume.valid) return false;
    if (auto* box = dynamic_cast<const BoxCollider*>(collider)) {
        // One unit box serves all box colliders, since size and scale are applied through the
        // instance.
        static const auto unitBox = [] {
            Bounds b;
            b.min = Vec3(-0.5f);
            b.max = Vec3(0.5f);
            return vr::MeatHoverShape::BuildRectHullData(b);
        }();
        const Transform& t = box->GetTransform();
        vr::MeatHoverShape::Instance shape;
        shape.data = unitBox;
        shape.position = t.TransformPoint(box->center);
        shape.rotation = t.Rotation();
        // The box runs from -0.5 to 0.5, so the scale is its full side length: a size of 0.2 under
        // a scale of 2 gives 0.4.
        shape.scale = t.LossyScale() * box->size;
        float distance;
        return volume.Touches(shape, distance, contact);
    }
    // Other collider shapes are tested against the small sphere only; the ellipsoid ahead of the
    // tip plays no part.
    contact = collider->ClosestPoint(volume.point);
    const Vec3 d = contact - volume.point;
    return glm::dot(d, d) <= Radius * Radius;
}

// The surface renderer's transform is also the one that places the mesh hull, so a stored grab
// point stays fixed relative to the shape it is tested against.
Transform& VRGrabContact::MeatFrame(const Meat& meat) {
    if (MeshRenderer* renderer = meat.SurfaceRenderer()) return renderer->GetTransform();
    return meat.GetTransform();
}

std::string VRGrabContact::PathOf(const Object& object) {
    std::string path = object.Name();
    for (const Object* o = object.Parent(); o; o = o->Parent()) path = o->Name() + "/" + path;
    return path;
}

// Returns a default request when the point, direction or target is unusable, or when the target is
// neither meat nor a dish.
VRGrabRequest VRGrabContact::CreateRequest(Component* target, Vec3 worldPoint, Vec3 worldForward) {
    VRGrabRequest request;
    if (!IsFinite(worldPoint) || !IsDirection(worldForward) || !target) return request;
    const Vec3 forward = Math::Normalized(worldForward);
    if (auto* meat = dynamic_cast<Meat*>(target)) {
        const Transform& frame = MeatFrame(*meat);
        request.kind = VRGrabTargetKind::Meat;
        request.meat = Ref<Meat>(meat);
        request.localGrabPoint = frame.InverseTransformPoint(worldPoint);
        request.localGrabForward = frame.InverseTransformDirection(forward);
    } else if (auto* dish = dynamic_cast<Dish*>(target)) {
        const Transform& frame = dish->GetTransform();
        request.kind = VRGrabTargetKind::Dish;
        // FindDish walks this same path down from the scene's roots, so the names must be the same
        // on both ends.
        request.dishPath = PathOf(dish->GetObject());
        // A touch on the dish's displayed copy is taken back onto the dish itself.
        request.localGrabPoint =
            frame.InverseTransformPoint(VRTabletopProp::LogicalContact(dish, worldPoint));
        request.localGrabForward =
            frame.InverseTransformDirection(VRTabletopProp::LogicalDirection(dish, forward));
    }
    return request;
}

// Follows the path one name at a time, first among the roots and then among the children of the
// last match. For "A/B" the first round takes "A", and the second takes "B" and stops at the end
// of the path.
Dish* VRGrabContact::FindDish(const Scene* scene, std::string_view path) {
    if (!scene || path.empty()) return nullptr;
    const Object* current = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        const Object* found = nullptr;
        int matches = 0;
        if (!current) {
            for (const auto& root : scene->Roots())
                if (root->Name() == name) {
                    found = root.get();
                    ++matches;
                }
        } else {
            for (size_t i = 0; i < current->ChildCount(); ++i)
                if (current->Child(i).Name() == name) {
                    found = &current->Child(i);
                    ++matches;
                }
        }
        // A missing name fails, and so does one shared by several siblings, because the path
        // cannot tell which was meant.
        if (matches != 1) return nullptr;
        current = found;
        if (end == path.size()) break;
        start = end + 1;
    }
    return current ? current->GetComponent<Dish>() : nullptr;
}

// Returns true only with a target that is touched at this moment; on failure target is null and
// closestPoint is zero.
bool VRGrabContact::TryResolve(const VRGrabRequest& request, const Scene* scene, Component*& target,
                               Vec3& closestPoint, bool requireSpawnedMeat) {
    target = nullptr;
    closestPoint = Vec3(0.0f);
    if (!scene || !scene->IsLoaded() || !IsFinite(request.localGrabPoint) ||
        !IsDirection(request.localGrabForward))
        return false;
    if (request.kind == VRGrabTargetKind::Dish) {
        Dish* dish = FindDish(scene, request.dishPath);
        if (!dish) return false;
        const Transform& frame = dish->GetTransform();
        // Going through the dish's current transform lets the grab point follow a dish that has
        // moved since the request was made.
        const Volume volume(frame.TransformPoint(request.localGrabPoint),
                            frame.TransformDirection(request.localGrabForward));
        Vec3 contact;
        if (!TouchesDish(dish, dish->GetComponent<Collider>(), volume, contact)) return false;
        target = dish;
        closestPoint = contact;
        return true;
    }
    if (request.kind == VRGrabTargetKind::Meat) {
        Meat* meat = request.MeatTarget();
        // The reference could lead to a piece in another scene, which must not be grabbed from
        // this one.
        if (!meat || meat->GetObject().GetScene() != scene) return false;
        if (requireSpawnedMeat && !meat->IsNetworkSpawned()) return false;
        const Transform& frame = MeatFrame(*meat);
        const Volume volume(frame.TransformPoint(request.localGrabPoint),
                            frame.TransformDirection(request.localGrabForward));
        const Collider* collider = meat->GetComponent<Collider>();
        // Touches looks at geometry alone, so the state of the piece has to be checked separately.
        if (!IsMeatAvailable(meat, collider)) return false;
        float distance;
        Vec3 contact;
        if (!volume.Touches(vr::MeatHoverShape::Resolve(meat, collider), distance, contact)) return false;
        target = meat;
        closestPoint = contact;
        return true;
    }
    return false;
}

}  // namespace qz
