/*
 * Builds convex prisms from meat meshes and measures how far points and ellipsoids are from them.
 * Resolve picks the source, mesh first and collider bounds second, and pairs a hull in mesh space
 * with a position, rotation and scale. Mesh hulls go through a cache shared by all callers, so the
 * projection, hull and simplification steps run only on a miss. The distance methods then apply
 * the instance's scale to the hull as they go, which leaves the shared data untouched.
 */
#include "match/vr/MeatHoverShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "match/meat/Meat.h"

namespace qz::vr {

using namespace engine;

namespace {

// Keyed by the mesh's address, without owning the mesh. The hulls are shared pointers, so an
// Instance that already holds one keeps it after ClearCache.
std::unordered_map<const Mesh*, std::shared_ptr<const MeatHoverShape::HullData>>& Cache() {
    static std::unordered_map<const Mesh*, std::shared_ptr<const MeatHoverShape::HullData>> cache;
    return cache;
}

// Twice the signed area of the triangle o, a, b: positive when the path turns left at a, zero when
// the three are in line.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The closest point to the origin on a segment.
Vec3 ClosestOnSegment(Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float lengthSqr = glm::dot(ab, ab);
    // Minimises the length of a + ab * t, then clamps to the segment. From (1,-1,0) to (1,3,0), t
    // is 4 / 16 = 0.25 and the closest point is (1,0,0). A segment of almost no length uses a,
    // which avoids a division by zero.
    const float t = lengthSqr <= 1e-20f ? 0.0f : std::clamp(-glm::dot(a, ab) / lengthSqr, 0.0f, 1.0f);
    return a + ab * t;
}

// Improves the running best with the triangle's point closest to the origin. bestSqr and best
// carry over between calls, so the caller starts bestSqr at infinity and passes the same pair for
// a whole surface.
void ClosestOnTriangle(Vec3 a, Vec3 b, Vec3 c, float& bestSqr, Vec3& best) {
    auto consider = [&](Vec3 p) {
        const float d = glm::dot(p, p);
        if (d < bestSqr) {
            bestSqr = d;
            best = p;
        }
    };
    consider(ClosestOnSegment(a, b));
    consider(ClosestOnSegment(b, c));
    consider(ClosestOnSegment(c, a));
    const Vec3 normal = glm::cross(b - a, c - a);
    const float normalLength = glm::length(normal);
    // A triangle without area has no usable normal; its edges have been considered by now and
    // cover it.
    if (normalLength <= 1e-10f) return;
    const Vec3 n = normal / normalLength;
    const Vec3 projection = n * glm::dot(a, n);
    // The origin's projection onto the plane counts only if it lies on the inner side of all three
    // edges. The normal comes from the same corner order, so either winding works.
    const bool inside = glm::dot(glm::cross(b - a, projection - a), normal) >= 0 &&
                        glm::dot(glm::cross(c - b, projection - b), normal) >= 0 &&
                        glm::dot(glm::cross(a - c, projection - c), normal) >= 0;
    if (inside) consider(projection);
}

float Axis(const Vec3& v, int axis) {
    return v[axis];
}

}  // namespace

// The axis with the smallest extent. Z must be strictly smallest to win, a tie between y and z
// goes to y, and a cube gives x. Extents of 0.05, 0.01, 0.04 give 1, the y axis.
int MeatHoverShape::ThicknessAxis(const Bounds& bounds) {
    const Vec3 e = bounds.Extents();
    if (e.z < std::min(e.x, e.y)) return 2;
    if (e.y < e.x) return 1;
    return 0;
}

// Uses the box itself as the prism. A negative axis means the thinnest one is chosen here.
std::shared_ptr<const MeatHoverShape::HullData> MeatHoverShape::BuildRectHullData(const Bounds& b, int axis) {
    const int t = axis >= 0 ? axis : ThicknessAxis(b);
    // Taking the other two axes in cyclic order keeps u, v and t right-handed. The code that reads
    // a hull derives u and v the same way, so the order must match everywhere.
    const int u = (t + 1) % 3, v = (t + 2) % 3;
    const Vec3 c = b.Center(), e = b.Extents();
    auto data = std::make_shared<HullData>();
    data->hull = {{c[u] - e[u], c[v] - e[v]},
                  {c[u] + e[u], c[v] - e[v]},
                  {c[u] + e[u], c[v] + e[v]},
                  {c[u] - e[u], c[v] + e[v]}};
    data->centerT = c[t];
    data->halfThickness = e[t];
    data->thicknessAxis = t;
    return data;
}

// Drops corners that lie closer than the tolerance to the line through their neighbours, and
// repeats until a pass removes nothing or three corners are left. With neighbours (0,0) and (2,0),
// the corner (1,-0.01) is 0.01 off the line and goes at a tolerance of 0.02. Removing corners
// keeps the polygon convex but can only shrink it.
void MeatHoverShape::SimplifyHull(std::vector<Vec2>& hull, float tolerance) {
    bool removed = true;
    while (removed && hull.size() > 3) {
        removed = false;
        for (size_t i = 0; i < hull.size() && hull.size() > 3;) {
            const size_t count = hull.size();
            const Vec2 prev = hull[(i + count - 1) % count], next = hull[(i + 1) % count], p = hull[i];
            const Vec2 line = next - prev;
            const float length = glm::length(line);
            // When both neighbours coincide there is no line, so the distance to that one point is
            // used.
            const float distance =
                length < 1e-9f ? glm::length(p - prev) : std::fabs(Cross(prev, next, p)) / length;
            if (distance < tolerance) {
                // The index stays put, because the next corner has just moved into this slot.
                hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            } else {
                ++i;
            }
        }
    }
}

std::shared_ptr<const MeatHoverShape::HullData> MeatHoverShape::BuildHullData(std::span<const Vec3> vertices,
                                                                              const Bounds& bounds) {
    const int t = ThicknessAxis(bounds);
    const int u = (t + 1) % 3, v = (t + 2) % 3;
    std::vector<Vec2> points;
    points.reserve(vertices.size());
    for (const Vec3& p : vertices) points.push_back({Axis(p, u), Axis(p, v)});
    // The hull passes below need the points ordered by x, then y.
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> hull;
    if (points.size() >= 3) {
        // The two passes push at most two entries per point, so this size is enough for both.
        hull.resize(points.size() * 2);
        size_t k = 0;
        // Lower chain, left to right: the last corner is dropped while it does not make a strict
        // left turn, which also removes duplicates and points in line.
        for (const Vec2& p : points) {
            while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
            hull[k++] = p;
        }
        // Upper chain, back from the second-to-last point. The bound in lower stops it from
        // popping corners that belong to the finished lower chain.
        for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
            while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
            hull[k++] = points[i];
        }
        // The upper chain ends on the starting point again, so the last entry is cut.
        hull.resize(k > 0 ? k - 1 : 0);
    }
    // Too few points, or points all in one line, enclose no area; the bounds stand in for them.
    if (hull.size() < 3) return BuildRectHullData(bounds, t);

    const Vec3 size = bounds.Size();
    float tolerance = SimplifyToleranceRatio * std::max(size[u], size[v]);
    SimplifyHull(hull, tolerance);
    // Starts at 1% of the longer side, 0.002 for a side of 0.2, and doubles up to eight times
    // while there are too many corners.
    for (int round = 0; round < 8 && static_cast<int>(hull.size()) > MaxHullVertices; ++round) {
        tolerance *= 2.0f;
        SimplifyHull(hull, tolerance);
    }
    auto data = std::make_shared<HullData>();
    data->hull = std::move(hull);
    data->centerT = bounds.Center()[t];
    data->halfThickness = bounds.Extents()[t];
    data->thicknessAxis = t;
    return data;
}

void MeatHoverShape::ClearCache() {
    Cache().clear();
}

// Returns an instance without data when there is neither a mesh nor a collider; it has zero
// columns and an infinite surface distance.
MeatHoverShape::Instance MeatHoverShape::Resolve(const Meat* meat, const Collider* fallbackCollider) {
    Instance instance;
    const MeshRenderer* renderer = meat ? meat->SurfaceRenderer() : nullptr;
    if (renderer && renderer->mesh) {
        const Mesh* mesh = renderer->mesh.get();
        auto& slot = Cache()[mesh];
        if (!slot) {
            const MeshData& data = mesh->Data();
            slot = data.positions.empty() ? BuildRectHullData(data.bounds)
                                          : BuildHullData(data.positions, data.bounds);
        }
        instance.data = slot;
        const Transform& t = renderer->GetTransform();
        instance.position = t.Position();
        instance.rotation = t.Rotation();
        instance.scale = t.LossyScale();
        return instance;
    }
    if (fallbackCollider) {
        // World bounds already include the collider's rotation and scale, so the box is centred on
        // the origin and only the position is set.
        const Bounds world = fallbackCollider->WorldBounds();
        Bounds box;
        box.min = -world.Extents();
        box.max = world.Extents();
        instance.data = BuildRectHullData(box);
        instance.position = world.Center();
    }
    return instance;
}

float MeatHoverShape::DistanceToConvexPolygon(Vec2 point, std::span<const Vec2> polygon, Vec2& closest) {
    closest = point;
    // With no corners the result is 0 and the point itself, so callers must rule out an empty hull
    // first.
    if (polygon.empty()) return 0.0f;
    bool inside = true;
    float bestSqr = INFINITY;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 start = polygon[(i + polygon.size() - 1) % polygon.size()], end = polygon[i];
        const Vec2 edge = end - start;
        // A point to the right of one edge is outside; this relies on the counter-clockwise order.
        // For the square from (0,0) to (2,2), the point (3,1) fails at the right edge, and the
        // closest point there is (2,1) at distance 1.
        if (Cross(start, end, point) < 0) inside = false;
        const float lengthSqr = glm::dot(edge, edge);
        const float t =
            lengthSqr <= 1e-12f ? 0.0f : std::clamp(glm::dot(point - start, edge) / lengthSqr, 0.0f, 1.0f);
        const Vec2 onEdge = start + edge * t;
        const float d = glm::dot(point - onEdge, point - onEdge);
        if (d < bestSqr) {
            bestSqr = d;
            closest = onEdge;
        }
    }
    if (polygon.size() >= 3 && inside) {
        closest = point;
        return 0.0f;
    }
    return std::sqrt(bestSqr);
}

// The two ends of the prism's upright edge at one hull corner, in world space. It needs data and
// an index below ColumnCount.
void MeatHoverShape::Instance::GetWorldColumn(int index, Vec3& top, Vec3& bottom) const {
    const int t = data->thicknessAxis, u = (t + 1) % 3, v = (t + 2) % 3;
    const Vec2 corner = data->hull[static_cast<size_t>(index)];
    Vec3 local{0.0f};
    local[u] = corner.x * scale[u];
    local[v] = corner.y * scale[v];
    // The absolute value keeps top above bottom along the thickness axis under a mirrored scale.
    const float half = std::fabs(scale[t] * data->halfThickness);
    Vec3 up = local, down = local;
    up[t] = data->centerT * scale[t] + half;
    down[t] = data->centerT * scale[t] - half;
    top = position + rotation * up;
    bottom = position + rotation * down;
}

float MeatHoverShape::Instance::SurfaceDistance(Vec3 worldPoint, Vec3& worldClosest) const {
    worldClosest = worldPoint;
    if (!data || data->hull.empty()) return INFINITY;
    const int t = data->thicknessAxis, u = (t + 1) % 3, v = (t + 2) % 3;
    // Only position and rotation are undone. The scale goes onto the hull instead, so lengths
    // measured here are world lengths even when the scale is uneven.
    const Vec3 p = Math::Inverse(rotation) * (worldPoint - position);
    const float half = std::fabs(scale[t] * data->halfThickness);
    const float ct = std::clamp(p[t], data->centerT * scale[t] - half, data->centerT * scale[t] + half);
    std::array<Vec2, 64> scaled{};
    std::vector<Vec2> big;
    std::span<Vec2> polygon;
    if (data->hull.size() <= scaled.size()) {
        polygon = std::span<Vec2>(scaled.data(), data->hull.size());
    } else {
        big.resize(data->hull.size());
        polygon = big;
    }
    for (size_t i = 0; i < data->hull.size(); ++i)
        polygon[i] = {data->hull[i].x * scale[u], data->hull[i].y * scale[v]};
    Vec2 closest2;
    const float e = DistanceToConvexPolygon({p[u], p[v]}, polygon, closest2);
    Vec3 local{0.0f};
    local[u] = closest2.x;
    local[v] = closest2.y;
    local[t] = ct;
    worldClosest = position + rotation * local;
    // The gap along the thickness and the gap in the plane are perpendicular: 0.03 and 0.04 give
    // 0.05. Inside the prism both are 0.
    return std::sqrt((p[t] - ct) * (p[t] - ct) + e * e);
}

// Distance from the ellipsoid's centre to the prism after mapping the corners into the space where
// the ellipsoid is a unit sphere, so a result up to 1 means they touch. toUnit must send the
// centre to the origin, because the triangles are measured from there.
float MeatHoverShape::Instance::UnitSurfaceDistanceImpl(Vec3 center, const std::function<Vec3(Vec3)>& toUnit,
                                                        Vec3& unitClosest) const {
    unitClosest = Vec3(0.0f);
    if (!data || data->hull.empty()) return INFINITY;
    Vec3 ignored;
    // The triangles below describe only the surface, so a centre inside the prism must be caught
    // first; its closest point is the origin.
    if (SurfaceDistance(center, ignored) <= 1e-7f) return 0.0f;
    const int n = ColumnCount();
    // Hulls keep 16 corners or so: their columns fit on the stack, and only an outline that would not
    // simplify needs room of its own.
    std::array<Vec3, 64> topsOnStack, bottomsOnStack;
    std::vector<Vec3> topsBig, bottomsBig;
    std::span<Vec3> tops(topsOnStack.data(), static_cast<size_t>(n)),
        bottoms(bottomsOnStack.data(), static_cast<size_t>(n));
    if (n > static_cast<int>(topsOnStack.size())) {
        topsBig.resize(static_cast<size_t>(n));
        bottomsBig.resize(static_cast<size_t>(n));
        tops = topsBig;
        bottoms = bottomsBig;
    }
    for (int i = 0; i < n; ++i) {
        Vec3 top, bottom;
        GetWorldColumn(i, top, bottom);
        tops[static_cast<size_t>(i)] = toUnit(top);
        bottoms[static_cast<size_t>(i)] = toUnit(bottom);
    }
    float bestSqr = INFINITY;
    for (int i = 1; i <= n; ++i) {
        // The modulo joins the last column to the first and closes the side wall, two triangles
        // per side.
        const size_t a = static_cast<size_t>(i - 1), b = static_cast<size_t>(i % n);
        ClosestOnTriangle(tops[a], bottoms[a], tops[b], bestSqr, unitClosest);
        ClosestOnTriangle(bottoms[a], bottoms[b], tops[b], bestSqr, unitClosest);
        // Both caps are fans from corner 0. Four corners give the triangles 0-1-2 and 0-2-3.
        if (i >= 2 && i <= n - 1) {
            ClosestOnTriangle(tops[0], tops[a], tops[b], bestSqr, unitClosest);
            ClosestOnTriangle(bottoms[0], bottoms[a], bottoms[b], bestSqr, unitClosest);
        }
    }
    return std::sqrt(bestSqr);
}

}  // namespace qz::vr
