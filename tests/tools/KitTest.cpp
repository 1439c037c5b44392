#include <gtest/gtest.h>

#include <cmath>

#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Raster.h"

namespace qz::bake {
namespace {

using engine::Math::Pi;

// A closed mesh whose fronts all face outward encloses a positive volume, and every face agrees with
// the normals of its corners (a flipped face or normal shows up as a dark or missing patch in game).
void ExpectClosedAndOutward(const MeshData& mesh, float expectedVolume, float tolerance) {
    ASSERT_EQ(mesh.Validate(), "");
    EXPECT_NEAR(SignedVolume(mesh), expectedVolume, expectedVolume * tolerance);
    int disagreeing = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const uint32_t* i = &mesh.indices[t];
        Vec3 face = glm::cross(mesh.positions[i[1]] - mesh.positions[i[0]],
                               mesh.positions[i[2]] - mesh.positions[i[0]]);
        Vec3 corners = mesh.normals[i[0]] + mesh.normals[i[1]] + mesh.normals[i[2]];
        if (glm::dot(face, corners) <= 0) ++disagreeing;
    }
    EXPECT_EQ(disagreeing, 0);
}

TEST(Shapes, AreClosedFaceOutwardAndHaveTheirSize) {
    const Vec2 cup[] = {{0, 0}, {0.04f, 0}, {0.04f, 0}, {0.05f, 0.06f}, {0.05f, 0.06f}, {0, 0.06f}};
    // A frustum of radii 0.04 and 0.05, 0.06 high; the lathe's polygon loses a little to its flats.
    float frustum = Pi * 0.06f / 3 * (0.04f * 0.04f + 0.04f * 0.05f + 0.05f * 0.05f);
    ExpectClosedAndOutward(Lathe(cup, 48), frustum, 0.01f);
    ExpectClosedAndOutward(Rod(-0.1f, 0.1f, 0.01f, 0.01f, 32), Pi * 0.01f * 0.01f * 0.2f, 0.01f);
    ExpectClosedAndOutward(RoundedBox({0.3f, 0.2f, 0.1f}, 0.0f), 0.006f, 1e-4f);
    // Rounding takes (8 - 4/3 pi) r^3 from the corners and (4 - pi) r^2 per metre of edge.
    float r = 0.02f, rounded = 0.006f - (8 - 4.0f / 3 * Pi) * r * r * r -
                               (4 - Pi) * r * r * (0.3f + 0.2f + 0.1f - 6 * r);
    ExpectClosedAndOutward(RoundedBox({0.3f, 0.2f, 0.1f}, r, 4), rounded, 0.01f);

    // A concave outline, given anticlockwise, extruded with rounded edges.
    const Vec2 ell[] = {{0, 0}, {0.1f, 0}, {0.1f, 0.03f}, {0.03f, 0.03f}, {0.03f, 0.1f}, {0, 0.1f}};
    ExpectClosedAndOutward(Extrude(ell, {.bottom = 0, .top = 0.02f}), 0.0051f * 0.02f, 1e-3f);
    MeshData bevelled = Extrude(ell, {.bottom = 0, .top = 0.02f, .bevel = 0.004f, .bevelSteps = 3});
    ExpectClosedAndOutward(bevelled, 0.0051f * 0.02f, 0.12f);
}

TEST(Shapes, TriangulationCoversConcaveOutlines) {
    const Vec2 ell[] = {{0, 0}, {0, 0.1f}, {0.03f, 0.1f}, {0.03f, 0.03f}, {0.1f, 0.03f}, {0.1f, 0}};
    std::vector<uint32_t> tris = Triangulate(ell);
    ASSERT_EQ(tris.size(), 12u);
    float area = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        Vec2 tri[3] = {ell[tris[t]], ell[tris[t + 1]], ell[tris[t + 2]]};
        float a = SignedArea(tri);
        EXPECT_GT(a, 0) << "triangle " << t / 3 << " is not clockwise seen from above";
        area += a;
    }
    EXPECT_NEAR(area * 0.5f, 0.0051f, 1e-6f);
}

TEST(Shapes, WeldingKeepsSeamsAndCreases) {
    MeshData plane = Plane({1, 1}, 2, 2);
    MeshData doubled = Combine(std::vector<MeshData>{plane, plane});
    Weld(doubled);
    EXPECT_EQ(doubled.VertexCount(), 9u);

    // A neighbour: the same positions on the shared edge but other uvs, so that edge is kept twice.
    MeshData other = plane;
    for (Vec2& uv : other.uvs) uv.x += 0.5f;
    Transform(other, Translate({1, 0, 0}));
    MeshData both = Combine(std::vector<MeshData>{plane, other});
    Weld(both);
    EXPECT_EQ(both.VertexCount(), 18u);

    MeshData box = RoundedBox({1, 1, 1}, 0);  // flat faces meet at creases: 4 corners a face
    EXPECT_EQ(box.VertexCount(), 24u);
}

TEST(Occlusion, DarkensWhatIsCoveredAndLeavesTheOpenAlone) {
    MeshData floor = Plane({1, 1}, 10, 10);
    MeshData block = RoundedBox({0.2f, 0.2f, 0.2f}, 0);
    Transform(block, Translate({0, 0.1f, 0}));
    Occluders scene;
    scene.Add(floor);
    scene.Add(block);
    BakeOcclusion(floor, scene, {.rays = 64, .distance = 0.3f});
    auto openness = [&](Vec3 at) {
        for (size_t i = 0; i < floor.positions.size(); ++i)
            if (glm::length(floor.positions[i] - at) < 1e-4f) return floor.colors[i].a;
        return -1.0f;
    };
    EXPECT_LT(openness({0, 0, 0}), 0.1f);     // under the block
    EXPECT_LT(openness({0.2f, 0, 0}), 0.9f);  // beside it: partly
    EXPECT_GT(openness({0.2f, 0, 0}), 0.5f);
    EXPECT_FLOAT_EQ(openness({0.5f, 0, 0.5f}), 1.0f);  // far corner, nothing within reach
}

TEST(Noise, IsRepeatableBoundedAndTilesOnItsPeriod) {
    float lo = 1, hi = -1;
    for (int i = 0; i < 2000; ++i) {
        Vec2 p(i * 0.137f, i * 0.291f);
        float v = GradientNoise(p, 5);
        lo = std::min(lo, v), hi = std::max(hi, v);
        EXPECT_EQ(v, GradientNoise(p, 5));
        EXPECT_NEAR(Fbm(p, 4, 9, 8), Fbm(p + Vec2(8, 0), 4, 9, 8), 1e-4f);
        EXPECT_NEAR(ValueNoise(p, 3, 5), ValueNoise(p + Vec2(0, 5), 3, 5), 1e-5f);
    }
    EXPECT_GE(lo, -1.01f);
    EXPECT_LE(hi, 1.01f);
    EXPECT_GT(hi - lo, 1.0f);  // it actually varies
    EXPECT_NE(GradientNoise({0.3f, 0.7f}, 1), GradientNoise({0.3f, 0.7f}, 2));
}

TEST(Patterns, MarksAndCracksCoverAPlausibleShare) {
    auto share = [](auto&& mask) {
        int on = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) on += mask(Vec2(x, y) * 0.001f) > 0.5f;
        return on / 10000.0f;
    };
    // Lines 4 mm wide every 12.5 mm cover about a third.
    EXPECT_NEAR(share([](Vec2 p) { return GrateMarks(p, 0.0125f, 0.0042f, 28, 1); }), 0.3f, 0.1f);
    float cracks = share([](Vec2 p) { return Cracks(p * 230.0f, 0.12f, 2); });
    EXPECT_GT(cracks, 0.03f);
    EXPECT_LT(cracks, 0.4f);
}

TEST(Raster, DrawsFrontsAndCullsBacks) {
    MeshData quad = Plane({1, 1}, 1, 1);  // faces +y
    Material white;
    white.unlit = true;
    auto coverage = [&](Vec3 eye) {
        Rasteriser r(32, 32);
        r.SetCamera(eye, Vec3(0), 60);
        r.Draw(quad, Mat4(1.0f), std::span(&white, 1));
        Image image = r.Result();
        return image.At(16, 16).r;
    };
    EXPECT_GT(coverage({0, 2, -0.01f}), 0.8f);   // from above: the front
    EXPECT_LT(coverage({0, -2, -0.01f}), 0.1f);  // from below: culled
}

}  // namespace
}  // namespace qz::bake
