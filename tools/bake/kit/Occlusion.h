// Baked ambient occlusion: from every vertex, rays over the hemisphere around its normal test how much
// of the sky the mesh itself and its neighbours hide. The result goes into the alpha of the vertex
// colour (1 open, 0 shut), which the shader multiplies into ambient and indirect light.
#pragma once

#include <vector>

#include "tools/bake/kit/Shapes.h"

namespace qz::bake {

// Triangles to cast rays against, in one bounding-volume tree.
class Occluders {
public:
    void Add(const MeshData& mesh, const Mat4& transform = Mat4(1.0f));
    // Distance to the nearest triangle along the ray within `maxDistance`, or a negative number.
    float Cast(Vec3 origin, Vec3 direction, float maxDistance) const;
    size_t TriangleCount() const { return triangles.size(); }

private:
    struct Tri {
        Vec3 a, e1, e2;
    };
    struct Node {
        Vec3 min, max;
        uint32_t first = 0, count = 0, left = 0;  // a leaf when count > 0
    };
    void Build() const;
    uint32_t BuildNode(uint32_t first, uint32_t count) const;

    std::vector<Tri> triangles;
    mutable std::vector<Tri> ordered;
    mutable std::vector<Node> nodes;
    mutable bool dirty = true;
};

struct OcclusionOptions {
    int rays = 96;
    float distance = 0.05f;  // metres; how far an occluder still darkens
    float strength = 1.0f;   // 1: a fully hidden vertex turns black
    float floor = 0.0f;      // the darkest value written
};

// Casts from each vertex of `mesh` against `scene` (which should hold the mesh itself where it
// shadows itself) and writes the openness into the colours' alpha.
void BakeOcclusion(MeshData& mesh, const Occluders& scene, const OcclusionOptions& options = {});
// The same with the mesh as its only occluder.
void BakeSelfOcclusion(MeshData& mesh, const OcclusionOptions& options = {});

}  // namespace qz::bake
