/*
 * Builds triangle lists by hand and passes each to Finish for its name, submesh, normals and
 * bounds. Round shapes take their rims from OnCircle, and pieces seen from both sides go through
 * AddBackSide before Finish, since normals have to be computed after the last vertex is added.
 * Triangles that run counterclockwise seen from +z face +z.
 */
#include "vr/minigames/pachinko/PachinkoMeshes.h"

#include <cmath>
#include <numbers>

namespace qz::vr {

using namespace engine;

namespace {

MeshData Finish(MeshData mesh, const char* name) {
    mesh.name = name;
    // One submesh spans the whole index list, so the indices must be complete by now.
    mesh.subMeshes = {{0, static_cast<uint32_t>(mesh.indices.size())}};
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return mesh;
}

Vec2 OnCircle(int i, int segments) {
    // Callers run i from 0 to segments inclusive, so the last point falls on the first again. With
    // 4 segments, i = 1 is a quarter turn, about (0, 1).
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    return {std::cos(a), std::sin(a)};
}

// Appends a copy of the mesh's vertices wound the other way, so the far side has vertices of its own.
void AddBackSide(MeshData& mesh) {
    const auto count = static_cast<uint32_t>(mesh.positions.size());
    // Taken before the loop adds to the list, or the loop would go on to reverse its own output.
    // Swapping the last two indices turns a triangle over: with count 4, (0, 2, 1) gains the
    // partner (4, 5, 6).
    const size_t triangles = mesh.indices.size();
    mesh.positions.insert(mesh.positions.end(), mesh.positions.begin(), mesh.positions.end());
    for (size_t i = 0; i + 2 < triangles; i += 3)
        mesh.indices.insert(mesh.indices.end(), {mesh.indices[i] + count, mesh.indices[i + 2] + count,
                                                 mesh.indices[i + 1] + count});
}

}  // namespace

MeshData PachinkoMeshes::Disc(float radius, int segments) {
    MeshData mesh;
    mesh.positions.emplace_back(0.0f);
    for (int i = 0; i <= segments; ++i) mesh.positions.emplace_back(OnCircle(i, segments) * radius, 0.0f);
    // Vertex 0 is the centre and 1 to segments + 1 the rim, so i + 1 stays in range on the last
    // slice: 4 segments make 6 vertices and 4 triangles.
    for (int i = 1; i <= segments; ++i)
        mesh.indices.insert(mesh.indices.end(), {0u, static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1)});
    return Finish(std::move(mesh), "Disc");
}

MeshData PachinkoMeshes::Ring(float inner, float outer, int segments) {
    MeshData mesh;
    for (int i = 0; i <= segments; ++i) {
        const Vec2 d = OnCircle(i, segments);
        mesh.positions.emplace_back(d * inner, 0.0f);
        mesh.positions.emplace_back(d * outer, 0.0f);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        // Even vertices are inner and odd ones outer, so a and b form this spoke, c and d the
        // next.
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
    }
    return Finish(std::move(mesh), "Ring");
}

MeshData PachinkoMeshes::Quad(float width, float height) {
    MeshData mesh;
    const float w = width / 2, h = height / 2;
    mesh.positions = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    // These two face -z; AddBackSide supplies the +z side on vertices 4 to 7.
    mesh.indices = {0, 2, 1, 0, 3, 2};
    AddBackSide(mesh);
    return Finish(std::move(mesh), "Quad");
}

MeshData PachinkoMeshes::Cylinder(float radius, float height, int segments) {
    MeshData mesh;
    for (int i = 0; i <= segments; ++i) {
        const Vec2 d = OnCircle(i, segments) * radius;
        mesh.positions.emplace_back(d, 0.0f);
        mesh.positions.emplace_back(d, height);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        // Wound the opposite way to the quads in Ring, so that the wall faces outwards.
        mesh.indices.insert(mesh.indices.end(), {a, c, d, a, d, b});
    }
    // The cap has a rim of its own, so the wall's normals do not bend its edge.
    const auto centre = static_cast<uint32_t>(mesh.positions.size());
    mesh.positions.emplace_back(0.0f, 0.0f, height);
    for (int i = 0; i <= segments; ++i) mesh.positions.emplace_back(OnCircle(i, segments) * radius, height);
    for (uint32_t i = 1; i <= static_cast<uint32_t>(segments); ++i)
        mesh.indices.insert(mesh.indices.end(), {centre, centre + i, centre + i + 1});
    return Finish(std::move(mesh), "Cylinder");
}

MeshData PachinkoMeshes::Box(float length, float thickness, float depth) {
    MeshData mesh;
    const float x = length / 2, y = thickness / 2, z = depth / 2;
    mesh.positions = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                      {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
    mesh.indices = {4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3, 3, 2, 6, 3, 6, 7,
                    0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 0, 3, 7, 0, 7, 4};
    // The 8 corners become 16 and the 12 triangles 24, so each face has both windings.
    AddBackSide(mesh);
    return Finish(std::move(mesh), "Box");
}

}  // namespace qz::vr
