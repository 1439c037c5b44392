/*
 * Builds meshes by laying down rows of vertices in a MeshBuilder and joining neighbouring rows
 * with quads. Faces are ordered so that the cross product of their first two edges points outward,
 * and the later operations keep to that order. Shapes come out of Finish with their bounds
 * computed; the operations then edit a mesh in place, and those that move or renumber vertices
 * recompute the bounds. Outlines are 2D points whose second component becomes z, and they are
 * brought to clockwise order before any inset or cap is made.
 */
#include "tools/bake/kit/Shapes.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qz::bake {

using engine::Math::Normalized;

// All four channels grow together, so the returned index is valid in each of them. Faces refer to
// vertices by this index, so a vertex has to be added before its faces.
uint32_t MeshBuilder::Vertex(Vec3 position, Vec3 normal, Vec2 uv, Vec4 colour) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
    mesh.colors.push_back(colour);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 &pa = mesh.positions[a], &pb = mesh.positions[b], &pc = mesh.positions[c];
    // The cross product's length is twice the triangle's area. Only the face is dropped; its
    // vertices stay, so row and column arithmetic in the callers still holds.
    if (glm::length(glm::cross(pb - pa, pc - pa)) <= 1e-14f) return;  // a pole or a crease band
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

void MeshBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Split along the a-c diagonal. When two neighbouring corners coincide, as at a lathe's pole,
    // one half has no area and is dropped, which leaves a single triangle.
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void MeshBuilder::NextSubMesh() {
    uint32_t end = static_cast<uint32_t>(mesh.indices.size());
    // Stored as start and count: with 24 indices already closed and 36 in total, this records {24,
    // 12}.
    mesh.subMeshes.push_back({subMeshStart, end - subMeshStart});
    subMeshStart = end;
}

MeshData MeshBuilder::Finish() {
    // Closes faces added since the last NextSubMesh. A builder without any faces still gets one
    // empty sub-mesh, and a builder whose last sub-mesh is already closed gets no extra one.
    if (mesh.indices.size() > subMeshStart || mesh.subMeshes.empty()) NextSubMesh();
    mesh.RecalculateBounds();
    MeshData out = std::move(mesh);
    // A moved-from mesh has no guaranteed content, so it is reset explicitly; the builder can then
    // start another shape from index 0.
    mesh = {};
    subMeshStart = 0;
    return out;
}

// Needs at least one profile point and one segment. Row i holds profile point i at every angle,
// and quads join each row to the next.
MeshData Lathe(std::span<const Vec2> profile, int segments) {
    const size_t n = profile.size();
    std::vector<Vec2> normals(n, Vec2(0));
    std::vector<float> along(n, 0);
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 d = profile[i + 1] - profile[i];
        float length = glm::length(d);
        along[i + 1] = along[i] + length;
        if (length < 1e-9f) continue;  // a crease: each side keeps its own segment's normal
        // A quarter turn to the right of travel: a wall going straight up, d = (0, 1), gets (1,
        // 0), away from the axis, and a bottom going outward, d = (1, 0), gets (0, -1). Each point
        // sums the unit normals of its two segments, so both count equally whatever their length.
        Vec2 normal = Vec2(d.y, -d.x) / length;
        normals[i] += normal;
        normals[i + 1] += normal;
    }
    MeshBuilder b;
    const float total = std::max(along.back(), 1e-9f);
    for (size_t i = 0; i < n; ++i) {
        // A point whose segment normals cancel, or that touches no segment of any length, falls
        // back to straight up.
        Vec2 nn = glm::length(normals[i]) > 1e-9f ? glm::normalize(normals[i]) : Vec2(0, 1);
        // The last column repeats the first one's position with u = 1 instead of 0; sharing the
        // vertices would squeeze the whole texture backwards into the last segment.
        for (int j = 0; j <= segments; ++j) {
            float angle = 2.0f * engine::Math::Pi * j / segments;
            float s = std::sin(angle), c = std::cos(angle);
            b.Vertex(Vec3(profile[i].x * s, profile[i].y, profile[i].x * c), Vec3(nn.x * s, nn.y, nn.x * c),
                     Vec2(static_cast<float>(j) / segments, along[i] / total));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t i = 0; i + 1 < n; ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j)
            b.Quad(i * row + j, i * row + j + 1, (i + 1) * row + j + 1, (i + 1) * row + j);
    return b.Finish();
}

float SignedArea(std::span<const Vec2> outline) {
    float sum = 0;
    // The index wraps so that the closing edge counts too. The unit square (0,0), (0,1), (1,1),
    // (1,0) runs clockwise: the sum is -2 and the result 2, twice its area.
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vec2 &a = outline[i], &b = outline[(i + 1) % outline.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return -sum;  // x right and z up seen from above: the usual formula counts anticlockwise as positive
}

namespace {

float Cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Points on an edge count as inside, so an outline point touching the border of a candidate ear
// also blocks it.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Clockwise triangle: inside lies to the right of every edge.
    return Cross2(b - a, p - a) <= 0 && Cross2(c - b, p - b) <= 0 && Cross2(a - c, p - c) <= 0;
}

// Moves every point of a clockwise outline inward by `distance`, along the mean of its edges' normals.
std::vector<Vec2> Inset(std::span<const Vec2> outline, float distance) {
    const size_t n = outline.size();
    std::vector<Vec2> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0.
        Vec2 prev = outline[(i + n - 1) % n], here = outline[i], next = outline[(i + 1) % n];
        auto inward = [](Vec2 from, Vec2 to) {
            Vec2 d = to - from;
            float l = glm::length(d);
            return l > 1e-12f ? Vec2(d.y, -d.x) / l : Vec2(0);  // right of travel: inside
        };
        Vec2 n0 = inward(prev, here), n1 = inward(here, next);
        Vec2 mean = n0 + n1;
        float l = glm::length(mean);
        // The two edges double back on each other, so no inward direction exists and the point
        // stays put.
        if (l < 1e-9f) {
            out[i] = here;
            continue;
        }
        mean /= l;
        // Dividing by the cosine moves both adjoining edges by the full distance: at a square
        // corner it is 0.707, so the corner travels 1.414 times as far. The floor of 0.35 limits
        // the travel at sharp spikes to about 2.86 times the distance.
        float cosine = std::max(0.35f, glm::dot(mean, n0));
        out[i] = here + mean * (distance / cosine);
    }
    return out;
}

}  // namespace

std::vector<uint32_t> Triangulate(std::span<const Vec2> outline) {
    // The ring holds indices, not points, so reversing or shortening it leaves the result
    // referring to the caller's outline in its own order.
    std::vector<uint32_t> ring(outline.size());
    for (uint32_t i = 0; i < ring.size(); ++i) ring[i] = i;
    if (SignedArea(outline) < 0) std::reverse(ring.begin(), ring.end());
    std::vector<uint32_t> triangles;
    // An upper bound on the passes. Each pass either removes one corner or leaves the loop, so it
    // is not reached in normal use.
    size_t guard = ring.size() * ring.size() + 8;
    while (ring.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i],
                     ic = ring[(i + 1) % ring.size()];
            Vec2 a = outline[ia], b = outline[ib], c = outline[ic];
            // In a clockwise ring a convex corner turns right and gives a negative cross product;
            // straight and inward corners cannot be ears.
            if (Cross2(b - a, c - b) >= 0) continue;  // not convex for a clockwise ring
            bool empty = true;
            for (uint32_t other : ring)
                if (other != ia && other != ib && other != ic && InTriangle(outline[other], a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            triangles.insert(triangles.end(), {ia, ib, ic});
            // The clipped corner leaves the ring and the search restarts, since its neighbours'
            // angles have changed. Five points give two clips and one closing triangle, three in
            // all.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate: fall back to a fan for what is left
    }
    // Also the normal ending: three remaining corners make exactly one triangle, and fewer than
    // three make none.
    for (size_t i = 1; i + 1 < ring.size(); ++i)
        triangles.insert(triangles.end(), {ring[0], ring[i], ring[i + 1]});
    return triangles;
}

MeshData Extrude(std::span<const Vec2> outlineIn, const ExtrudeOptions& o) {
    std::vector<Vec2> outline(outlineIn.begin(), outlineIn.end());
    // Inset takes the right of travel as inside, and the walls take the left as outside, so the
    // direction has to be settled before either is used.
    if (SignedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
    const size_t n = outline.size();
    Vec2 lo(1e9f), hi(-1e9f);
    for (Vec2 p : outline) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // The lower limit keeps the division in the cap's texture coordinates finite for an outline
    // without extent along an axis.
    Vec2 span = glm::max(hi - lo, Vec2(1e-6f));

    // One horizontal loop of wall vertices: how far it is drawn in from the outline and at what
    // height. The normal's first part scales the corner's outward direction, the second is its
    // upward component.
    struct Ring {
        float inset, y;
        Vec2 normal;  // (outward, up)
    };
    std::vector<Ring> rings;
    if (o.bevel <= 0) {
        rings = {{0, o.bottom, {1, 0}}, {0, o.top, {1, 0}}};
    } else {
        // The lower quarter circle, from -90 to 0 degrees: the first ring is inset by the full
        // bevel at the bottom and faces down, the last lies on the outline one bevel higher and
        // faces out. A bevel needs at least one step, because the angle divides by the step count.
        for (int k = 0; k <= o.bevelSteps; ++k) {
            float a = engine::Math::Pi * 0.5f * (static_cast<float>(k) / o.bevelSteps - 1.0f);
            rings.push_back({o.bevel * (1 - std::cos(a)),
                             o.bottom + o.bevel * (1 + std::sin(a)),
                             {std::cos(a), std::sin(a)}});
        }
        // The upper quarter circle, from 0 to 90 degrees. The gap between the last ring below and
        // the first one here is the straight wall; when the two bevels use up the whole height it
        // has no area and Triangle drops it.
        for (int k = 0; k <= o.bevelSteps; ++k) {
            float a = engine::Math::Pi * 0.5f * static_cast<float>(k) / o.bevelSteps;
            rings.push_back({o.bevel * (1 - std::cos(a)),
                             o.top - o.bevel + o.bevel * std::sin(a),
                             {std::cos(a), std::sin(a)}});
        }
    }
    // Perimeter for the walls' u.
    std::vector<float> perimeter(n + 1, 0);
    // One entry more than there are points: the last is the full length round, used as u where the
    // wall closes on itself.
    for (size_t i = 0; i < n; ++i)
        perimeter[i + 1] = perimeter[i] + glm::length(outline[(i + 1) % n] - outline[i]);

    MeshBuilder b;
    std::vector<Vec2> outward(n);
    for (size_t i = 0; i < n; ++i) {
        // The outward direction at a corner is the mean of its two edges' left-hand normals. Ring
        // points share it, so the walls shade smoothly round corners, even square ones.
        Vec2 d0 = outline[i] - outline[(i + n - 1) % n], d1 = outline[(i + 1) % n] - outline[i];
        Vec2 e0 = glm::length(d0) > 0 ? Vec2(-d0.y, d0.x) / glm::length(d0) : Vec2(0);
        Vec2 e1 = glm::length(d1) > 0 ? Vec2(-d1.y, d1.x) / glm::length(d1) : Vec2(0);
        Vec2 sum = e0 + e1;
        outward[i] = glm::length(sum) > 1e-9f ? glm::normalize(sum) : e0;
    }
    const uint32_t row = static_cast<uint32_t>(n + 1);
    const uint32_t first = 0;
    for (const Ring& r : rings) {
        // Every ring is inset from the original outline, not from the ring before, so errors do
        // not build up from step to step.
        std::vector<Vec2> ring = r.inset > 0 ? Inset(outline, r.inset) : outline;
        // The first point is repeated at i = n to close the wall with its own u, which is why a
        // row has n + 1 vertices.
        for (size_t i = 0; i <= n; ++i) {
            size_t k = i % n;
            Vec3 normal = Normalized(Vec3(outward[k].x * r.normal.x, r.normal.y, outward[k].y * r.normal.x));
            // Wall coordinates are in units of length, along the outline and up from the bottom,
            // while the caps map their bounding rectangle to 0..1.
            b.Vertex(Vec3(ring[k].x, r.y, ring[k].y), normal, Vec2(perimeter[i], r.y - o.bottom));
        }
    }
    for (uint32_t k = 0; k + 1 < rings.size(); ++k)
        for (uint32_t i = 0; i < n; ++i)
            b.Quad(first + k * row + i, first + k * row + i + 1, first + (k + 1) * row + i + 1,
                   first + (k + 1) * row + i);

    // The same inset as the outermost bevel rings, so the cap's edge meets the wall. The cap still
    // gets vertices of its own, because its normals point straight up or down.
    std::vector<Vec2> cap = o.bevel > 0 ? Inset(outline, o.bevel) : outline;
    std::vector<uint32_t> tris = Triangulate(cap);
    for (int side = 0; side < 2; ++side) {
        if (side == 0 && !o.capBottom) continue;
        float y = side == 0 ? o.bottom : o.top;
        uint32_t base = static_cast<uint32_t>(b.VertexCount());
        for (Vec2 p : cap) b.Vertex(Vec3(p.x, y, p.y), Vec3(0, side == 0 ? -1 : 1, 0), (p - lo) / span);
        for (size_t t = 0; t < tris.size(); t += 3) {
            // The triangles are clockwise seen from above, which suits the top; the bottom is seen
            // from below and needs two corners swapped.
            if (side == 1)
                b.Triangle(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
            else
                b.Triangle(base + tris[t], base + tris[t + 2], base + tris[t + 1]);
        }
    }
    return b.Finish();
}

MeshData RoundedBox(Vec3 size, float radius, int steps) {
    Vec3 h = size * 0.5f;
    // A radius beyond half the shortest side would turn the inner box inside out.
    radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    // With no radius every rounding step would fall on the same coordinate, so each axis keeps
    // just its two ends.
    if (radius <= 0) steps = 0;
    // Grid positions along one axis. The tangent spacing gives equal angles on the rounding: three
    // steps lie 15, 30 and 45 degrees round, and the adjoining face covers the other 45. A half
    // size of 0.5 with radius 0.1 and one step gives -0.5, -0.4, 0.4, 0.5.
    auto coordinates = [&](float half) {
        std::vector<float> c;
        float core = half - radius;
        for (int k = steps; k >= 1; --k)
            c.push_back(-(core + radius * std::tan(engine::Math::Pi * 0.25f * k / steps)));
        c.push_back(-core);
        // When the radius takes up the whole half size both ends of the flat part meet at 0, and a
        // second entry would make a column of no width.
        if (core > 1e-7f) c.push_back(core);
        for (int k = 1; k <= steps; ++k)
            c.push_back(core + radius * std::tan(engine::Math::Pi * 0.25f * k / steps));
        return c;
    };
    std::vector<float> axes[3] = {coordinates(h.x), coordinates(h.y), coordinates(h.z)};
    Vec3 core = h - Vec3(radius);
    MeshBuilder b;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const auto &us = axes[ua], &vs = axes[va];
            uint32_t base = static_cast<uint32_t>(b.VertexCount());
            for (float v : vs)
                for (float u : us) {
                    Vec3 p(0);
                    p[axis] = sign * h[axis];
                    p[ua] = u;
                    p[va] = v;
                    // The nearest point of the inner box, which is the full box shrunk by the
                    // radius. Going out from it by the radius gives flat faces, cylindrical edges
                    // and spherical corners by the same rule, and the direction is also the
                    // normal.
                    Vec3 q = glm::clamp(p, -core, core);
                    Vec3 dir = Normalized(p - q);
                    // Without a radius p and q are the same point and give no direction, so the
                    // face's axis serves as the normal.
                    if (radius <= 0) {
                        dir = Vec3(0);
                        dir[axis] = static_cast<float>(sign);
                    }
                    Vec3 pos = radius > 0 ? q + dir * radius : p;
                    // Texture coordinates are in units of length from the face's lowest corner, so
                    // texture density does not depend on the box's size.
                    Vec2 uv(pos[ua] + h[ua], pos[va] + h[va]);
                    b.Vertex(pos, dir, uv);
                }
            uint32_t w = static_cast<uint32_t>(us.size());
            for (uint32_t j = 0; j + 1 < vs.size(); ++j)
                for (uint32_t i = 0; i + 1 < w; ++i) {
                    uint32_t a = base + j * w + i, bb = a + 1, c = a + w + 1, d = a + w;
                    // The u, v, axis frame is right-handed in index order; pick the winding that faces out.
                    MeshData& m = b.Mesh();
                    Vec3 n = glm::cross(m.positions[bb] - m.positions[a], m.positions[c] - m.positions[a]);
                    // Only the component along the face's axis is compared; its sign has to match
                    // the side of the box that the face lies on.
                    if (n[axis] * sign >= 0)
                        b.Quad(a, bb, c, d);
                    else
                        b.Quad(a, d, c, bb);
                }
        }
    MeshData mesh = b.Finish();
    // The six faces were built apart. Weld joins border vertices only where normals and texture
    // coordinates agree, so sharp edges and texture seams keep their doubles.
    Weld(mesh);
    return mesh;
}

// Both cell counts have to be at least 1, since the coordinates divide by them.
MeshData Plane(Vec2 size, int cellsX, int cellsZ) {
    MeshBuilder b;
    for (int j = 0; j <= cellsZ; ++j)
        for (int i = 0; i <= cellsX; ++i) {
            Vec2 uv(static_cast<float>(i) / cellsX, static_cast<float>(j) / cellsZ);
            b.Vertex(Vec3((uv.x - 0.5f) * size.x, 0, (uv.y - 0.5f) * size.y), Vec3(0, 1, 0), uv);
        }
    uint32_t w = static_cast<uint32_t>(cellsX + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(cellsZ); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(cellsX); ++i) {
            uint32_t d = j * w + i;  // lower left seen from above
            // Starts at the upper left and goes clockwise seen from above. With two cells across,
            // a row has 3 vertices and the first cell is 3, 4, 1, 0.
            b.Quad(d + w, d + w + 1, d + 1, d);
        }
    return b.Finish();
}

MeshData Rod(float y0, float y1, float r0, float r1, int segments) {
    // Both rims are given twice, so the ends keep flat normals and the side its own; the points at
    // radius 0 close the ends.
    Vec2 profile[] = {{0, y0}, {r0, y0}, {r0, y0}, {r1, y1}, {r1, y1}, {0, y1}};
    return Lathe(profile, segments);
}

void Transform(MeshData& mesh, const Mat4& matrix) {
    // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
    // turns the direction (1, 1, 0) into (0.5, 1, 0) before normalising. The matrix has to be
    // invertible.
    engine::Mat3 normalMatrix = glm::transpose(glm::inverse(engine::Mat3(matrix)));
    for (Vec3& p : mesh.positions) p = Vec3(matrix * Vec4(p, 1));
    for (Vec3& n : mesh.normals) n = Normalized(normalMatrix * n);
    // A mirroring matrix turns every triangle's front inward; swapping two corners turns it back
    // out.
    if (glm::determinant(engine::Mat3(matrix)) < 0)
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    mesh.RecalculateBounds();
}

// The normals are passed on but not updated, so call SmoothNormals or FlatNormals afterwards if
// the shape's slopes change. Vertices doubled at a seam stay together only if the offset is the
// same for both, which one that follows the normal does not ensure at a crease.
void Displace(MeshData& mesh, const std::function<Vec3(Vec3, Vec3)>& offset) {
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        mesh.positions[i] +=
            offset(mesh.positions[i], mesh.normals.empty() ? Vec3(0, 1, 0) : mesh.normals[i]);
    mesh.RecalculateBounds();
}

// Keeps the first vertex of each group and maps the others to it. Candidates are compared with
// kept vertices only, so merging does not creep along a chain of close points. The tolerance has
// to be above zero, as the cell size derives from it.
void Weld(MeshData& mesh, float epsilon) {
    const size_t n = mesh.positions.size();
    auto key = [&](Vec3 p) {
        auto q = [&](float v) { return static_cast<int64_t>(std::floor(v / (epsilon * 4))); };
        // Different cells may share a key; that costs only extra comparisons, because `same`
        // checks the actual values.
        return static_cast<uint64_t>(q(p.x) * 73856093 ^ q(p.y) * 19349663 ^ q(p.z) * 83492791);
    };
    std::unordered_multimap<uint64_t, uint32_t> cells;
    std::vector<uint32_t> remap(n);
    std::vector<uint32_t> kept;
    auto same = [&](uint32_t a, uint32_t b) {
        if (glm::length(mesh.positions[a] - mesh.positions[b]) > epsilon) return false;
        // A dot product of 0.999 allows unit normals to differ by about 2.5 degrees.
        if (!mesh.normals.empty() && glm::dot(mesh.normals[a], mesh.normals[b]) < 0.999f) return false;
        if (!mesh.uvs.empty() && glm::length(mesh.uvs[a] - mesh.uvs[b]) > 1e-4f) return false;
        if (!mesh.colors.empty() && glm::length(mesh.colors[a] - mesh.colors[b]) > 1e-4f) return false;
        return true;
    };
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t k = key(mesh.positions[i]);
        bool found = false;
        // A point near a cell border may sit in the neighbouring cell: look at the 27 around it.
        for (int dz = -1; dz <= 1 && !found; ++dz)
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    Vec3 shifted = mesh.positions[i] + Vec3(dx, dy, dz) * (epsilon * 4);
                    auto range = cells.equal_range(key(shifted));
                    for (auto it = range.first; it != range.second; ++it)
                        if (same(it->second, i)) {
                            // The map stores old indices, so the match is translated to its new
                            // one. If vertex 2 matches vertex 0, remap is {0, 1, 0} and kept is
                            // {0, 1}.
                            remap[i] = remap[it->second];
                            found = true;
                            break;
                        }
                }
        if (found) continue;
        remap[i] = static_cast<uint32_t>(kept.size());
        kept.push_back(i);
        cells.emplace(k, i);
    }
    auto gather = [&](auto& channel) {
        // A channel the mesh does not have stays empty instead of being indexed.
        if (channel.empty()) return;
        std::remove_reference_t<decltype(channel)> out;
        out.reserve(kept.size());
        for (uint32_t i : kept) out.push_back(channel[i]);
        channel = std::move(out);
    };
    gather(mesh.positions);
    gather(mesh.normals);
    gather(mesh.uvs);
    gather(mesh.colors);
    gather(mesh.skin);
    // The number and order of indices do not change, so the sub-mesh ranges stay valid. Triangles
    // whose corners have merged are kept.
    for (uint32_t& index : mesh.indices) index = remap[index];
    mesh.RecalculateBounds();
}

void FlatNormals(MeshData& mesh) {
    MeshData out;
    out.name = mesh.name;
    // The ranges can be copied as they are, because triangles are written out in the same order
    // with three indices each.
    out.subMeshes = mesh.subMeshes;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        Vec3 n = Normalized(glm::cross(mesh.positions[i[1]] - mesh.positions[i[0]],
                                       mesh.positions[i[2]] - mesh.positions[i[0]]));
        for (uint32_t k : i) {
            out.indices.push_back(static_cast<uint32_t>(out.positions.size()));
            out.positions.push_back(mesh.positions[k]);
            out.normals.push_back(n);
            if (!mesh.uvs.empty()) out.uvs.push_back(mesh.uvs[k]);
            if (!mesh.colors.empty()) out.colors.push_back(mesh.colors[k]);
        }
    }
    out.RecalculateBounds();
    mesh = std::move(out);
}

void SmoothNormals(MeshData& mesh) {
    mesh.RecalculateNormals();
}

void ProjectUv(MeshData& mesh, Vec3 axisU, Vec3 axisV, float scale, Vec2 offset) {
    // Fits the channel to the vertices first, so a mesh without texture coordinates gets them. The
    // axes are not normalised, so their length scales the result too: 3 units along a unit axis at
    // scale 2 gives 1.5.
    mesh.uvs.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        mesh.uvs[i] =
            Vec2(glm::dot(mesh.positions[i], axisU), glm::dot(mesh.positions[i], axisV)) / scale + offset;
}

void Tint(MeshData& mesh, Vec3 rgb) {
    // Missing colours start as opaque white; existing ones keep their alpha and lose only their
    // rgb.
    mesh.colors.resize(mesh.positions.size(), Vec4(1));
    for (Vec4& c : mesh.colors) c = Vec4(rgb, c.a);
}

MeshData Combine(std::span<const MeshData> parts, bool mergeSubMeshes) {
    MeshData out;
    // The first part is appended with the merge flag off, as there is no sub-mesh yet to merge
    // into.
    for (const MeshData& part : parts) out.Append(part, Mat4(1.0f), mergeSubMeshes && !out.subMeshes.empty());
    return out;
}

// Adds up the signed tetrahedra between the origin and each triangle; for a closed mesh the parts
// outside cancel. An open mesh gives a value that depends on where it stands. The sum is kept in
// double because large terms of opposite sign cancel.
float SignedVolume(const MeshData& mesh) {
    double sum = 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3 &a = mesh.positions[mesh.indices[t]], &b = mesh.positions[mesh.indices[t + 1]],
                   &c = mesh.positions[mesh.indices[t + 2]];
        sum += glm::dot(a, glm::cross(b, c));
    }
    return static_cast<float>(sum / 6.0);
}

MeshData Box(Vec3 centre, Vec3 size, float round, int steps) {
    MeshData box = RoundedBox(size, round, steps);
    Transform(box, Translate(centre));
    return box;
}

// Seen from +z the viewer's left is +x, so the corner at +hx, -hy is the bottom left and takes
// texture coordinate (0, 0).
MeshData Face(Vec3 centre, Vec2 size) {
    MeshBuilder b;
    const float hx = size.x / 2, hy = size.y / 2;
    const Vec3 n{0, 0, 1};
    uint32_t a = b.Vertex(centre + Vec3(hx, -hy, 0), n, {0, 0});
    uint32_t c = b.Vertex(centre + Vec3(hx, hy, 0), n, {0, 1});
    uint32_t d = b.Vertex(centre + Vec3(-hx, hy, 0), n, {1, 1});
    uint32_t e = b.Vertex(centre + Vec3(-hx, -hy, 0), n, {1, 0});
    // Clockwise as the viewer in front sees it: bottom left, top left, top right, bottom right.
    b.Quad(a, c, d, e);
    return b.Finish();
}

// Compares the corners' own normal with `outward` and swaps two corners, with their texture
// coordinates, if they disagree. All three vertices get `outward` as their normal, not the
// triangle's own, so it must not be zero.
void FacingTriangle(MeshBuilder& b, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 outward, Vec2 uv0, Vec2 uv1, Vec2 uv2) {
    const Vec3 n = glm::normalize(outward);
    if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) < 0) {
        std::swap(p1, p2);
        std::swap(uv1, uv2);
    }
    // The language leaves open which vertex is added first, but each argument receives its own
    // index, so the winding holds either way.
    b.Triangle(b.Vertex(p0, n, uv0), b.Vertex(p1, n, uv1), b.Vertex(p2, n, uv2));
}

// The corners have to go round the quad, in either direction, because it is split along a-d. Each
// half adds three vertices of its own.
void FacingQuad(MeshBuilder& b, Vec3 a, Vec3 c, Vec3 d, Vec3 e, Vec3 outward) {
    FacingTriangle(b, a, c, d, outward);
    FacingTriangle(b, a, d, e, outward);
}

// Transform multiplies the matrix by a column vector, so the rightmost factor acts first:
// Translate(t) * RotateY(90) turns about the origin and then moves.
Mat4 Translate(Vec3 t) {
    return glm::translate(Mat4(1.0f), t);
}
Mat4 RotateY(float degrees) {
    return engine::Math::TRS(Vec3(0), engine::Math::Euler(0, degrees, 0), Vec3(1));
}
Mat4 RotateX(float degrees) {
    return engine::Math::TRS(Vec3(0), engine::Math::Euler(degrees, 0, 0), Vec3(1));
}
Mat4 RotateZ(float degrees) {
    return engine::Math::TRS(Vec3(0), engine::Math::Euler(0, 0, degrees), Vec3(1));
}
Mat4 Scale(Vec3 s) {
    return glm::scale(Mat4(1.0f), s);
}

}  // namespace qz::bake
