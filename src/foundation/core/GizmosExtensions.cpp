/*
 * Traces a slice as one closed chain of segments, from the centre to the arc, along it and back,
 * all at the height of position.
 */
#include "foundation/core/GizmosExtensions.h"

namespace qz::GizmosExtensions {

using engine::Vec3;

float GetAnglesFromDir(const Vec3&, const Vec3& dir) {
    // The y part of dir is ignored; a dir with no horizontal part gives 0.
    return std::atan2(dir.z, dir.x) * engine::Math::Rad2Deg;
}

void DrawWireArc(const Vec3& position, const Vec3& dir, float anglesRange, float radius, int maxSteps,
                 const std::function<void(Vec3, Vec3)>& drawLine) {
    if (!drawLine) return;
    if (maxSteps < 0) {
        drawLine(position, position);
        return;
    }
    float start = GetAnglesFromDir(position, dir) - anglesRange / 2;
    // For a dir along +z (90 degrees), a range of 60 and 3 steps, the points lie at 60, 80, 100
    // and 120 degrees. With 0 steps the only point is the starting edge, drawn out and back.
    float step = maxSteps > 0 ? anglesRange / static_cast<float>(maxSteps) : 0.0f;
    auto arcPoint = [&](int i) {
        float angle = (start + step * static_cast<float>(i)) * engine::Math::Deg2Rad;
        return position + Vec3(std::cos(angle), 0, std::sin(angle)) * radius;
    };
    Vec3 previous = arcPoint(0);
    drawLine(position, previous);
    for (int i = 1; i <= maxSteps; ++i) {
        Vec3 next = arcPoint(i);
        drawLine(previous, next);
        previous = next;
    }
    drawLine(previous, position);
}

}  // namespace qz::GizmosExtensions
