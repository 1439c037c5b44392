// A headset player at an online table sits wherever the host seats them, while the dishes and the
// vegetables stand where every peer agrees they are, often an arm's length too far. This peer shows each
// dish, and the plate of vegetables, again within the seat's reach, beside the grill and clear of the
// cups and plates: the item itself is hidden and keeps working where it stands, its copy carries the
// collider the hands touch, and a touch on the copy maps back onto it, so the host takes the piece from
// the dish it knows and hears the vegetable it has.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace qz {
class Dish;
class Veggy;
class VRTabletopProp;
}  // namespace qz

namespace qz::vr {

// Where dishes go for one seat, on the table plane, in the seat's frame squared to the table: x to the
// seat's right, z forward from the seat toward the table, along the table's edges. Boxes are axis-aligned
// in that frame.
struct SeatDishLayout {
    struct Box {
        engine::Vec2 min{0.0f}, max{0.0f};
    };
    Box table;                  // the table top
    engine::Vec2 grill{0.0f};   // the grill's centre
    float grillClearance = 0;   // how far the dishes keep from the grill's centre
    std::vector<Box> keepFree;  // cups, plates and eat areas
    // The player's shoulders; a seat turned toward the grill has them turned against the table's edge.
    std::array<engine::Vec2, 2> shoulders{engine::Vec2(-0.18f, 0.0f), engine::Vec2(0.18f, 0.0f)};
    float reach = 0.5f;  // from a shoulder to the middle of a dish, across the table

    // Sizes a served dish may be shown at, the first that finds room: a smaller one fits between the
    // table's near edge and the grill.
    static constexpr float Scales[] = {1.0f, 0.8f, 0.65f};

    struct Spot {
        engine::Vec2 center{0.0f};
        bool across = false;  // the dish's length lies along the seat's right, not toward the table
        float scale = 1.0f;
    };
    // A spot for a dish of `halfSize` (half length, half width) for each entry, in order, each clear of
    // the ones before; none for a dish that finds no free spot within reach.
    std::vector<std::optional<Spot>> Solve(const std::vector<engine::Vec2>& halfSizes) const;

private:
    enum class Turns { Either, Along, Across };
    std::vector<std::optional<Spot>> Place(const std::vector<engine::Vec2>& halfSizes, Turns turns) const;
};

class VRSeatTableware : public engine::Component {
public:
    static constexpr float Margin = 0.015f;  // kept between a dish and whatever it stands beside

    // Gets or adds the tableware on `host` and gives every dish of its scene a displayed copy, standing
    // at its dish until the seat is known.
    static VRSeatTableware& Attach(engine::Object& host);
    // Serves every dish within reach of the seat at `seat`, facing along `forward`.
    void ServeAt(engine::Vec3 seat, engine::Vec3 forward);

    // The copy of a dish, or none.
    VRTabletopProp* CopyOf(const Dish& dish) const;
    // A hand's pose as the others should see it: with the tool's tip at a served copy, the same pose at
    // the item itself, eased back to the hand's own pose as the tip leaves the copy, so that an avatar
    // reaches for the dish that the piece comes from. Unchanged away from every copy, where nothing is
    // served, and for a hand that is taking a piece or holds one, which the others see in its tool.
    static void ToTable(const engine::Scene* scene, engine::Vec3 tip, engine::Vec3& position,
                        engine::Quat& rotation);
    static constexpr float FullReachDistance = 0.06f;  // m from a copy: the pose is the item's
    static constexpr float OwnPoseDistance = 0.30f;    // m from a copy: the pose is the hand's own

    // The vegetable whose served copy the tool's tip at `point` touches within `radius`, or none.
    static Veggy* TouchedVegetable(engine::Vec3 point, float radius, const engine::Scene* scene);

private:
    struct Served {
        engine::Ref<engine::Object> item;                // a dish, or the plate that the vegetables lie on
        engine::Ref<Dish> dish;                          // none for the vegetables' plate
        std::vector<engine::Ref<VRTabletopProp>> props;  // the item's own copy first
    };

    void MakeCopies();
    std::vector<Served> served;
};

}  // namespace qz::vr
