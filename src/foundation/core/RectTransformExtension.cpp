/*
 * Reduces each rectangle to the axis-aligned x-y box around its world corners, so a rotated one is
 * tested by that box and not by its outline. The pointer test first turns the pointer into a world
 * point, then checks it against the box. The centre alone is worked out without the box, and
 * nothing is kept between calls.
 */
#include "foundation/core/RectTransformExtension.h"

#include "engine/ui/Canvas.h"

namespace qz::RectTransformExtension {

using engine::Bounds;
using engine::Vec2;
using engine::Vec3;

namespace {

bool InXY(const Bounds& box, Vec2 point) {
    return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y && point.y <= box.max.y;
}

// Where the pointer meets the rectangle's plane, in the world.
std::optional<Vec3> PointerOnPlane(const engine::RectTransform& rect,
                                   const engine::PointerEventData& eventData) {
    engine::Canvas* canvas = engine::Canvas::Of(rect.GetObject());
    // A ray takes precedence even on an overlay; the canvas mode matters only without one.
    if (!eventData.ray && (!canvas || canvas->mode == engine::CanvasMode::Overlay))
        return Vec3(eventData.position.x, eventData.position.y, 0);  // overlay world units are pixels
    if (!eventData.ray) return eventData.hit ? std::optional(eventData.hit->worldPoint) : std::nullopt;
    const engine::Transform& plane = rect.GetTransform();
    Vec3 normal = plane.Forward();
    float facing = glm::dot(normal, eventData.ray->direction);
    // A ray nearly parallel to the plane would divide by almost zero below.
    if (std::fabs(facing) < 1e-6f) return std::nullopt;
    // For a plane at z 10 facing +z and a ray from the world origin along (0, 0, 2), facing is 2
    // and along is 10 / 2 = 5, which lands at z 10. A negative value means the plane lies behind
    // the ray.
    float along = glm::dot(plane.Position() - eventData.ray->origin, normal) / facing;
    if (along < 0) return std::nullopt;
    return eventData.ray->origin + eventData.ray->direction * along;
}

}  // namespace

Bounds GetBounds(const engine::RectTransform& rect) {
    auto corners = rect.WorldCorners();
    // Starts from a real corner, since a box starting at zero would stretch to take in the world
    // origin.
    Bounds box{Vec3(corners[0].x, corners[0].y, 0), Vec3(corners[0].x, corners[0].y, 0)};
    for (const Vec3& corner : corners) box.Encapsulate(Vec3(corner.x, corner.y, 0));
    return box;
}

bool Contains(const engine::RectTransform& rect, const engine::PointerEventData& eventData) {
    std::optional<Vec3> point = PointerOnPlane(rect, eventData);
    return point && InXY(GetBounds(rect), {point->x, point->y});
}

bool Contains(const engine::RectTransform& rect, const engine::RectTransform& target) {
    Bounds outer = GetBounds(rect), inner = GetBounds(target);
    return InXY(outer, {inner.min.x, inner.min.y}) && InXY(outer, {inner.min.x, inner.max.y}) &&
           InXY(outer, {inner.max.x, inner.max.y}) && InXY(outer, {inner.max.x, inner.min.y});
}

bool Intersects(const engine::RectTransform& rect, const engine::RectTransform& target) {
    Bounds a = GetBounds(rect), b = GetBounds(target);
    for (int axis = 0; axis < 3; ++axis)
        if (a.max[axis] < b.min[axis] || b.max[axis] < a.min[axis]) return false;
    return true;
}

Vec3 CenterPosition(const engine::RectTransform& rect) {
    const engine::Transform& transform = rect.GetTransform();
    // With pivot x 0, width 100, scale 2 and position x 10, the centre is at 10 + 0.5 * 100 * 2 =
    // 110.
    Vec2 pivot = glm::clamp(rect.Pivot(), Vec2(0.0f), Vec2(1.0f));
    Vec2 size = rect.GetRect().Size();
    Vec3 scale = transform.LossyScale(), position = transform.Position();
    return {position.x + (0.5f - pivot.x) * size.x * scale.x,
            position.y + (0.5f - pivot.y) * size.y * scale.y, position.z};
}

}  // namespace qz::RectTransformExtension
