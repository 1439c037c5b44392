// The table grill: a clay pot sunk into the table with an iron band, the wire grate that the meat lies
// on, and the bed of charcoal whose cracks glow with the heat.
#include <cmath>

#include "engine/core/Random.h"
#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;
using qz::engine::Random;
using qz::engine::Math::Clamp01;
using qz::engine::Math::Pi;

namespace {

constexpr float PotRadius = 0.226f;  // just inside the table's hole of 0.229
constexpr float RimTop = 0.008f;     // the rim stands a little proud of the table top
constexpr float InnerRadius = 0.196f;
// Meat lies at -0.035 with its centre there; its lower face is 4 mm below, on the bars.
constexpr float GrateY = -0.039f;
constexpr float GrateRadius = 0.19f;
constexpr float CoalY = -0.068f;  // top of the charcoal bed

MeshData Pot() {
    // Outside from below the table up over the rim, then down the inside to the ash floor.
    const Vec2 clay[] = {{PotRadius - 0.004f, -0.16f},   {PotRadius, -0.14f},
                         {PotRadius, RimTop - 0.006f},   {PotRadius - 0.003f, RimTop},
                         {InnerRadius + 0.004f, RimTop}, {InnerRadius, RimTop - 0.005f},
                         {InnerRadius, RimTop - 0.005f}, {InnerRadius - 0.008f, -0.06f},
                         {InnerRadius - 0.02f, -0.11f},  {0.0f, -0.112f}};
    MeshData pot = Lathe(clay, 40);
    // The iron band inside the rim that holds the grate.
    const Vec2 band[] = {{InnerRadius + 0.0005f, -0.028f}, {InnerRadius + 0.0005f, -0.028f},
                         {InnerRadius - 0.004f, -0.030f},  {InnerRadius - 0.004f, -0.036f},
                         {InnerRadius - 0.004f, -0.036f},  {InnerRadius + 0.0005f, -0.037f}};
    MeshData iron = Lathe(band, 40);
    for (Vec2& uv : iron.uvs) uv *= Vec2(8, 0.2f);
    pot.Append(iron);
    return pot;
}

Image ClayTexture() {
    Image image(512, 256);
    image.Paint([](Vec2 uv) {
        Vec2 p(uv.x * 16, uv.y * 4);
        float n = Fbm(p, 5, 11, 16) * 0.5f + 0.5f;
        float speck = 1.0f - Smoothstep(0.05f, 0.12f, Worley(p * 6.0f, 12, 96).nearest);
        Vec3 c = Mix(Rgb(0x84563A), Rgb(0xA6744E), n);
        c = Mix(c, Rgb(0x5A3A28), speck * 0.5f);
        // Soot: the inside (high v) is blackened, most near the coals.
        float soot = Smoothstep(0.30f, 0.48f, uv.y) * (0.75f + 0.25f * n);
        c = Mix(c, Rgb(0x241A16), soot);
        return Vec4(c, 1);
    });
    return image;
}

Image IronTexture() {
    Image image(128, 128);
    image.Paint([](Vec2 uv) {
        float n = Fbm(uv * 8.0f, 4, 21, 8) * 0.5f + 0.5f;
        float rust = Smoothstep(0.6f, 0.8f, Fbm(uv * 5.0f + Vec2(3), 3, 22, 5) * 0.5f + 0.5f);
        Vec3 c = Mix(Rgb(0x1A1816), Rgb(0x302C28), n);
        c = Mix(c, Rgb(0x6A3A22), rust * 0.5f);
        return Vec4(c, 1);
    });
    return image;
}

// Round bars one way, finer wires across, and a ring round the edge: the meat rests on the bars' tops.
MeshData Grate() {
    std::vector<MeshData> parts;
    const float barRadius = 0.0016f, wireRadius = 0.0009f;
    const float top = GrateY;  // the bars' tops
    for (float x = -GrateRadius + 0.011f; x < GrateRadius - 0.005f; x += 0.0125f) {
        float half = std::sqrt(GrateRadius * GrateRadius - x * x);
        MeshData bar = Rod(-half, half, barRadius, barRadius, 6);
        Transform(bar, Translate({x, top - barRadius, 0}) * RotateX(90));
        parts.push_back(bar);
    }
    for (float z = -GrateRadius + 0.02f; z < GrateRadius - 0.01f; z += 0.04f) {
        float half = std::sqrt(GrateRadius * GrateRadius - z * z);
        MeshData wire = Rod(-half, half, wireRadius, wireRadius, 4);
        Transform(wire, Translate({0, top - 2 * barRadius - wireRadius, z}) * RotateZ(90));
        parts.push_back(wire);
    }
    // The ring: a thin torus.
    std::vector<Vec2> ring;
    for (int i = 0; i <= 4; ++i) {
        float a = 2 * Pi * i / 4;
        ring.push_back({GrateRadius + 0.002f * std::cos(a), top - 0.002f + 0.002f * std::sin(a)});
    }
    parts.push_back(Lathe(ring, 48));
    MeshData grate = Combine(parts);
    ProjectUv(grate, {1, 0, 0}, {0, 0, 1}, 0.2f);
    return grate;
}

// Irregular lumps in a shallow heap; uvs from above into the charcoal picture.
MeshData Charcoal() {
    std::vector<MeshData> lumps;
    Random random(77);
    int placed = 0;
    const int count = 28;
    for (; placed < count; ++placed) {
        // Packed on a sunflower spiral so that the bed is covered, each lump knocked about a little.
        float a = placed * 2.39996f + random.Range(-0.3f, 0.3f);
        float r = 0.168f * std::sqrt((placed + 0.5f) / count);
        Vec3 at(r * std::sin(a), CoalY - 0.01f + random.Range(-0.005f, 0.004f) - r * 0.06f, r * std::cos(a));
        float size = random.Range(0.045f, 0.062f);
        const Vec2 sphere[] = {{0, -0.5f},     {0.3f, -0.4f},  {0.47f, -0.15f}, {0.5f, 0.05f},
                               {0.42f, 0.28f}, {0.25f, 0.45f}, {0, 0.5f}};
        MeshData lump = Lathe(sphere, 6);
        Weld(lump, 1e-4f);
        uint32_t seed = 300 + static_cast<uint32_t>(placed);
        // Broken, not turned: every corner pushed in or out on its own.
        Displace(lump, [&](Vec3 p, Vec3 n) {
            return n * (0.16f * GradientNoise(p * 4.5f + Vec3(placed * 1.7f), seed));
        });
        Transform(lump,
                  Translate(at) * RotateY(random.Range(0.0f, 360.0f)) * RotateX(random.Range(-25.0f, 25.0f)) *
                      Scale(Vec3(size, size * random.Range(0.6f, 0.8f), size * random.Range(0.8f, 1.35f))));
        FlatNormals(lump);  // charcoal breaks in facets
        lumps.push_back(lump);
    }
    // The ash bed below the lumps.
    MeshData bed = Plane({0.36f, 0.36f}, 6, 6);
    Displace(bed, [](Vec3 p, Vec3) {
        float r = glm::length(Vec2(p.x, p.z));
        return Vec3(0, CoalY - 0.02f - r * 0.06f + Fbm(Vec2(p.x, p.z) * 30.0f, 2, 9) * 0.003f, 0);
    });
    SmoothNormals(bed);
    Tint(bed, Vec3(0.35f));  // deep between the lumps, where little light reaches
    lumps.insert(lumps.begin(), bed);
    MeshData coal = Combine(lumps);
    ProjectUv(coal, {1, 0, 0}, {0, 0, 1}, 0.08f);
    Occluders self;
    self.Add(coal);
    BakeOcclusion(coal, self, {.rays = 48, .distance = 0.03f, .strength = 0.9f, .floor = 0.15f});
    return coal;
}

// Charcoal: black, with grey ash on the edges of the pieces, and cracks. The glow picture is the light
// of the same cracks, black elsewhere, for a second, additive pass whose colour follows the heat dial.
void CharcoalTextures(Image& colour, Image& glow) {
    colour = Image(256, 256);
    glow = Image(256, 256);
    // Cracks a centimetre or two apart: a lump shows a few, wide enough to read from the chair.
    colour.Paint([](Vec2 uv) {
        Vec2 p = uv * 5.0f;
        float crack = Cracks(p * 1.1f, 0.07f, 5);
        float ash = Smoothstep(0.5f, 0.8f, Fbm(p * 1.5f, 4, 6, 0) * 0.5f + 0.5f);
        Vec3 c = Mix(Rgb(0x141210), Rgb(0x2A2624), Fbm(p * 8.0f, 3, 7, 0) * 0.5f + 0.5f);
        c = Mix(c, Rgb(0x6A6460), ash * 0.25f);
        c = Mix(c, Rgb(0x9A3410), crack * 0.9f);  // embers read even before the glow pass
        return Vec4(c, 1);
    });
    glow.Paint([](Vec2 uv) {
        Vec2 p = uv * 5.0f;
        float crack = Cracks(p * 1.1f, 0.07f, 5);
        // Whole faces smoulder in patches; the cracks burn brightest inside them.
        float ember = Smoothstep(0.40f, 0.80f, Fbm(p * 0.6f, 3, 8, 0) * 0.5f + 0.5f);
        float m = Clamp01(crack * (0.35f + 0.65f * ember) + ember * 0.22f);
        return Vec4(Vec3(1.0f, 0.36f, 0.08f) * m, 1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    recipe.Write("grill/pot.mesh", Pot());
    recipe.Write("grill/pot.png", ClayTexture());
    recipe.Write("grill/iron.png", IronTexture());
    recipe.Write("grill/grate.mesh", Grate());
    recipe.Write("grill/charcoal.mesh", Charcoal());
    Image colour, glow;
    CharcoalTextures(colour, glow);
    recipe.Write("grill/charcoal.png", colour);
    recipe.Write("grill/charcoal_glow.png", glow);
    return recipe.Done();
}
