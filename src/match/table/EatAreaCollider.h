// Marks a trigger area where a released piece counts as eaten, and says by whom: 0 is the player's own
// mouth, 1 to 3 a guest's cup, and at an online table the seat number plus 1.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace qz {

class EatAreaCollider : public engine::Cloneable<EatAreaCollider> {
public:
    int id = 0;

    int ID() const { return id; }
    void SetId(int value) { id = value; }

    // Whose eat area lies under the probe: a ray from 1 unit above it along its up axis, cast down
    // against the area layer, triggers included. -1 for no probe or when the first hit is no eat area.
    static int ProbeAreaId(const engine::Transform* probe);
};

// Marks the grate's trigger area.
class PanAreaCollider : public engine::Cloneable<PanAreaCollider> {};

// The physics layers and tags that the table's pieces meet.
namespace TableLayers {
inline constexpr int Dishes = 0;
inline constexpr int VRSupports = 2;
inline constexpr int UI = 5;
inline constexpr int Area = 6;
inline constexpr int Meat = 7;
inline constexpr int Table = 8;
inline constexpr int Room = 10;
}  // namespace TableLayers

}  // namespace qz
