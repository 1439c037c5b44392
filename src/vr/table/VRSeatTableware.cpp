#include "vr/table/VRSeatTableware.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "match/table/Dish.h"
#include "match/table/EatAreaCollider.h"
#include "match/table/Veggy.h"
#include "match/vr/VRTabletop.h"
#include "vr/hands/online/VRNetCursorDriver.h"
#include "vr/table/VRPanPlacementAssist.h"

namespace qz::vr {

using namespace engine;

namespace {

constexpr float Step = 0.02f;  // m between the spots tried

using Box = SeatDishLayout::Box;

bool Overlaps(const Box& a, const Box& b, float margin) {
    return a.min.x < b.max.x + margin && b.min.x < a.max.x + margin && a.min.y < b.max.y + margin &&
           b.min.y < a.max.y + margin;
}

float DistanceTo(const Box& box, Vec2 point) {
    const Vec2 nearest = glm::clamp(point, box.min, box.max);
    return glm::length(point - nearest);
}

// The seat's frame on the table plane.
struct SeatFrame {
    Vec3 seat{0.0f}, right{1, 0, 0}, forward{0, 0, 1};
    Vec2 ToSeat(Vec3 world) const {
        const Vec3 d = world - seat;
        return {glm::dot(d, right), glm::dot(d, forward)};
    }
    Vec3 ToWorld(Vec2 local, float y) const {
        Vec3 p = seat + right * local.x + forward * local.y;
        p.y = y;
        return p;
    }
    Box ToSeat(const Bounds& b) const {
        Box box{Vec2(INFINITY), Vec2(-INFINITY)};
        for (float x : {b.min.x, b.max.x})
            for (float z : {b.min.z, b.max.z}) {
                const Vec2 p = ToSeat(Vec3(x, 0, z));
                box.min = glm::min(box.min, p);
                box.max = glm::max(box.max, p);
            }
        return box;
    }
};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// What a served dish must not stand on: the cups with their eat areas, the plates and the beer.
bool KeepsFree(const Object& object) {
    const std::string& name = object.Name();
    return StartsWith(name, "Plate_") || StartsWith(name, "SauceCup") || StartsWith(name, "SeatCup_") ||
           StartsWith(name, "GuestCup_") || StartsWith(name, "BeerMug");
}

// A seat's cup is put away until someone sits there, and shows where it stood: the dishes keep clear of
// it from the start, so that no cup comes up on a served dish when a diner joins or is seated.
bool IsSeatCup(const Object& object) {
    return StartsWith(object.Name(), "SeatCup_");
}

// The bounds of what the object draws; with `hidden`, of what it draws once shown too.
Bounds RenderedBounds(const Object& object, bool& any, bool hidden = false) {
    Bounds bounds;
    any = false;
    for (Renderer* r : object.GetComponentsInChildren<Renderer>(hidden)) {
        if (!hidden && !r->IsActiveAndEnabled()) continue;
        if (!any)
            bounds = r->WorldBounds();
        else
            bounds.Encapsulate(r->WorldBounds());
        any = true;
    }
    return bounds;
}

MeshRenderer* CopyRenderer(const MeshRenderer& source, Object& into) {
    auto& copy = into.AddComponent<MeshRenderer>();
    copy.mesh = source.mesh;
    copy.materials = source.materials;
    copy.castShadows = source.castShadows;
    copy.receiveShadows = source.receiveShadows;
    return &copy;
}

}  // namespace

std::vector<std::optional<SeatDishLayout::Spot>> SeatDishLayout::Place(const std::vector<Vec2>& halfSizes,
                                                                       Turns turns) const {
    std::vector<std::optional<Spot>> spots;
    std::vector<Box> taken = keepFree;
    for (const Vec2& half : halfSizes) {
        std::optional<Spot> best;
        Box bestBox;
        for (const float scale : Scales) {
            float bestScore = INFINITY;
            for (const bool across : {true, false}) {
                if ((across && turns == Turns::Along) || (!across && turns == Turns::Across)) continue;
                const Vec2 extent = (across ? half : Vec2(half.y, half.x)) * scale;
                for (float x = table.min.x + extent.x; x <= table.max.x - extent.x + 1e-4f; x += Step)
                    for (float z = table.min.y + extent.y; z <= table.max.y - extent.y + 1e-4f; z += Step) {
                        const Vec2 c{x, z};
                        const Box box{c - extent, c + extent};
                        if (DistanceTo(box, grill) < grillClearance) continue;
                        const float score =
                            std::min(glm::length(c - shoulders[0]), glm::length(c - shoulders[1]));
                        if (score > reach || score >= bestScore) continue;
                        if (std::any_of(taken.begin(), taken.end(), [&](const Box& other) {
                                return Overlaps(box, other, VRSeatTableware::Margin);
                            }))
                            continue;
                        best = Spot{c, across, scale};
                        bestBox = box;
                        bestScore = score;
                    }
            }
            if (best) break;
        }
        if (best) taken.push_back(bestBox);
        spots.push_back(best);
    }
    return spots;
}

// Each dish takes the nearest free spot in turn; where that leaves a later one without room, the dishes
// are tried again all lying the same way, which packs them closer.
std::vector<std::optional<SeatDishLayout::Spot>> SeatDishLayout::Solve(
    const std::vector<Vec2>& halfSizes) const {
    const auto placed = [](const std::vector<std::optional<Spot>>& spots) {
        return std::count_if(spots.begin(), spots.end(), [](const auto& s) { return s.has_value(); });
    };
    std::vector<std::optional<Spot>> best;
    for (const Turns turns : {Turns::Either, Turns::Along, Turns::Across}) {
        auto spots = Place(halfSizes, turns);
        if (best.empty() || placed(spots) > placed(best)) best = std::move(spots);
        if (placed(best) == static_cast<std::ptrdiff_t>(halfSizes.size())) break;
    }
    return best;
}

VRSeatTableware& VRSeatTableware::Attach(Object& host) {
    if (auto* existing = host.GetComponent<VRSeatTableware>()) return *existing;
    auto& tableware = host.AddComponent<VRSeatTableware>();
    tableware.MakeCopies();
    return tableware;
}

// Every renderer of a dish, the plate and the pieces shown on it, gets a copy that stands where the
// dish is served; the plate's copy carries a collider like the dish's own. The vegetables go with their
// plate, each copy with a collider like the vegetable's own.
void VRSeatTableware::MakeCopies() {
    const Scene* scene = GetObject().GetScene();
    for (Dish* dish : World::FindAll<Dish>(true)) {
        if (dish->GetObject().GetScene() != scene) continue;
        auto* plate = dish->GetComponent<MeshRenderer>();
        auto* collider = dish->GetComponent<BoxCollider>();
        if (!plate || !collider) continue;
        Served entry{Ref<Object>(dish->GetObject()), Ref<Dish>(*dish), {}};
        for (MeshRenderer* source : dish->GetObject().GetComponentsInChildren<MeshRenderer>(true)) {
            Object& copy = Object::Create("Served_" + source->GetObject().Name(), &GetObject());
            // The hands find the copy among the dishes; the flat players' pointers, which the host
            // also picks for, never meet it.
            copy.SetLayer(TableLayers::VRSupports);
            MeshRenderer* shown = CopyRenderer(*source, copy);
            BoxCollider* contact = nullptr;
            if (source == plate) {
                contact = &copy.AddComponent<BoxCollider>();
                contact->size = collider->size;
                contact->center = collider->center;
                contact->isTrigger = collider->isTrigger;
            }
            auto& prop = copy.AddComponent<VRTabletopProp>();
            prop.SetDisplayShift({Math::Identity, Vec3(0.0f)});  // over the dish until the seat is known
            prop.Configure(source, shown, source == plate ? collider : nullptr, contact,
                           source == plate ? static_cast<Component*>(dish) : nullptr);
            if (source == plate)
                entry.props.insert(entry.props.begin(), Ref<VRTabletopProp>(prop));
            else
                entry.props.emplace_back(prop);
        }
        served.push_back(std::move(entry));
    }
    std::vector<Object*> plates;
    for (Veggy* veggy : World::FindAll<Veggy>(true)) {
        Object* plate = veggy->GetObject().Parent();
        if (veggy->GetObject().GetScene() != scene || !plate || !StartsWith(plate->Name(), "Plate_") ||
            std::find(plates.begin(), plates.end(), plate) != plates.end())
            continue;
        plates.push_back(plate);
        Served entry{Ref<Object>(*plate), {}, {}};
        for (MeshRenderer* source : plate->GetComponentsInChildren<MeshRenderer>(true)) {
            Object& copy = Object::Create("Served_" + source->GetObject().Name(), &GetObject());
            copy.SetLayer(TableLayers::VRSupports);
            MeshRenderer* shown = CopyRenderer(*source, copy);
            auto* vegetable = source->GetComponent<Veggy>();
            auto* collider = vegetable ? source->GetComponent<SphereCollider>() : nullptr;
            SphereCollider* contact = nullptr;
            if (collider) {
                contact = &copy.AddComponent<SphereCollider>();
                contact->radius = collider->radius;
                contact->center = collider->center;
                contact->isTrigger = collider->isTrigger;
            }
            auto& prop = copy.AddComponent<VRTabletopProp>();
            prop.SetDisplayShift({Math::Identity, Vec3(0.0f)});
            prop.Configure(source, shown, collider, contact, collider ? vegetable : nullptr);
            if (&source->GetObject() == plate)
                entry.props.insert(entry.props.begin(), Ref<VRTabletopProp>(prop));
            else
                entry.props.emplace_back(prop);
        }
        served.push_back(std::move(entry));
    }
}

void VRSeatTableware::ToTable(const Scene* scene, Vec3 tip, Vec3& position, Quat& rotation) {
    const VRSeatTableware* tableware = World::FindFirst<VRSeatTableware>();
    if (!tableware || tableware->GetObject().GetScene() != scene) return;
    // A hand that takes a piece, or holds one, is shown where it is: the piece is there, in its tool.
    if (const auto* hands = World::FindFirst<VRNetCursorDriver>();
        hands && hands->GetObject().GetScene() == scene && hands->HoldsWith(tip))
        return;
    // The copy the tip is nearest to, by how far it is from what is shown.
    float weight = 0;
    const VRTabletopProp::Shift* shift = nullptr;
    for (const Served& entry : tableware->served) {
        const VRTabletopProp* copy = entry.props.empty() ? nullptr : entry.props.front().Get();
        const Renderer* shown = copy ? copy->DisplayRenderer() : nullptr;
        if (!shown || !shown->IsActiveAndEnabled()) continue;
        const Bounds b = shown->WorldBounds();
        const float d = glm::distance(glm::clamp(tip, b.min, b.max), tip);
        const float t = std::clamp((OwnPoseDistance - d) / (OwnPoseDistance - FullReachDistance), 0.0f, 1.0f);
        const float w = t * t * (3 - 2 * t);
        if (w > weight) weight = w, shift = &copy->DisplayShift();
    }
    if (!shift || weight <= 0) return;
    position = Math::Lerp(position, shift->Undo(position), weight);
    rotation = Math::Normalized(Math::Slerp(rotation, Math::Inverse(shift->rotation) * rotation, weight));
}

Veggy* VRSeatTableware::TouchedVegetable(Vec3 point, float radius, const Scene* scene) {
    static std::array<Ref<Collider>, 16> touched;
    const int count =
        Physics::OverlapSphere(point, radius, touched, Physics::LayerBit(TableLayers::VRSupports));
    for (int i = 0; i < count; ++i) {
        Collider* collider = touched[static_cast<size_t>(i)].Get();
        if (!collider || collider->GetObject().GetScene() != scene) continue;
        if (auto* veggy = dynamic_cast<Veggy*>(VRTabletopProp::Resolve(collider))) return veggy;
    }
    return nullptr;
}

VRTabletopProp* VRSeatTableware::CopyOf(const Dish& dish) const {
    for (const Served& entry : served)
        if (entry.dish.Get() == &dish && !entry.props.empty()) return entry.props.front().Get();
    return nullptr;
}

void VRSeatTableware::ServeAt(Vec3 seat, Vec3 forward) {
    forward.y = 0;
    if (glm::dot(forward, forward) < 1e-8f) return;
    forward = Math::Normalized(forward);
    // The dishes stand square to the table's edges, which run along the world's axes, even where the seat
    // is turned toward the grill; the player reaches from the shoulders as seated.
    SeatFrame frame;
    frame.seat = {seat.x, 0.0f, seat.z};
    frame.forward = std::abs(forward.z) >= std::abs(forward.x) ? Vec3(0, 0, forward.z < 0 ? -1.0f : 1.0f)
                                                               : Vec3(forward.x < 0 ? -1.0f : 1.0f, 0, 0);
    frame.right = glm::cross(Math::Up, frame.forward);
    const Scene* scene = GetObject().GetScene();

    Object* tableTop = World::FindWithTag("table");
    if (!tableTop) return;
    const Collider* slab = tableTop->GetComponent<Collider>();
    if (!slab) return;
    const Bounds top = slab->WorldBounds();
    SeatDishLayout layout;
    const Vec3 shoulder = glm::cross(Math::Up, forward) * 0.18f;
    layout.shoulders = {frame.ToSeat(frame.seat - shoulder), frame.ToSeat(frame.seat + shoulder)};
    layout.table = frame.ToSeat(top);
    layout.table.min += Vec2(Margin);
    layout.table.max -= Vec2(Margin);
    if (const CapsuleCollider* pan = VRPanPlacementAssist::ResolvePan()) {
        layout.grill = frame.ToSeat(pan->WorldBounds().Center());
        layout.grillClearance =
            VRPanPlacementAssist::GetWorldRadius(*pan) * VRPanPlacementAssist::TableHoleRadiusRatio + Margin;
    }
    const auto isServed = [this](const Object& object) {
        return std::any_of(served.begin(), served.end(),
                           [&](const Served& entry) { return entry.item.Get() == &object; });
    };
    for (Object* root :
         tableTop->Parent() ? std::vector<Object*>{tableTop->Parent()} : std::vector<Object*>{})
        for (size_t i = 0; i < root->ChildCount(); ++i) {
            Object& child = root->Child(i);
            const bool seatCup = IsSeatCup(child);
            if ((!child.ActiveInHierarchy() && !seatCup) || !KeepsFree(child) || isServed(child)) continue;
            bool any = false;
            const Bounds b = RenderedBounds(child, any, seatCup);
            if (any) layout.keepFree.push_back(frame.ToSeat(b));
        }
    for (EatAreaCollider* area : World::FindAll<EatAreaCollider>(true)) {
        const Collider* shape = area->GetComponent<Collider>();
        const Object* cup = area->GetObject().Parent();
        const bool shown = area->GetObject().ActiveInHierarchy() || (cup && IsSeatCup(*cup));
        if (shape && area->GetObject().GetScene() == scene && shown)
            layout.keepFree.push_back(frame.ToSeat(shape->WorldBounds()));
    }

    // The dishes in order across the seat, from its left: each keeps to its own side where it can. The
    // vegetables come after them.
    std::vector<Served*> order;
    for (Served& entry : served)
        if (entry.item && entry.item->ActiveInHierarchy() && !entry.props.empty() && entry.props.front())
            order.push_back(&entry);
    std::sort(order.begin(), order.end(), [&](const Served* a, const Served* b) {
        if (!a->dish != !b->dish) return a->dish.Get() != nullptr;
        return frame.ToSeat(a->item->GetTransform().Position()).x <
               frame.ToSeat(b->item->GetTransform().Position()).x;
    });
    std::vector<Vec2> halves;
    for (const Served* entry : order) {
        if (const auto* box = entry->dish ? entry->dish->GetComponent<BoxCollider>() : nullptr) {
            const Vec3 scale = glm::abs(entry->dish->GetTransform().LossyScale());
            halves.push_back(Vec2(box->size.x * scale.x, box->size.z * scale.z) * 0.5f);
        } else {
            // A plate unturned on the table: its extents in the world are its own.
            bool any = false;
            const Bounds b = RenderedBounds(*entry->item, any);
            halves.push_back(any ? Vec2(b.Extents().x, b.Extents().z) : Vec2(0.0f));
        }
    }
    const auto spots = layout.Solve(halves);
    for (size_t i = 0; i < order.size(); ++i) {
        const Transform& dish = order[i]->item->GetTransform();
        VRTabletopProp::Shift shift{Math::Identity, Vec3(0.0f)};
        if (!spots[i])
            Log::Warning(
                "[VRSeatTableware] {} finds no free spot within the seat's reach: shown where it stands",
                order[i]->item->Name());
        if (spots[i]) {
            // The dish's length along the seat's right, or toward the table.
            const Vec3 along = spots[i]->across ? frame.right : frame.forward;
            const Quat rotation = Math::LookRotation(glm::cross(along, Math::Up), Math::Up);
            shift = VRTabletopProp::ShiftBetween(dish, frame.ToWorld(spots[i]->center, dish.Position().y),
                                                 rotation, spots[i]->scale);
        }
        for (const Ref<VRTabletopProp>& prop : order[i]->props)
            if (VRTabletopProp* p = prop.Get()) p->SetDisplayShift(shift);
    }
}

}  // namespace qz::vr
