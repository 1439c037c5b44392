/*
 * Maps points between the logical table and its lowered display, and keeps the display copies in
 * step with their items. Enabled layouts and props enter two static lists, and the static lookups
 * search these lists by scene, collider or renderer. A prop's Refresh carries the item's pose,
 * visibility and collider state to the copy through its shift, while the contact functions undo
 * that shift to bring a touch back to the item. An anchor asks its scene's layout for the
 * displayed height. Without a matching layout or prop, the point and direction conversions return
 * their input unchanged.
 */
#include "match/vr/VRTabletop.h"

#include <algorithm>

#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"
#include "match/table/Dish.h"
#include "match/table/Veggy.h"

namespace qz {

using namespace engine;

namespace {

std::vector<Ref<VRTabletopPresentation>>& Layouts() {
    static std::vector<Ref<VRTabletopPresentation>> layouts;
    return layouts;
}

std::vector<Ref<VRTabletopProp>>& Props() {
    static std::vector<Ref<VRTabletopProp>> props;
    return props;
}

// Also drops references whose object is gone, so dead entries leave the list whenever something
// unregisters.
template <typename T>
void Unregister(std::vector<Ref<T>>& list, const T* item) {
    std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Get() == item; });
}

}  // namespace

// ---- Presentation ----

void VRTabletopPresentation::OnEnabled() {
    auto& layouts = Layouts();
    // Enabling twice must not leave two entries for the same layout.
    if (std::none_of(layouts.begin(), layouts.end(), [this](const auto& r) { return r.Get() == this; }))
        layouts.push_back(Ref<VRTabletopPresentation>(this));
}

void VRTabletopPresentation::OnDisabled() {
    Unregister(Layouts(), this);
}

// When a scene has several layouts, the one enabled first wins.
VRTabletopPresentation* VRTabletopPresentation::ForScene(const Scene* scene) {
    for (const auto& layout : Layouts())
        if (VRTabletopPresentation* p = layout.Get(); p && p->GetObject().GetScene() == scene) return p;
    return nullptr;
}

Vec3 VRTabletopPresentation::ToDisplay(const Scene* scene, Vec3 point) {
    const VRTabletopPresentation* p = ForScene(scene);
    return p ? p->DisplayPoint(point) : point;
}

Vec3 VRTabletopPresentation::ToLogical(const Scene* scene, Vec3 point) {
    const VRTabletopPresentation* p = ForScene(scene);
    return p ? p->LogicalPoint(point) : point;
}

float VRTabletopPresentation::DropAt(Vec3 point) const {
    const float dx = point.x - cookingCenter.x, dz = point.z - cookingCenter.z;
    const float t = std::clamp((std::sqrt(dx * dx + dz * dz) - 0.23f) / 0.11f, 0.0f, 1.0f);
    return TableDrop * (3.0f * t * t - 2.0f * t * t * t);
}

Vec3 VRTabletopPresentation::DisplayPoint(Vec3 point) const {
    const float d = DropAt(point);
    // The drop fades with height: whole at y 0.05 and below, none from 0.55 up. With d = 0.16, a
    // point at y 0.3 gets w = 0.5 and shows at 0.22.
    const float w = std::clamp((0.55f - point.y) * 2.0f, 0.0f, 1.0f);
    return {point.x, point.y - d * w, point.z};
}

// Exact inverse of DisplayPoint, so the 0.05 and 0.55 limits in both must change together.
Vec3 VRTabletopPresentation::LogicalPoint(Vec3 point) const {
    const float d = DropAt(point);
    float y = point.y;
    // Heights up to 0.05 were lowered by all of d, so they end at 0.05 - d or below. In between, y
    // - d * (1.1 - 2y) is solved for y: with d = 0.16, 0.22 gives 0.396 / 1.32 = 0.3. From 0.55 up
    // nothing moved.
    if (y <= 0.05f - d)
        y += d;
    else if (y < 0.55f)
        y = (y + 1.1f * d) / (1.0f + 2.0f * d);
    return {point.x, y, point.z};
}

// ---- Props ----

void VRTabletopProp::Configure(Renderer* s, Renderer* d, Collider* sc, Collider* cc, Component* t) {
    source = Ref<Renderer>(s);
    display = Ref<Renderer>(d);
    sourceCollider = Ref<Collider>(sc);
    contactCollider = Ref<Collider>(cc);
    target = Ref<Component>(t);
    Refresh();
}

void VRTabletopProp::OnEnabled() {
    auto& props = Props();
    if (std::none_of(props.begin(), props.end(), [this](const auto& r) { return r.Get() == this; }))
        props.push_back(Ref<VRTabletopProp>(this));
    Refresh();
}

void VRTabletopProp::OnDisabled() {
    Unregister(Props(), this);
    // Refresh hid the item's own renderer; without this the item would stay invisible once its
    // copy is off.
    if (Renderer* s = source.Get()) s->forceRenderingOff = false;
}

// Runs on every late step and after each change of references or shift. If either renderer is
// gone, the copy keeps its last state.
void VRTabletopProp::Refresh() {
    Renderer* s = source.Get();
    Renderer* d = display.Get();
    if (!s || !d) return;
    s->forceRenderingOff = true;
    const Transform& from = s->GetTransform();
    GetTransform().SetPositionAndRotation(shift.Apply(from.Position()), shift.rotation * from.Rotation());
    // The item's world scale is written as a local scale, so the sizes agree while the copy's
    // parent has unit scale.
    GetTransform().SetLocalScale(from.LossyScale() * shift.scale);
    // Follows the item's enabled flag and not forceRenderingOff, which is set above on purpose.
    d->SetEnabled(s->Enabled() && s->GetObject().ActiveInHierarchy());
    if (Collider* contact = contactCollider.Get()) {
        const Collider* logical = sourceCollider.Get();
        contact->SetEnabled(logical && logical->Enabled() && logical->GetObject().ActiveInHierarchy());
    }
    d->Overrides() = s->Overrides();
}

// Turns a touched collider into the item it stands for. A copy's collider gives the prop's target;
// an item's own collider gives null while a prop covers it, so that the item is reached only
// through its copy.
Component* VRTabletopProp::Resolve(const Collider* collider) {
    if (!collider) return nullptr;
    if (auto* prop = collider->GetComponent<VRTabletopProp>()) return prop->Target();
    if (For(collider)) return nullptr;
    if (auto* dish = collider->GetComponent<Dish>()) return dish;
    return collider->GetComponent<Veggy>();
}

VRTabletopProp* VRTabletopProp::For(const Collider* logicalCollider) {
    for (const auto& prop : Props())
        if (VRTabletopProp* p = prop.Get(); p && p->sourceCollider.Get() == logicalCollider) return p;
    return nullptr;
}

Renderer* VRTabletopProp::Visible(Renderer* renderer) {
    for (const auto& prop : Props())
        if (VRTabletopProp* p = prop.Get(); p && p->source.Get() == renderer && p->display)
            return p->display.Get();
    return renderer;
}

// Reverses Apply step by step: translation off, rotation back, then scale. With scale 2 and the
// default offset, (1, 0, 0) is shown at (2, -0.16, 0) and comes back as (1, 0, 0). A scale of zero
// has no inverse.
Vec3 VRTabletopProp::Shift::Undo(Vec3 point) const {
    return Math::Inverse(rotation) * (point - translation) / scale;
}

void VRTabletopProp::SetDisplayShift(const Shift& value) {
    shift = value;
    Refresh();
}

VRTabletopProp::Shift VRTabletopProp::ShiftBetween(const Transform& from, Vec3 position, Quat rotation,
                                                   float scale) {
    Shift result;
    result.rotation = Math::Normalized(rotation * Math::Inverse(from.Rotation()));
    result.scale = scale;
    // Chosen so that Apply(from.Position()) lands on `position`, since Apply scales and turns
    // about the world origin. From x = 1 to x = 3 at scale 2 without a turn, the translation is 3
    // - 2 = 1.
    result.translation = position - result.rotation * (from.Position() * scale);
    return result;
}

Vec3 VRTabletopProp::LogicalContact(const Dish* dish, Vec3 point) {
    const Collider* collider = dish ? dish->GetComponent<Collider>() : nullptr;
    const VRTabletopProp* prop = collider ? For(collider) : nullptr;
    return prop ? prop->shift.Undo(point) : point;
}

Vec3 VRTabletopProp::LogicalDirection(const Dish* dish, Vec3 direction) {
    const Collider* collider = dish ? dish->GetComponent<Collider>() : nullptr;
    const VRTabletopProp* prop = collider ? For(collider) : nullptr;
    // A direction needs only the rotation undone; translation and uniform scale don't change where
    // it points.
    return prop ? Math::Inverse(prop->shift.rotation) * direction : direction;
}

// Tests the copies' contact colliders one by one and keeps the closest hit. `nearest` is written
// only on a hit, so its old content means nothing to the search.
bool VRTabletopProp::RaycastDishContacts(const Ray& ray, float maxDistance, const Scene* scene,
                                         RaycastHit& nearest) {
    bool found = false;
    for (const auto& prop : Props()) {
        VRTabletopProp* p = prop.Get();
        if (!p || p->GetObject().GetScene() != scene || !dynamic_cast<Dish*>(p->Target())) continue;
        Collider* contact = p->contactCollider.Get();
        if (!contact || !contact->Enabled() || !contact->GetObject().ActiveInHierarchy()) continue;
        auto hit = contact->Raycast(ray, maxDistance);
        if (hit && (!found || hit->distance < nearest.distance)) {
            nearest = *hit;
            found = true;
        }
    }
    return found;
}

// ---- Anchors ----

namespace {

// Searches the whole subtree, because a networked object may sit below a plain child.
bool HoldsNetworked(const Object& object) {
    if (object.GetComponent<net::NetworkObject>() || object.GetComponent<net::NetworkBehaviour>())
        return true;
    for (size_t i = 0; i < object.ChildCount(); ++i)
        if (HoldsNetworked(object.Child(i))) return true;
    return false;
}

}  // namespace

Transform* VRTabletopAnchor::Create(Transform* anchor) {
    if (!anchor) return nullptr;
    Object& parent = anchor->GetObject();
    Object& display = Object::Create("TabletopDisplay", &parent);
    display.GetTransform().SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
    display.GetTransform().SetLocalScale(Vec3(1.0f));
    // Runs backwards because SetParent takes children out of the list being walked. Networked
    // subtrees stay under the logical anchor.
    for (size_t i = parent.ChildCount(); i-- > 0;) {
        Object& child = parent.Child(i);
        if (&child == &display || HoldsNetworked(child)) continue;
        child.SetParent(&display, true);
    }
    auto& follower = display.AddComponent<VRTabletopAnchor>();
    follower.logical = Ref<Transform>(anchor);
    // The children joined while the display still coincided with the anchor, so this move lowers
    // them together with it.
    follower.Refresh();
    return &display.GetTransform();
}

void VRTabletopAnchor::Refresh() {
    if (Transform* l = logical.Get())
        GetTransform().SetPosition(VRTabletopPresentation::ToDisplay(GetObject().GetScene(), l->Position()));
}

}  // namespace qz
