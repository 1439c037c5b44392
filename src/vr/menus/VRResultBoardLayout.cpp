/*
 * Works out from plain measurements how far ahead, how high and how large a hanging board goes,
 * and supplies the curves that move it and a button stand. Solve walks the distance in from the
 * wall; for each step Fit gives a top and a scale, ColumnClear tests the space the board falls
 * through, and the first clear step wins. Overlaps and SolveAside take a finished placement and
 * compare the board with a box through the yaw and pitch that AngleRange measures from the eye. No
 * state is kept between calls.
 */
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
    // The test is on the squared length, so a horizontal part up to 0.001 long counts as none;
    // dividing by it would give a direction made mostly of rounding error.
    if (sq <= 1e-6f) return Math::Forward;
    const float length = std::sqrt(sq);
    return length <= 1e-5f ? Vec3(0.0f) : v / length;
}

VRResultBoardLayout::Placement VRResultBoardLayout::Solve(const Input& input) {
    const Vec3 forward = HorizontalDirection(input.Forward);
    const Vec3 right = glm::cross(Math::Up, forward);
    float start = input.WallDistance - WallMargin;
    if (start > PreferredDistance || std::isinf(input.WallDistance)) start = PreferredDistance;
    // The wall margin gives way to MinDistance: a wall at 1.6 leaves 1.2, which is raised to 1.5,
    // while a wall at 2.2 starts the search at 1.8.
    start = std::max(start, MinDistance);
    std::string prefix;
    bool blocked = true;
    float chosen = start;
    // Repeated subtraction of 0.1 drifts, so the bound lies just under 1.5 to keep that last step
    // in. Top and scale depend on the distance, so each step is fitted anew before its column is
    // tested.
    for (float d = start; d >= 1.4999f; d -= DistanceStep) {
        const auto [top, scale, note] = Fit(input, input.Eye, forward, right, d);
        if (ColumnClear(input, input.Eye + forward * d, forward, right, top, scale)) {
            chosen = d;
            blocked = false;
            break;
        }
    }
    // With no clear column the board still gets a place, at the farthest distance tried, and
    // ColumnBlocked tells the caller.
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
        // Extends the sight line under the blocker's far bottom edge to the board; as the bottom
        // is above the eye, the far edge gives the lowest line. Eye at 1.2, bottom at 1.7, far
        // 1.25 and d 2 give 1.2 + 0.5 * 1.6 = 2.0.
        const float y = eye.y + (blocker.min.y - eye.y) * d / far;
        if (y < limit) {
            limit = y;
            note = "sight-limited ";
        }
    }
    const float height = input.BoardSize.y;
    const float low = input.TableTopY + TableGap + height;
    float top = std::min(limit - SightMargin, eye.y + MaxTopAboveEye);
    // The inner max keeps the clamp's bounds in order when limit is below low, a case the scaling
    // below then settles.
    top = std::clamp(top, low, std::max(limit, low));
    float scale = 1;
    if (limit < low) {
        // With the table at 0.75 and a height of 1, a limit of 1.67 gives scale 0.8 and a top
        // exactly at the limit. A limit of 1.5 would need 0.63, so the scale stops at 0.75 and the
        // top, 1.62, is noted as partly hidden.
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
    // The turned column is widened to a box along the world axes, so a diagonal board may be
    // refused for a blocker that it would just miss, but not the reverse.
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
    // Strict comparisons: a box that merely touches the edge of the strip does not overlap it.
    return lo < halfWidth && hi > -halfWidth;
}

float VRResultBoardLayout::ProjectedFar(const Bounds& box, Vec3 eye, Vec3 forward) {
    float far = -INFINITY;
    for (const Vec3& c : FlatCorners(box))
        far = std::max(far, (c.x - eye.x) * forward.x + (c.z - eye.z) * forward.z);
    return far;
}

VRResultBoardLayout::AngleSpan VRResultBoardLayout::AngleRange(std::span<const Vec3> points, Vec3 eye,
                                                               Vec3 baseForward) {
    const Vec3 f = HorizontalDirection(baseForward);
    AngleSpan span;
    for (const Vec3& p : points) {
        const Vec3 d = p - eye;
        const Vec3 flat{d.x, 0, d.z};
        const float lengths = glm::length(f) * glm::length(flat);
        float yaw = 0;
        if (lengths >= 1e-15f) {
            // Rounding can push the quotient just past 1, where acos gives NaN.
            const float cosine = std::clamp(glm::dot(f, flat) / lengths, -1.0f, 1.0f);
            yaw = glm::degrees(std::acos(cosine));
            // acos has no sign; the cross product makes yaw positive towards cross(Up, f) and
            // negative on the other side.
            if (glm::dot(Math::Up, glm::cross(f, d)) < 0) yaw = -yaw;
        }
        const float pitch = glm::degrees(std::atan2(d.y, glm::length(flat)));
        span.minYaw = std::min(span.minYaw, yaw);
        span.maxYaw = std::max(span.maxYaw, yaw);
        span.minPitch = std::min(span.minPitch, pitch);
        span.maxPitch = std::max(span.maxPitch, pitch);
    }
    return span;
}

bool VRResultBoardLayout::Overlaps(const Placement& placement, const Bounds& box, Vec2 boardSize, Vec3 eye,
                                   Vec3 baseForward, float marginDeg) {
    const Vec3 toward = -HorizontalDirection(placement.Rotation * Math::Forward);
    const Vec3 r = glm::cross(Math::Up, toward) * (boardSize.x / 2 * placement.Scale);
    const Vec3 down = Math::Up * (boardSize.y * placement.Scale);
    const Vec3 p = placement.Position;
    const std::array<Vec3, 4> board{p + r, p - r, p + r - down, p - r - down};
    const Vec3 c = box.Center(), e = box.Extents();
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[static_cast<size_t>(i)] = {c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
                                           c.z + ((i & 4) ? e.z : -e.z)};
    const AngleSpan a = AngleRange(board, eye, baseForward), b = AngleRange(corners, eye, baseForward);
    // The margin widens the gap that is required: a board ending at yaw 25 still overlaps a box
    // starting at 27 with a margin of 3, and is clear of one starting at 28.
    return b.maxYaw > a.minYaw - marginDeg && a.maxYaw > b.minYaw - marginDeg &&
           a.minPitch - marginDeg < b.maxPitch && b.minPitch - marginDeg < a.maxPitch;
}

bool VRResultBoardLayout::SolveAside(const Placement& placement, const Bounds& box, float& shift,
                                     Vec2 boardSize, Vec3 eye, Vec3 baseForward, Vec3 direction,
                                     float maxShift) {
    Vec3 dir{direction.x, 0, direction.z};
    // Checked here because HorizontalDirection would turn a missing direction into the world
    // forward instead of -X.
    dir = glm::dot(dir, dir) <= 1e-6f ? Vec3(-1, 0, 0) : HorizontalDirection(dir);
    bool found = false;
    shift = 0;
    for (int step = 0;; ++step) {
        const float s = AsideStep * static_cast<float>(step);
        // The slack lets maxShift itself be tried despite rounding. When no step clears the board,
        // shift is left at the last one tried.
        if (s > maxShift + 1e-4f) break;
        shift = s;
        const Bounds moved{box.min + dir * s, box.max + dir * s};
        if (!Overlaps(placement, moved, boardSize, eye, baseForward, AsideMarginDeg)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    const Vec3 c = box.Center() + dir * shift, e = box.Extents();
    // Picks the corner of the slid box that lies farthest along the slide, the one that must stay
    // within AsideMaxEdgeYaw of baseForward.
    const Vec3 outer{c.x + (dir.x >= 0 ? e.x : -e.x), 0, c.z + (dir.z >= 0 ? e.z : -e.z)};
    const Vec3 v{outer.x - eye.x, 0, outer.z - eye.z};
    const Vec3 f{baseForward.x, 0, baseForward.z};
    const float lengths = glm::length(f) * glm::length(v);
    if (lengths < 1e-15f) return true;
    const float angle = glm::degrees(std::acos(std::clamp(glm::dot(f, v) / lengths, -1.0f, 1.0f)));
    return angle <= AsideMaxEdgeYaw;
}

float VRResultBoardLayout::EvaluateDrop(float t, float startY, float endY) {
    if (t <= 0) return startY;
    if (t >= 1) return endY;
    constexpr float fall = 1 - BobPortion;
    if (t < fall) {
        const float k = 1 - t / fall;
        return startY + (endY - startY) * (1 - k * k * k);
    }
    const float u = (t - fall) / BobPortion;
    // Starts and ends at endY, so it joins the fall without a jump. The bob first dips 0.009 below
    // endY at u = 0.25, then rises 0.003 above it at u = 0.75.
    return endY + (1 - u) * std::sin(-2 * Math::Pi * u) * BobAmplitude;
}

float VRResultBoardLayout::EvaluatePlace(float t) {
    if (t < 0) return 1;
    if (t < PlaceFallPortion) {
        const float k = t / PlaceFallPortion;
        return 1 - k * k;
    }
    t = std::min(t, 1.0f);
    // The sine can come out slightly negative at t = 1; the max keeps the result from going below
    // the resting height.
    return std::max(0.0f, std::sin((t - PlaceFallPortion) / (1 - PlaceFallPortion) * Math::Pi) * PlaceBounce);
}

float VRResultBoardLayout::EvaluateRise(float t) {
    const float u = std::clamp(t, 0.0f, 1.0f) - 1;
    // Gives 0 at t = 0 and 1 at t = 1, with a peak of about 1.053 near t = 0.64.
    return 1 + 2.2f * u * u * u + 1.2f * u * u;
}

}  // namespace qz::vr
