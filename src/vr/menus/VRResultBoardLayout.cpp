#include "vr/menus/VRResultBoardLayout.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace qz::vr {

using namespace engine;

namespace {

std::array<Vec3, 4> FlatCorners(const Bounds& box) {
    const Vec3 c = box.Center(), e = box.Extents();
    return {Vec3(c.x - e.x, 0, c.z - e.z), Vec3(c.x + e.x, 0, c.z - e.z), Vec3(c.x - e.x, 0, c.z + e.z),
            Vec3(c.x + e.x, 0, c.z + e.z)};
}

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

}  // namespace

Vec3 VRResultBoardLayout::HorizontalDirection(Vec3 v) {
    v.y = 0;
    const float sq = glm::dot(v, v);
    if (sq <= 1e-6f) return Math::Forward;
    const float length = std::sqrt(sq);
    return length <= 1e-5f ? Vec3(0.0f) : v / length;
}

VRResultBoardLayout::Placement VRResultBoardLayout::Solve(const Input& input) {
    const Vec3 forward = HorizontalDirection(input.Forward);
    const Vec3 right = glm::cross(Math::Up, forward);
    float start = input.WallDistance - WallMargin;
    if (start > PreferredDistance || std::isinf(input.WallDistance)) start = PreferredDistance;
    start = std::max(start, MinDistance);
    std::string prefix;
    bool blocked = true;
    float chosen = start;
    for (float d = start; d >= 1.4999f; d -= DistanceStep) {
        const auto [top, scale, note] = Fit(input, input.Eye, forward, right, d);
        if (ColumnClear(input, input.Eye + forward * d, forward, right, top, scale)) {
            chosen = d;
            blocked = false;
            break;
        }
    }
    if (blocked) prefix = "column-blocked ";
    const auto [top, scale, note] = Fit(input, input.Eye, forward, right, chosen);
    Placement p;
    p.Position = {input.Eye.x + forward.x * chosen, top, input.Eye.z + forward.z * chosen};
    p.Rotation = Math::LookRotation(-forward, Math::Up);
    p.Scale = scale;
    p.Distance = chosen;
    p.CeilingY = input.CeilingY;
    p.Note = Trim(prefix + note);
    p.ColumnBlocked = blocked;
    return p;
}

std::tuple<float, float, std::string> VRResultBoardLayout::Fit(const Input& input, Vec3 eye, Vec3 forward,
                                                               Vec3 right, float d) {
    float limit = input.CeilingY - CeilingGap;
    std::string note;
    for (const Bounds& blocker : input.SightBlockers) {
        if (blocker.min.y <= eye.y) continue;
        if (!LateralOverlap(blocker, eye, right, input.BoardSize.x / 2)) continue;
        const float far = ProjectedFar(blocker, eye, forward);
        if (far <= 0.05f || far >= d) continue;
        const float y = eye.y + (blocker.min.y - eye.y) * d / far;
        if (y < limit) {
            limit = y;
            note = "sight-limited ";
        }
    }
    const float height = input.BoardSize.y;
    const float low = input.TableTopY + TableGap + height;
    float top = std::min(limit - SightMargin, eye.y + MaxTopAboveEye);
    top = std::clamp(top, low, std::max(limit, low));
    float scale = 1;
    if (limit < low) {
        scale = std::clamp((limit - input.TableTopY - TableGap) / height, MinScale, 1.0f);
        top = input.TableTopY + TableGap + height * scale;
        if (top > limit + 1e-4f) note += "partly-hidden ";
        note += fmt::format("scaled({:.2f}) ", scale);
    }
    return {top, scale, note};
}

bool VRResultBoardLayout::ColumnClear(const Input& input, Vec3 centre, Vec3 forward, Vec3 right, float top,
                                      float scale) {
    if (input.ColumnBlockers.empty()) return true;
    const float w = input.BoardSize.x * scale / 2 + ColumnMargin;
    const float ex = std::abs(forward.x) * ColumnHalfDepth + std::abs(right.x) * w;
    const float ez = std::abs(forward.z) * ColumnHalfDepth + std::abs(right.z) * w;
    const Vec3 low{centre.x - ex, top - input.BoardSize.y * scale, centre.z - ez};
    const Vec3 high{centre.x + ex, input.CeilingY, centre.z + ez};
    for (const Bounds& b : input.ColumnBlockers)
        if (b.min.x <= high.x && b.max.x >= low.x && b.min.y <= high.y && b.max.y >= low.y &&
            b.min.z <= high.z && b.max.z >= low.z)
            return false;
    return true;
}

bool VRResultBoardLayout::LateralOverlap(const Bounds& box, Vec3 eye, Vec3 right, float halfWidth) {
    float lo = INFINITY, hi = -INFINITY;
    for (const Vec3& c : FlatCorners(box)) {
        const float s = (c.x - eye.x) * right.x + (c.z - eye.z) * right.z;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    return lo < halfWidth && hi > -halfWidth;
}

float VRResultBoardLayout::ProjectedFar(const Bounds& box, Vec3 eye, Vec3 forward) {
    float far = -INFINITY;
    for (const Vec3& c : FlatCorners(box))
        far = std::max(far, (c.x - eye.x) * forward.x + (c.z - eye.z) * forward.z);
    return far;
}

}  // namespace qz::vr
