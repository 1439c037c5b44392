// The guests' table with the grill's hole in its middle, and the chairs around it.
#include <algorithm>
#include <cmath>

#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;
using qz::engine::Math::Pi;

namespace {

constexpr float HalfX = 0.90f, HalfZ = 0.44f;  // the top's edges
constexpr float HoleRadius = 0.17f * 1.346f;   // the pan's radius times the hole's ratio
constexpr float Thickness = 0.035f;
constexpr float FloorY = -0.72f;

Vec2 TopUv(Vec3 p) {
    return {(p.x + HalfX) / (2 * HalfX), (p.z + HalfZ) / (2 * HalfZ)};
}

MeshData Top() {
    // Rays from the hole out to the edge; the corners get rays of their own so the edges stay straight.
    std::vector<float> angles;
    for (int i = 0; i < 60; ++i) angles.push_back(2 * Pi * i / 60);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            float a = std::atan2(sx * HalfX, sz * HalfZ);
            angles.push_back(a < 0 ? a + 2 * Pi : a);
        }
    std::sort(angles.begin(), angles.end());
    const int rings = 4;
    MeshBuilder b;
    const uint32_t row = rings + 1;
    auto edgePoint = [](Vec2 d) {
        float t = std::min(HalfX / std::max(std::abs(d.x), 1e-6f), HalfZ / std::max(std::abs(d.y), 1e-6f));
        return d * t;
    };
    for (float a : angles) {
        Vec2 d(std::sin(a), std::cos(a));
        Vec2 inner = d * HoleRadius, outer = edgePoint(d);
        for (int k = 0; k <= rings; ++k) {
            float f = static_cast<float>(k) / rings;
            f = f * f;  // denser near the hole, where the pot darkens the wood
            Vec2 p = glm::mix(inner, outer, f);
            Vec3 pos(p.x, 0, p.y);
            b.Vertex(pos, {0, 1, 0}, TopUv(pos));
        }
    }
    const uint32_t n = static_cast<uint32_t>(angles.size());
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        for (uint32_t k = 0; k < rings; ++k)
            b.Quad(i * row + k, i * row + k + 1, j * row + k + 1, j * row + k);
    }
    // The hole's wall, facing the grill.
    uint32_t wall = static_cast<uint32_t>(b.VertexCount());
    for (float a : angles) {
        Vec2 d(std::sin(a), std::cos(a));
        Vec3 top(d.x * HoleRadius, 0, d.y * HoleRadius);
        b.Vertex(top, Vec3(-d.x, 0, -d.y), TopUv(top), Vec4(0.5f, 0.45f, 0.4f, 1));
        b.Vertex(top - Vec3(0, Thickness, 0), Vec3(-d.x, 0, -d.y), TopUv(top) + Vec2(0, 0.02f),
                 Vec4(0.5f, 0.45f, 0.4f, 1));
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        b.Quad(wall + 2 * i, wall + 2 * i + 1, wall + 2 * j + 1, wall + 2 * j);
    }
    MeshData top = b.Finish();
    Weld(top);
    // The edges: a rounded slab rim round the outside.
    MeshData rim = RoundedBox({2 * HalfX, Thickness, 2 * HalfZ}, 0.008f, 1);
    Transform(rim, Translate({0, -Thickness * 0.5f - 0.0005f, 0}));
    for (size_t i = 0; i < rim.positions.size(); ++i) rim.uvs[i] = TopUv(rim.positions[i]);
    // Keep the rim's sides and underside only; the top above is the holed one.
    MeshData sides;
    sides.positions = rim.positions;
    sides.normals = rim.normals;
    sides.uvs = rim.uvs;
    for (size_t t = 0; t < rim.indices.size(); t += 3) {
        const uint32_t* i = &rim.indices[t];
        float ny = rim.normals[i[0]].y + rim.normals[i[1]].y + rim.normals[i[2]].y;
        if (ny > 2.9f) continue;
        sides.indices.insert(sides.indices.end(), {i[0], i[1], i[2]});
    }
    sides.subMeshes.push_back({0, static_cast<uint32_t>(sides.indices.size())});
    top.Append(sides, Mat4(1.0f), true);
    return top;
}

MeshData Legs() {
    std::vector<MeshData> parts;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            MeshData leg = RoundedBox({0.06f, -FloorY - Thickness, 0.06f}, 0.008f, 1);
            Transform(leg,
                      Translate({sx * (HalfX - 0.08f), (FloorY - Thickness) * 0.5f, sz * (HalfZ - 0.07f)}));
            parts.push_back(leg);
        }
    for (float sz : {-1.0f, 1.0f}) {
        MeshData apron = RoundedBox({2 * HalfX - 0.2f, 0.07f, 0.025f}, 0.006f, 1);
        Transform(apron, Translate({0, -Thickness - 0.035f, sz * (HalfZ - 0.07f)}));
        parts.push_back(apron);
    }
    MeshData legs = Combine(parts);
    ProjectUv(legs, {0, 1, 0}, {1, 0, 1}, 1.6f);
    Tint(legs, Rgb(0x8A6E5A));
    return legs;
}

// Straight-grained boards, as a table top is cut: long fine lines that wander a little, darker late
// wood in bands of their own, and pores drawn out along the board.
float BoardGrain(Vec2 p, uint32_t seed) {
    float wander = Fbm(Vec2(p.x * 0.35f, p.y * 0.8f), 3, seed) * 0.30f +
                   Fbm(Vec2(p.x * 0.05f, p.y * 9.0f), 2, seed + 3) * 0.05f;
    float lines = (p.y + wander) * 44.0f;
    float ring = lines - std::floor(lines);
    float late = Smoothstep(0.60f, 0.93f, ring) * (1.0f - Smoothstep(0.93f, 1.0f, ring));
    float band = Fbm(Vec2(p.x * 0.6f, p.y * 7.0f), 2, seed + 13) * 0.5f + 0.5f;
    float pores = Fbm(Vec2(p.x * 2.5f, p.y * 140.0f), 2, seed + 7) * 0.5f + 0.5f;
    return qz::engine::Math::Clamp01(late * (0.12f + 0.5f * band) + pores * 0.32f);
}

Image TableTexture() {
    Image image(1024, 512);
    image.Paint([](Vec2 uv) {
        Vec2 p(uv.x * 1.8f, uv.y * 0.88f);
        // Three boards along the table, each its own tree.
        int board = std::clamp(static_cast<int>(uv.y * 3), 0, 2);
        float grain = BoardGrain(Vec2(p.x, p.y + board * 3.1f), 40 + board);
        float tone = Fbm(Vec2(p.x * 0.8f, p.y * 3.0f), 3, 50 + board) * 0.5f + 0.5f;
        Vec3 wood = Mix(Rgb(0x6E4024), Rgb(0x45261A), grain);
        wood = Mix(wood, wood * Vec3(1.10f, 1.03f, 0.94f), tone);
        wood *= 1.0f - 0.06f * board * (board - 1);  // boards differ a little
        float seam = std::abs(uv.y * 3 - std::round(uv.y * 3));
        wood = Mix(wood, Rgb(0x2E1A0E),
                   (1.0f - Smoothstep(0.0f, 0.006f, seam)) * (uv.y > 0.02f && uv.y < 0.98f ? 0.85f : 0));
        return Vec4(wood, 1);
    });
    return image;
}

// A wooden chair facing +z: its origin on the floor under the seat's middle, the seat's top 0.57 up.
MeshData Chair() {
    const float seat = -0.15f - FloorY;
    std::vector<MeshData> parts;
    MeshData board = RoundedBox({0.42f, 0.035f, 0.40f}, 0.012f, 2);
    Transform(board, Translate({0, seat - 0.0175f, 0}));
    parts.push_back(board);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            float h = sz < 0 ? seat + 0.36f : seat - 0.035f;  // the back legs rise into the back
            MeshData leg = RoundedBox({0.035f, h, 0.035f}, 0.0f, 1);
            Transform(leg, Translate({sx * 0.18f, h * 0.5f, sz * 0.17f}));
            parts.push_back(leg);
        }
    for (float y : {seat + 0.18f, seat + 0.33f}) {
        MeshData rail = RoundedBox({0.36f, 0.05f, 0.025f}, 0.0f, 1);
        Transform(rail, Translate({0, y, -0.17f}));
        parts.push_back(rail);
    }
    MeshData rung = RoundedBox({0.36f, 0.02f, 0.02f}, 0.0f, 1);
    Transform(rung, Translate({0, 0.15f, 0.17f}));
    parts.push_back(rung);
    MeshData chair = Combine(parts);
    ProjectUv(chair, {1, 0, 0}, {0.3f, 0.7f, 0.6f}, 0.9f);
    Tint(chair, Rgb(0xC89A78));
    MeshData floor = Plane({2, 2}, 1, 1);
    Occluders scene;
    scene.Add(chair);
    scene.Add(floor);
    BakeOcclusion(chair, scene, {.rays = 64, .distance = 0.12f, .strength = 0.8f, .floor = 0.25f});
    return chair;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    MeshData top = Top();
    MeshData legs = Legs();
    // The pot's rim stands a little above the top; let it and the legs darken the wood near them.
    const Vec2 rim[] = {{0.226f, -0.04f}, {0.226f, 0.008f}, {0.2f, 0.008f}, {0.2f, -0.04f}};
    Occluders scene;
    scene.Add(top);
    scene.Add(legs);
    scene.Add(Lathe(rim, 48));
    BakeOcclusion(top, scene, {.rays = 64, .distance = 0.06f, .strength = 0.9f, .floor = 0.3f});
    BakeOcclusion(legs, scene, {.rays = 48, .distance = 0.1f, .strength = 0.8f, .floor = 0.3f});
    top.Append(legs);  // sub-mesh 0 the top, 1 the legs and apron: both take the table's wood
    recipe.Write("table/table.mesh", top);
    recipe.Write("table/table.png", TableTexture());
    recipe.Write("table/chair.mesh", Chair());
    return recipe.Done();
}
