// Shapes made from numbers: lathes, extruded outlines, rounded boxes and displaced planes, and the
// operations that finish them (welding, normals, texture projection, colour). Every shape comes with
// normals and texture coordinates in one sub-mesh; fronts wind clockwise seen from outside.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/render/MeshData.h"
#include "tools/bake/kit/Noise.h"

namespace qz::bake {

using engine::Mat4;
using engine::MeshData;

// Collects vertices and faces. Quads are given clockwise as seen from their front.
class MeshBuilder {
public:
    uint32_t Vertex(Vec3 position, Vec3 normal, Vec2 uv, Vec4 colour = Vec4(1.0f));
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Closes the current sub-mesh; the faces added next go into a new one.
    void NextSubMesh();
    size_t VertexCount() const { return mesh.positions.size(); }
    MeshData& Mesh() { return mesh; }
    MeshData Finish();

private:
    MeshData mesh;
    uint32_t subMeshStart = 0;
};

// A profile turned about the y axis. Points are (radius, height) from the bottom up; a point given twice
// makes a sharp crease, and a radius of 0 closes the end. u runs round, v along the profile.
MeshData Lathe(std::span<const Vec2> profile, int segments);

// A closed outline in the xz plane (any direction of travel, no self-crossing) raised between two
// heights, its edges rounded by `bevel` in `bevelSteps` steps. Caps are projected from above into
// `uvRect` (min x, min z, max x, max z of the area mapped to 0..1).
struct ExtrudeOptions {
    float bottom = 0, top = 0.01f;
    float bevel = 0;
    int bevelSteps = 2;
    bool capBottom = true;
};
MeshData Extrude(std::span<const Vec2> outline, const ExtrudeOptions& options);

MeshData RoundedBox(Vec3 size, float radius, int steps = 3);
// A box of `size` centred at `centre`, its edges rounded by `round` in `steps` steps.
MeshData Box(Vec3 centre, Vec3 size, float round = 0.0f, int steps = 1);
// A flat face toward +z of `size`, centred at `centre`; u runs to the viewer's right (-x), v up.
MeshData Face(Vec3 centre, Vec2 size);
// A triangle, and a quad of two, wound so that they face along `outward` whatever order the corners come
// in; the triangle's texture coordinates follow its corners.
void FacingTriangle(MeshBuilder& b, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 outward, Vec2 uv0 = {}, Vec2 uv1 = {},
                    Vec2 uv2 = {});
void FacingQuad(MeshBuilder& b, Vec3 a, Vec3 c, Vec3 d, Vec3 e, Vec3 outward);
// A grid in the xz plane, centred, facing up; uv 0..1 over its extent.
MeshData Plane(Vec2 size, int cellsX, int cellsZ);
// A round rod along y from y0 to y1, tapered from radius r0 to r1, with closed ends.
MeshData Rod(float y0, float y1, float r0, float r1, int segments);

// Ear clipping of a simple polygon; indices into `outline`, wound clockwise seen from +y.
std::vector<uint32_t> Triangulate(std::span<const Vec2> outline);
// Twice the signed area in the xz plane: positive when the outline runs clockwise seen from above.
float SignedArea(std::span<const Vec2> outline);

void Transform(MeshData& mesh, const Mat4& matrix);
void Displace(MeshData& mesh, const std::function<Vec3(Vec3 position, Vec3 normal)>& offset);
// Merges vertices closer than `epsilon` whose normals and uvs also agree (so creases and seams stay).
void Weld(MeshData& mesh, float epsilon = 1e-5f);
// Every triangle gets vertices of its own and its face normal.
void FlatNormals(MeshData& mesh);
void SmoothNormals(MeshData& mesh);
// Texture coordinates from a projection: u along `axisU`, v along `axisV`, `scale` units per repeat.
void ProjectUv(MeshData& mesh, Vec3 axisU, Vec3 axisV, float scale, Vec2 offset = Vec2(0));
void Tint(MeshData& mesh, Vec3 rgb);
// Everything into one mesh, keeping each part's sub-meshes (or merging all into one).
MeshData Combine(std::span<const MeshData> parts, bool mergeSubMeshes = true);
// The volume enclosed: positive for a closed mesh whose fronts face outward.
float SignedVolume(const MeshData& mesh);

Mat4 Translate(Vec3 t);
Mat4 RotateY(float degrees);
Mat4 RotateX(float degrees);
Mat4 RotateZ(float degrees);
Mat4 Scale(Vec3 s);

}  // namespace qz::bake
