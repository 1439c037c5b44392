// What stands on the table: glazed plates and the meat dish, the sauce cup, the beer mug and its beer,
// the lemon and the vegetables. Origins sit on the table top under each thing's middle.
#include <cmath>

#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;
using qz::engine::Math::Clamp01;
using qz::engine::Math::Pi;

namespace {

// Self-shadowing plus the table under it.
void Occlude(MeshData& mesh, float reach) {
    // The plane goes in as built and is never moved, so the mesh must already stand in its final
    // pose: LemonHalf tilts and main stretches the dish before calling this. The reach limits how
    // far a surface looks for occluders, so small things take 0.02 and plates 0.03.
    Occluders scene;
    scene.Add(mesh);
    scene.Add(Plane({1, 1}, 1, 1));
    BakeOcclusion(mesh, scene, {.rays = 64, .distance = reach, .strength = 0.85f, .floor = 0.25f});
}

// A plate turned on a wheel: foot ring, well and rim; v runs from the underside's middle to the top's.
MeshData PlateProfile(float radius, float height, float well) {
    // Radii scale with r but heights are absolute. For the 0.075 plate the foot ring touches the
    // table from 0.035 to 0.041, and the middle is recessed 3 mm. The well must stay above roughly
    // 0.004, the underside's height just outside the foot, or the upper surface would cut through
    // the lower one.
    const float r = radius;
    const Vec2 profile[] = {{0, 0.003f},
                            {r * 0.45f, 0.003f},
                            {r * 0.47f, 0.0f},
                            {r * 0.55f, 0.0f},
                            {r * 0.57f, 0.004f},
                            {r * 0.97f, height - 0.002f},
                            {r, height},
                            {r * 0.97f, height + 0.0015f},
                            {r * 0.80f, height - 0.001f},
                            {r * 0.62f, well + 0.0015f},
                            {r * 0.55f, well},
                            {0, well}};
    return Lathe(profile, 36);
}

// White porcelain with an indigo band at the rim and a fine line inside it.
Image PorcelainTexture(Vec3 glaze, Vec3 band) {
    Image image(64, 256);
    image.Paint([&](Vec2 uv) {
        float v = uv.y;
        // The multipliers equal the image's width and height, so a speck is decided texel by
        // texel; change them together with the size.
        float speck =
            Hash01(static_cast<int>(uv.x * 64), static_cast<int>(v * 256), 9) > 0.985f ? 0.85f : 1.0f;
        Vec3 c = glaze * speck;
        // A rising step times a falling one makes a soft-edged band. At v = 0.57 that is 1 * (1 -
        // 0) = 1, full colour; at v = 0.65 it is 1 * (1 - 1) = 0, bare glaze. The two below work
        // alike.
        c = Mix(c, band, Smoothstep(0.53f, 0.545f, v) * (1 - Smoothstep(0.6f, 0.615f, v)));   // rim band
        c = Mix(c, band, Smoothstep(0.755f, 0.76f, v) * (1 - Smoothstep(0.77f, 0.775f, v)));  // inner line
        c = Mix(c, Rgb(0xB8A890),
                (1 - Smoothstep(0.10f, 0.12f, v)) * Smoothstep(0.02f, 0.04f, v) * 0.6f);  // foot
        return Vec4(c, 1);
    });
    return image;
}

// Dark glaze for the meat dish, pooled lighter where it ran thin over the rim.
Image DarkGlazeTexture() {
    Image image(128, 256);
    image.Paint([](Vec2 uv) {
        float n = Fbm(Vec2(uv.x * 12, uv.y * 10), 4, 31, 12) * 0.5f + 0.5f;
        Vec3 c = Mix(Rgb(0x1E1A1C), Rgb(0x3A2C2A), n);
        float thin = Smoothstep(0.52f, 0.58f, uv.y) * (1 - Smoothstep(0.64f, 0.7f, uv.y));
        // The noise that mottles the base also breaks up the rim: where n is 0 only half of the
        // lighter tint is mixed in, where n is 1 all of it.
        c = Mix(c, Rgb(0x8A5A3A), thin * (0.5f + 0.5f * n));
        return Vec4(c, 1);
    });
    return image;
}

// The profile runs up the outer wall, over the rim and down the inner wall, leaving a floor 5 mm
// thick in the middle.
MeshData SauceCup() {
    const Vec2 cup[] = {{0, 0.002f},       {0.018f, 0.002f}, {0.019f, 0.0f},   {0.022f, 0.0f},
                        {0.024f, 0.004f},  {0.036f, 0.026f}, {0.037f, 0.028f}, {0.034f, 0.0285f},
                        {0.0325f, 0.026f}, {0.02f, 0.008f},  {0, 0.007f}};
    MeshData mesh = Lathe(cup, 28);
    // The sauce: a disc 7 mm below the rim, in a second slot.
    const Vec2 sauce[] = {{0.0305f, 0.021f}, {0, 0.0215f}};
    // At this height the cup's wall lies between radii of about 0.029 and 0.033, so the disc's
    // edge at 0.0305 is buried in it and no gap shows round the sauce.
    MeshData surface = Lathe(sauce, 28);
    for (Vec2& uv : surface.uvs) uv.y *= 1;
    // A flat projection replaces the lathe's polar layout, which would pinch the picture at the
    // middle. The 0.07 square is wider than the 0.061 disc, so u and v stay within about 0.06 to
    // 0.94.
    ProjectUv(surface, {1, 0, 0}, {0, 0, 1}, 0.07f, Vec2(0.5f));
    mesh.Append(surface);
    // Baked after the append, so that the cup's wall also shades the sauce.
    Occlude(mesh, 0.03f);
    return mesh;
}

Image SauceTexture() {
    Image image(64, 64);
    image.Paint([](Vec2 uv) {
        Vec3 c = Mix(Rgb(0x3A1A0C), Rgb(0x5A2A12), Fbm(uv * 6.0f, 3, 41) * 0.5f + 0.5f);
        Cells seeds = Worley(uv * 9.0f, 42);
        // Only cells whose id has its low three bits clear hold a seed: id 16 does, id 17 does
        // not. That scatters them instead of filling the whole grid.
        if ((seeds.id & 7) == 0) c = Mix(c, Rgb(0xE8D4A0), 1 - Smoothstep(0.05f, 0.09f, seeds.nearest));
        return Vec4(c, 1);
    });
    return image;
}

// A tube along a path of points, `segments` round.
MeshData Tube(const std::vector<Vec3>& path, float radius, int segments) {
    // The path needs at least two points, with no equal neighbours: a single point would give a
    // zero-length direction and a division by zero in v. The ends are left open.
    MeshBuilder b;
    for (size_t i = 0; i < path.size(); ++i) {
        // The direction comes from the neighbours on both sides; at the ends the index is clamped,
        // so it falls back to the one segment there.
        Vec3 t = glm::normalize(path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0]);
        Vec3 side = qz::engine::Math::Normalized(glm::cross(t, Vec3(0, 0, 1)));
        // A path running along z has no cross product with z, so a fixed side stands in.
        if (side == Vec3(0)) side = Vec3(1, 0, 0);
        Vec3 up = glm::cross(side, t);
        // One vertex more than segments: the last sits on the first but has u = 1 instead of 0, so
        // the texture closes without running backwards over the last strip.
        for (int j = 0; j <= segments; ++j) {
            float a = 2 * Pi * j / segments;
            Vec3 n = side * std::cos(a) + up * std::sin(a);
            b.Vertex(path[i] + n * radius, n,
                     Vec2(static_cast<float>(j) / segments, static_cast<float>(i) / (path.size() - 1)));
        }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t i = 0; i + 1 < path.size(); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            uint32_t a = i * row + j, c = (i + 1) * row + j;
            MeshData& m = b.Mesh();
            Vec3 face = glm::cross(m.positions[a + 1] - m.positions[a], m.positions[c + 1] - m.positions[a]);
            // The winding follows the stored normal, so faces look outwards whichever way the path
            // runs.
            if (glm::dot(face, m.normals[a]) >= 0)
                b.Quad(a, a + 1, c + 1, c);
            else
                b.Quad(a, c, c + 1, a + 1);
        }
    return b.Finish();
}

// Shared by BeerMug and Beer, so a change to the glass carries the liquid with it.
constexpr float MugInner = 0.036f, MugFloor = 0.018f, MugTop = 0.15f;

// A thick glass mug with a handle. Slot 0 is glass, to draw see-through.
MeshData BeerMug() {
    const Vec2 glass[] = {{0, 0.0f},
                          {0.038f, 0.0f},
                          {0.040f, 0.003f},
                          {0.042f, MugTop - 0.003f},
                          {0.041f, MugTop},
                          {MugInner + 0.001f, MugTop},
                          {MugInner, MugTop - 0.003f},
                          {MugInner, MugFloor + 0.004f},
                          {MugInner - 0.004f, MugFloor},
                          {0, MugFloor}};
    MeshData mug = Lathe(glass, 28);
    std::vector<Vec3> handle;
    // Half an ellipse from (0.041, 0.125) out to (0.074, 0.08) and back to (0.041, 0.035). Tube
    // makes no caps, so the ends have to stay at the wall, whose outer radius is 0.040 to 0.042.
    for (int i = 0; i <= 12; ++i) {
        float a = Pi * i / 12;
        handle.push_back(Vec3(0.041f + 0.03f * std::sin(a) * 1.1f, 0.08f + 0.045f * std::cos(a), 0));
    }
    // Merged into the glass's slot rather than given a new one, so mug and handle draw with one
    // material.
    mug.Append(Tube(handle, 0.007f, 10), Mat4(1.0f), true);
    return mug;
}

// The beer inside: its origin on the glass's inner floor, so scaling y lowers the level; slot 0 the
// beer, slot 1 the foam on top.
MeshData Beer() {
    // The level comes to 0.102 and the foam's peak to 0.125; with the 0.018 floor added, that is 7
    // mm below the mug's rim.
    const float level = MugTop - MugFloor - 0.03f, foam = 0.02f;
    const Vec2 beer[] = {
        {0, 0}, {MugInner - 0.0005f, 0}, {MugInner - 0.0005f, 0}, {MugInner - 0.0005f, level}};
    // Kept 0.5 mm inside the glass so the two walls don't coincide and flicker. The profile has no
    // lid: the foam starts at the same radius and level and covers it.
    MeshData liquid = Lathe(beer, 32);
    const Vec2 head[] = {{MugInner - 0.0005f, level},
                         {MugInner - 0.0005f, level + foam * 0.8f},
                         {MugInner - 0.004f, level + foam},
                         {MugInner * 0.5f, level + foam * 1.1f},
                         {0, level + foam * 1.15f}};
    MeshData top = Lathe(head, 32);
    Displace(top, [](Vec3 p, Vec3 n) {
        // The 0.1 limit lies just under the level of 0.102, so it lets the whole head through; a
        // lower level would leave the foam's base smooth.
        return p.y > 0.1f ? n * (0.0015f * Fbm(Vec2(p.x, p.z) * 120.0f, 2, 5)) : Vec3(0);
    });
    liquid.Append(top);
    return liquid;
}

Image BeerTexture() {
    Image image(64, 128);
    image.Paint([](Vec2 uv) {
        Vec3 c = Mix(Rgb(0x9A4A06), Rgb(0xD88A14), uv.y);
        Cells bubbles = Worley(Vec2(uv.x * 20, uv.y * 30), 51, 20);
        c = Mix(c, Rgb(0xFFE8A0), (1 - Smoothstep(0.04f, 0.09f, bubbles.nearest)) * 0.7f);
        return Vec4(c, 1);
    });
    return image;
}

Image FoamTexture() {
    Image image(64, 64);
    image.Paint([](Vec2 uv) {
        float n = Worley(uv * 14.0f, 61, 14).nearest;
        return Vec4(Mix(Rgb(0xFFFDF4), Rgb(0xE8DCC0), Smoothstep(0.2f, 0.6f, n)), 1);
    });
    return image;
}

// Half a lemon, cut face up: slot 0 the rind, slot 1 the cut face (which takes the slice's picture).
MeshData LemonHalf() {
    // A quarter arc from (0, -0.002) at the bottom to (0.026, 0.026) at the cut.
    std::vector<Vec2> profile;
    for (int i = 0; i <= 8; ++i) {
        float a = Pi * 0.5f * i / 8;
        profile.push_back(Vec2(0.026f * std::sin(a), 0.026f - 0.028f * std::cos(a)));
    }
    profile.push_back(profile.back());
    MeshData rind = Lathe(profile, 28);
    // Sampling by position rather than by uv keeps the lathe's seam closed, since vertices in the
    // same place get the same noise.
    Displace(rind, [](Vec3 p, Vec3 n) { return n * (0.0006f * GradientNoise(Vec3(p * 900.0f), 71)); });
    const Vec2 face[] = {{0.0255f, 0.026f}, {0, 0.0262f}};
    MeshData cut = Lathe(face, 28);
    ProjectUv(cut, {1, 0, 0}, {0, 0, 1}, 0.052f + 0.008f, Vec2(0.5f));
    rind.Append(cut);
    // The rightmost matrix acts first: the half is tilted about the origin, then raised by the 2
    // mm its lowest point lay below zero.
    Transform(rind, Translate({0, 0.002f, 0}) * RotateX(-12));
    Occlude(rind, 0.03f);
    return rind;
}

Image RindTexture() {
    Image image(64, 64);
    image.Paint([](Vec2 uv) {
        float dimple = Worley(uv * 24.0f, 81, 24).nearest;
        Vec3 c = Mix(Rgb(0xF6D23A), Rgb(0xE0B41E), Smoothstep(0.1f, 0.5f, dimple));
        return Vec4(c, 1);
    });
    return image;
}

MeshData Shiitake() {
    const Vec2 cap[] = {{0, 0.024f},      {0.012f, 0.023f}, {0.02f, 0.019f},  {0.024f, 0.013f},
                        {0.024f, 0.011f}, {0.02f, 0.0105f}, {0.008f, 0.012f}, {0.005f, 0.011f},
                        {0.005f, 0.011f}, {0.0055f, 0.0f},  {0.0055f, 0.0f},  {0, 0.0f}};
    MeshData mesh = Lathe(cap, 24);
    Displace(mesh, [](Vec3 p, Vec3 n) { return n * (0.0008f * GradientNoise(Vec3(p * 300.0f), 91)); });
    Transform(mesh, RotateZ(70) * Translate({0, 0, 0}));
    Transform(mesh, Translate({0, 0.0055f, 0}));
    Occlude(mesh, 0.02f);
    return mesh;
}

Image ShiitakeTexture() {
    Image image(64, 128);
    image.Paint([](Vec2 uv) {
        float v = uv.y;
        // Cap top (high v): dark brown with pale cracks; gills and stem below: cream.
        float crack = Cracks(Vec2(uv.x * 8, v * 6), 0.08f, 95);
        Vec3 cap = Mix(Rgb(0x5A3420), Rgb(0x7A4A2C), Fbm(uv * 8.0f, 3, 96) * 0.5f + 0.5f);
        cap = Mix(cap, Rgb(0xD8C4A0), crack * 0.7f);
        // Forty whole waves across u, so the gills meet at the seam; the brightness swings between
        // 0.70 and 1.
        float gills = 0.85f + 0.15f * std::sin(uv.x * 2 * Pi * 40);
        Vec3 under = Rgb(0xE4D6BC) * gills;
        return Vec4(Mix(under, cap, Smoothstep(0.48f, 0.52f, v)), 1);
    });
    return image;
}

MeshData OnionSlice() {
    std::vector<Vec2> outline;
    // The outline stops one step short of a full turn, so the first point is not repeated.
    for (int i = 0; i < 28; ++i) {
        float a = 2 * Pi * i / 28;
        outline.push_back(Vec2(std::sin(a) * 0.036f, std::cos(a) * 0.032f));
    }
    MeshData mesh = Extrude(outline, {.bottom = 0, .top = 0.008f, .bevel = 0.0015f, .bevelSteps = 1});
    ProjectUv(mesh, {1, 0, 0}, {0, 0, 1}, 0.08f, Vec2(0.5f));
    Occlude(mesh, 0.02f);
    return mesh;
}

Image OnionTexture() {
    Image image(128, 128);
    image.Paint([](Vec2 uv) {
        // Undoes OnionSlice's projection and stretches the oval into a circle. The edge at z =
        // 0.032 lies 0.4 from the middle in uv, and 0.4 * 0.08 * 36 / 32 = 0.036, which makes r 1
        // there. Change the sizes in both places.
        Vec2 p = (uv - Vec2(0.5f)) * Vec2(0.08f, 0.08f * 36 / 32);
        float r = glm::length(p) / 0.036f + 0.02f * GradientNoise(p * 200.0f, 101);
        // A triangle wave over nine layers: r = 0.5 gives 4.5, so 0 in the middle of a layer, and
        // r = 1/3 gives 3, so 1 on the line between two.
        float ring = std::abs(std::fmod(r * 9, 1.0f) - 0.5f) * 2;
        Vec3 c = Mix(Rgb(0xF4EEDA), Rgb(0xE2D8B8), Smoothstep(0.7f, 0.95f, ring));
        c = Mix(c, Rgb(0xC8A888), Smoothstep(0.9f, 0.98f, r) * 0.6f);
        return Vec4(c, 1);
    });
    return image;
}

// A quarter of a green pepper: a curved shell with a bright inside.
MeshData Pepper() {
    MeshBuilder b;
    const int across = 10, along = 8;
    // Two sheets on the same grid, the inner one 3 mm closer to the axis with its normals
    // reversed. Their colours sit in the vertices, as the pepper gets no texture of its own.
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j <= along; ++j)
            for (int i = 0; i <= across; ++i) {
                float a = (static_cast<float>(i) / across - 0.5f) * Pi * 0.7f;
                float t = static_cast<float>(j) / along;
                float r = 0.028f * (0.75f + 0.25f * std::sin(t * Pi)) - side * 0.003f;
                float z = (t - 0.5f) * 0.07f;
                Vec3 p(r * std::sin(a), r * std::cos(a) - 0.016f, z);
                Vec3 n(std::sin(a), std::cos(a), 0);
                b.Vertex(p, side == 0 ? n : -n, Vec2(static_cast<float>(i) / across, t),
                         side == 0 ? Vec4(0.30f, 0.62f, 0.18f, 1) : Vec4(0.72f, 0.86f, 0.48f, 1));
            }
    // Each sheet has 11 * 9 = 99 vertices, so adding 99 to an outer index gives the inner vertex
    // behind it.
    uint32_t row = across + 1, sheet = row * (along + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(along); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(across); ++i) {
            uint32_t a = j * row + i;
            MeshData& m = b.Mesh();
            Vec3 face =
                glm::cross(m.positions[a + 1] - m.positions[a], m.positions[a + row] - m.positions[a]);
            // True when the order a, a + 1, a + row faces against the outer normal. The outer quad
            // then takes the other order, and the inner quad always takes the opposite of the
            // outer.
            bool out = glm::dot(face, m.normals[a]) < 0;
            if (out)
                b.Quad(a, a + row, a + row + 1, a + 1);
            else
                b.Quad(a, a + 1, a + row + 1, a + row);
            uint32_t c = sheet + a;
            if (!out)
                b.Quad(c, c + row, c + row + 1, c + 1);
            else
                b.Quad(c, c + 1, c + row + 1, c + row);
        }
    MeshData mesh = b.Finish();
    Occlude(mesh, 0.02f);
    return mesh;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    MeshData plate = PlateProfile(0.075f, 0.016f, 0.006f);
    Occlude(plate, 0.03f);
    recipe.Write("tableware/plate.mesh", plate);
    MeshData dish = PlateProfile(0.11f, 0.018f, 0.006f);
    // Stretched before Occlude, so the shading is worked out on the oval, about 0.32 long and 0.22
    // wide. That is why plates are baked here and not in PlateProfile.
    Transform(dish, Scale({1.45f, 1, 1}));  // the meat dish is a long oval
    Occlude(dish, 0.03f);
    recipe.Write("tableware/meat_dish.mesh", dish);
    recipe.Write("tableware/porcelain.png", PorcelainTexture(Rgb(0xF4F0E6), Rgb(0x2A3E78)));
    recipe.Write("tableware/dark_glaze.png", DarkGlazeTexture());
    recipe.Write("tableware/sauce_cup.mesh", SauceCup());
    recipe.Write("tableware/sauce.png", SauceTexture());
    recipe.Write("tableware/beer_mug.mesh", BeerMug());
    recipe.Write("tableware/beer.mesh", Beer());
    recipe.Write("tableware/beer.png", BeerTexture());
    recipe.Write("tableware/foam.png", FoamTexture());
    recipe.Write("tableware/lemon.mesh", LemonHalf());
    recipe.Write("tableware/lemon_rind.png", RindTexture());
    recipe.Write("tableware/shiitake.mesh", Shiitake());
    recipe.Write("tableware/shiitake.png", ShiitakeTexture());
    recipe.Write("tableware/onion.mesh", OnionSlice());
    recipe.Write("tableware/onion.png", OnionTexture());
    recipe.Write("tableware/pepper.mesh", Pepper());
    recipe.Write("common/white.png", Image(4, 4, Vec4(1)));
    return recipe.Done();
}
