// Geometry of interface rectangles in the x-y plane of the world: their bounds, whether a pointer or
// another rectangle lies inside, whether two overlap, and the centre of a rectangle.
#pragma once

#include "engine/core/Bounds.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvents.h"

namespace qz::RectTransformExtension {

// The box spanning the x and y of the four world corners; its z is 0, with no depth.
engine::Bounds GetBounds(const engine::RectTransform& rect);
// The pointer, taken onto the rectangle's plane (its screen position on the overlay, its ray on a world
// canvas), lies in the bounds; edges count.
bool Contains(const engine::RectTransform& rect, const engine::PointerEventData& eventData);
// All of the target's bounds lie in the rectangle's.
bool Contains(const engine::RectTransform& rect, const engine::RectTransform& target);
// The bounds overlap; touching counts.
bool Intersects(const engine::RectTransform& rect, const engine::RectTransform& target);
// The rectangle's centre from its world position, pivot, size and world scale; rotation is ignored.
engine::Vec3 CenterPosition(const engine::RectTransform& rect);

}  // namespace qz::RectTransformExtension
