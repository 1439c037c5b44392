/*
 * Measures how enclosed each vertex of a mesh is by casting rays into a tree of triangles. Add
 * collects transformed triangles and marks the tree stale; the next Cast rebuilds it and then
 * walks it for the nearest hit. BakeOcclusion turns those distances into an openness value per
 * vertex. Although Cast is const, the first one after an Add writes the mutable tree, so that call
 * must finish before others run in parallel.
 */
#include "tools/bake/kit/Occlusion.h"

#include <algorithm>
#include <cmath>

namespace qz::bake {

void Occluders::Add(const MeshData& mesh, const Mat4& transform) {
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        Vec3 a = Vec3(transform * Vec4(mesh.positions[mesh.indices[t]], 1));
        Vec3 b = Vec3(transform * Vec4(mesh.positions[mesh.indices[t + 1]], 1));
        Vec3 c = Vec3(transform * Vec4(mesh.positions[mesh.indices[t + 2]], 1));
        // One corner and two edges are what the intersection test in Cast needs, so the edges are
        // computed once here.
        triangles.push_back({a, b - a, c - a});
    }
    dirty = true;
}

void Occluders::Build() const {
    ordered = triangles;
    nodes.clear();
    nodes.reserve(ordered.size() * 2 + 1);
    if (!ordered.empty()) BuildNode(0, static_cast<uint32_t>(ordered.size()));
    dirty = false;
}

// Appends the node for ordered[first, first + count) and its subtree depth first, reordering that
// range in place. Nodes are addressed by index because the vector grows during the recursion.
uint32_t Occluders::BuildNode(uint32_t first, uint32_t count) const {
    uint32_t index = static_cast<uint32_t>(nodes.size());
    nodes.push_back({});
    Vec3 lo(1e30f), hi(-1e30f), clo(1e30f), chi(-1e30f);
    for (uint32_t i = first; i < first + count; ++i) {
        const Tri& t = ordered[i];
        for (Vec3 p : {t.a, t.a + t.e1, t.a + t.e2}) lo = glm::min(lo, p), hi = glm::max(hi, p);
        // The box of the centres, apart from the box of the whole triangles, picks the split axis,
        // so one long triangle does not decide it.
        Vec3 centre = t.a + (t.e1 + t.e2) / 3.0f;
        clo = glm::min(clo, centre), chi = glm::max(chi, centre);
    }
    nodes[index].min = lo;
    nodes[index].max = hi;
    if (count <= 4) {
        nodes[index].first = first;
        nodes[index].count = count;
        return index;
    }
    Vec3 extent = chi - clo;
    int axis = extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
    auto begin = ordered.begin() + first, middle = begin + count / 2, end = begin + count;
    std::nth_element(begin, middle, end, [axis](const Tri& a, const Tri& b) {
        // Both sides are three times the centre's coordinate, which orders the same without
        // dividing.
        return (a.a[axis] * 3 + a.e1[axis] + a.e2[axis]) < (b.a[axis] * 3 + b.e1[axis] + b.e2[axis]);
    });
    // Splitting by count shrinks both halves even when all centres coincide, so the recursion
    // ends; 5 triangles become 2 and 3.
    BuildNode(first, count / 2);
    uint32_t right = BuildNode(first + count / 2, count - count / 2);
    // The left subtree was built straight after this node was appended, so its root is the next
    // index.
    nodes[index].left = index + 1;
    nodes[index].first = right;  // an inner node keeps its right child here
    return index;
}

namespace {

// Intersects the ray's spans between the three pairs of box planes. Starting at 0 makes an origin
// inside the box count as a hit.
bool HitsBox(Vec3 lo, Vec3 hi, Vec3 origin, Vec3 inverse, float maxDistance) {
    Vec3 t0 = (lo - origin) * inverse, t1 = (hi - origin) * inverse;
    Vec3 tmin = glm::min(t0, t1), tmax = glm::max(t0, t1);
    float enter = std::max({tmin.x, tmin.y, tmin.z, 0.0f});
    float leave = std::min({tmax.x, tmax.y, tmax.z, maxDistance});
    return enter <= leave;
}

}  // namespace

float Occluders::Cast(Vec3 origin, Vec3 direction, float maxDistance) const {
    if (dirty) Build();
    if (nodes.empty()) return -1;
    // Replacing near-zero components keeps the inverse finite, so a ray parallel to a box plane
    // cannot produce 0 times infinity.
    Vec3 inverse(1.0f / (std::abs(direction.x) > 1e-12f ? direction.x : 1e-12f),
                 1.0f / (std::abs(direction.y) > 1e-12f ? direction.y : 1e-12f),
                 1.0f / (std::abs(direction.z) > 1e-12f ? direction.z : 1e-12f));
    float best = maxDistance;
    bool hit = false;
    // An inner node takes one entry and adds two, a net gain of one per level. Halving a 32-bit
    // count down to 4 takes about 30 levels, so 64 entries suffice.
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes[stack[--top]];
        // Passing the best hit so far as the limit skips boxes that lie behind it.
        if (!HitsBox(node.min, node.max, origin, inverse, best)) continue;
        if (node.count == 0) {
            stack[top++] = node.first;
            stack[top++] = node.left;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            // Moeller and Trumbore, both faces.
            const Tri& t = ordered[i];
            Vec3 p = glm::cross(direction, t.e2);
            float det = glm::dot(t.e1, p);
            // A determinant near zero means the ray runs parallel to the triangle, or the triangle
            // has no area.
            if (std::abs(det) < 1e-14f) continue;
            float inv = 1.0f / det;
            Vec3 s = origin - t.a;
            float u = glm::dot(s, p) * inv;
            if (u < 0 || u > 1) continue;
            Vec3 q = glm::cross(s, t.e1);
            float v = glm::dot(direction, q) * inv;
            if (v < 0 || u + v > 1) continue;
            float d = glm::dot(t.e2, q) * inv;
            if (d > 1e-6f && d < best) {
                best = d;
                hit = true;
            }
        }
    }
    return hit ? best : -1;
}

// Rays start at the mesh's untransformed positions, so the scene must have been added in this
// mesh's own space. Existing rgb is kept and only alpha is overwritten.
void BakeOcclusion(MeshData& mesh, const Occluders& scene, const OcclusionOptions& o) {
    mesh.colors.resize(mesh.positions.size(), Vec4(1));
    if (mesh.normals.size() != mesh.positions.size()) mesh.RecalculateNormals();
    // Lifts the ray's start off the surface so it does not hit the triangles around its own
    // vertex; a reach of 0.05 gives 0.00021.
    const float bias = o.distance * 0.004f + 1e-5f;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        Vec3 n = mesh.normals[i];
        // A helper nearly parallel to the normal would make the cross product vanish, so steep
        // normals use x.
        Vec3 helper = std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
        Vec3 t = glm::normalize(glm::cross(helper, n)), b = glm::cross(n, t);
        // The same spiral of directions for every vertex, turned by a hash so that bands do not line up.
        float turn = Hash01(static_cast<int>(i), 7, 0x51ed27u) * 2 * engine::Math::Pi;
        float hidden = 0;
        for (int r = 0; r < o.rays; ++r) {
            float u = (r + 0.5f) / o.rays;
            float phi = r * 2.39996323f + turn;
            // Directions already crowd toward the normal as the cosine does, so each ray counts
            // equally in the average below.
            float sinTheta = std::sqrt(u), cosTheta = std::sqrt(1 - u);  // cosine-weighted
            Vec3 dir = t * (std::cos(phi) * sinTheta) + b * (std::sin(phi) * sinTheta) + n * cosTheta;
            float d = scene.Cast(mesh.positions[i] + n * bias, dir, o.distance);
            // With a reach of 0.05, a hit up to 0.03 counts fully and one at 0.04 counts half, so
            // occluders do not pop in at the limit.
            if (d >= 0) hidden += 1.0f - Smoothstep(0.6f, 1.0f, d / o.distance);  // fades out at the reach
        }
        float open = 1.0f - o.strength * hidden / o.rays;
        mesh.colors[i].a = std::max(o.floor, open);
    }
}

void BakeSelfOcclusion(MeshData& mesh, const OcclusionOptions& options) {
    Occluders self;
    self.Add(mesh);
    BakeOcclusion(mesh, self, options);
}

}  // namespace qz::bake
