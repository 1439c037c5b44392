// The five cuts of meat and the lemon slice. Each cut is a soft-edged slab with two sub-meshes: 0 is
// side B (up at first), 1 is side A (down at first). Six pictures a cut show a side from raw to burnt;
// both sides use the same texture coordinates, so any look can go on either slot.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Raster.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;
using qz::engine::Math::Clamp01;
using qz::engine::Math::Pi;

namespace {

enum class Tissue { Marbled, Tongue, Lean, Skirt, Belly };

struct Cut {
    const char* name;
    Tissue tissue;
    Vec2 half;        // half width (x) and half length (z), metres
    float exponent;   // of the superellipse: 2 an oval, higher a rounder rectangle
    float thickness;  // metres
    float ragged;     // how uneven the outline is
    float bend;       // sideways curve of a strip, metres at its ends
    uint32_t seed;
    Vec3 lean;  // raw lean colour
};

constexpr std::array<Cut, 5> Cuts = {{
    {"short_rib", Tissue::Marbled, {0.026f, 0.039f}, 3.4f, 0.0075f, 0.16f, 0.0f, 101, {0.56f, 0.16f, 0.18f}},
    {"tongue", Tissue::Tongue, {0.030f, 0.035f}, 2.1f, 0.0065f, 0.07f, 0.0f, 202, {0.66f, 0.27f, 0.31f}},
    {"loin", Tissue::Lean, {0.025f, 0.040f}, 3.8f, 0.008f, 0.08f, 0.0f, 303, {0.52f, 0.15f, 0.17f}},
    {"skirt", Tissue::Skirt, {0.017f, 0.046f}, 3.0f, 0.0075f, 0.20f, 0.006f, 404, {0.42f, 0.12f, 0.12f}},
    {"pork_belly", Tissue::Belly, {0.022f, 0.042f}, 6.0f, 0.0075f, 0.06f, 0.0f, 505, {0.82f, 0.50f, 0.51f}},
}};

constexpr int OutlinePoints = 22;
constexpr int TextureSize = 256;
constexpr float UvMargin = 0.004f;  // metres of texture kept beyond the outline

std::vector<Vec2> Outline(const Cut& cut) {
    std::vector<Vec2> points;
    for (int i = 0; i < OutlinePoints; ++i) {
        // Clockwise seen from above: from +z toward +x.
        float a = 2 * Pi * i / OutlinePoints;
        float s = std::sin(a), c = std::cos(a);
        float e = 2.0f / cut.exponent;
        Vec2 p(cut.half.x * std::copysign(std::pow(std::abs(s), e), s),
               cut.half.y * std::copysign(std::pow(std::abs(c), e), c));
        float wobble = 1.0f + cut.ragged * Fbm(Vec2(std::cos(a), std::sin(a)) * 1.7f, 3, cut.seed);
        p *= wobble;
        p.x += cut.bend * (p.y / cut.half.y) * (p.y / cut.half.y);
        points.push_back(p);
    }
    return points;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float t = Clamp01(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f));
    return glm::length(p - (a + ab * t));
}

// Distance to the outline, positive inside.
float EdgeDistance(Vec2 p, const std::vector<Vec2>& outline) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const Vec2 &a = outline[i], &b = outline[j];
        d = std::min(d, SegmentDistance(p, a, b));
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside ? d : -d;
}

struct UvMap {
    Vec2 lo, size;
    Vec2 Uv(Vec2 p) const { return (p - lo) / size; }
    Vec2 Point(Vec2 uv) const { return lo + uv * size; }
};

UvMap MapFor(const std::vector<Vec2>& outline) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (Vec2 p : outline) lo = glm::min(lo, p), hi = glm::max(hi, p);
    lo -= Vec2(UvMargin), hi += Vec2(UvMargin);
    return {lo, hi - lo};
}

// The slab: rings of the outline drawn in toward the middle, domed a little, its rim rounded. The upper
// half goes into sub-mesh 0 (side B), the lower half into sub-mesh 1 (side A).
MeshData SlabMesh(const Cut& cut, const std::vector<Vec2>& outline, const UvMap& map) {
    Vec2 centre(0);
    for (Vec2 p : outline) centre += p;
    centre /= static_cast<float>(outline.size());
    const float t = cut.thickness * 0.5f;
    struct Ring {
        float inset, y, slope;  // slope: the normal's outward share, 0 flat, 1 the rim
    };
    // From the middle of the top out to the rim's equator.
    const Ring rings[] = {{0.011f, t + 0.0006f, 0.0f},
                          {0.0036f, t + 0.0002f, 0.08f},
                          {0.0012f, t - 0.0006f, 0.55f},
                          {0.0f, t * 0.35f, 0.97f},
                          {0.0f, 0.0f, 1.0f}};
    MeshBuilder b;
    for (int side = 0; side < 2; ++side) {
        float sign = side == 0 ? 1.0f : -1.0f;  // side B up, side A down
        auto bump = [&](Vec2 p) { return Fbm(Vec2(p.x, p.y) * 90.0f, 3, cut.seed + 17 + side) * 0.00045f; };
        auto place = [&](Vec2 p, float y, float slope, Vec2 outward, float inset) {
            Vec3 pos(p.x, sign * (y + (slope < 0.9f ? bump(p) : 0)), p.y);
            Vec3 normal = qz::engine::Math::Normalized(
                Vec3(outward.x * slope, sign * (1 - slope * 0.98f), outward.y * slope));
            // The rim takes its colour from just inside the edge, where the surface has the same look.
            Vec2 uvPoint = inset < 0.003f ? p - outward * (0.0025f - inset * 0.5f) : p;
            float shade = slope > 0.9f ? 0.82f : 1.0f;
            return b.Vertex(pos, normal, map.Uv(uvPoint),
                            Vec4(shade, shade, shade, slope > 0.9f ? 0.9f : 1.0f));
        };
        uint32_t middle = place(centre, t + 0.0008f, 0, Vec2(0), 1);
        std::vector<uint32_t> previous;
        for (const Ring& r : rings) {
            std::vector<uint32_t> ring;
            for (size_t i = 0; i < outline.size(); ++i) {
                Vec2 p = outline[i];
                Vec2 outward = qz::engine::Math::Normalized(Vec3(p - centre, 0));
                Vec2 q = p - outward * r.inset;
                ring.push_back(place(q, r.y, r.slope, outward, r.inset));
            }
            const size_t n = ring.size();
            for (size_t i = 0; i < n; ++i) {
                size_t j = (i + 1) % n;
                // Seen from outside the top runs clockwise with the outline; the bottom mirrors it.
                if (previous.empty()) {
                    if (side == 0)
                        b.Triangle(middle, ring[i], ring[j]);
                    else
                        b.Triangle(middle, ring[j], ring[i]);
                } else if (side == 0) {
                    b.Quad(previous[i], ring[i], ring[j], previous[j]);
                } else {
                    b.Quad(previous[i], previous[j], ring[j], ring[i]);
                }
            }
            previous = ring;
        }
        b.NextSubMesh();
    }
    MeshData mesh = b.Finish();
    return mesh;
}

struct Look {
    Vec3 lean, fat;
};

// How each level looks, as a change of the raw colours; the numbers were set by eye on the sheet.
Look LevelLook(const Cut& cut, int level) {
    bool pork = cut.tissue == Tissue::Belly, tongue = cut.tissue == Tissue::Tongue;
    Vec3 raw = cut.lean;
    switch (level) {
        case 0: return {raw, pork ? Rgb(0xF4EAE2) : Rgb(0xF0E2D8)};
        case 1:
            return {Mix(raw,
                        pork     ? Rgb(0xE8B0AA)
                        : tongue ? Rgb(0xDA9AA0)
                                 : Rgb(0x9C3C4A),
                        0.6f),
                    Rgb(0xF2E6DA)};
        // Pork's lean stays a shade darker than its fat, so that the belly keeps its stripes.
        case 2:
            return {Mix(raw,
                        pork     ? Rgb(0xD2A89C)
                        : tongue ? Rgb(0xB98F8C)
                                 : Rgb(0xC09A92),
                        0.92f),
                    pork ? Rgb(0xF2E4D8) : Rgb(0xE4D0BA)};
        case 3:
            return {Mix(raw, pork ? Rgb(0xC08852) : Rgb(0x9C6A44), 0.92f),
                    pork ? Rgb(0xE8C890) : Rgb(0xDDB987)};
        case 4: return {Mix(raw, pork ? Rgb(0xB06A28) : Rgb(0x92501E), 0.95f), Rgb(0xC0803A)};
        default: return {Rgb(0x1E1714), Rgb(0x2C221D)};
    }
}

struct TissueSample {
    float fat;     // 0 lean, 1 fat
    float detail;  // -1..1, darker and lighter grain of the lean
    float rim;     // 0..1, a paler skin at the edge (tongue)
};

// Small flecks of fat, sparse where `amount` is low.
float Specks(Vec2 p, uint32_t seed, float amount) {
    Cells c = Worley(p * 420.0f, seed);
    bool shown = (c.id & 1023) < static_cast<uint32_t>(amount * 1024);
    return shown ? 1.0f - Smoothstep(0.10f, 0.22f, c.nearest) : 0.0f;
}

TissueSample TissueAt(const Cut& cut, Vec2 p, float edge) {
    uint32_t s = cut.seed;
    switch (cut.tissue) {
        case Tissue::Marbled: {
            // A fine web of fat through deep red lean, not blotches.
            // Larger lean patches between the veins, where the web thins out.
            float web = Smoothstep(0.30f, 0.62f, Fbm(p * 30.0f, 3, s + 9) * 0.5f + 0.5f);
            float fat = Marbling(p * 85.0f, s, 0.15f) * (0.25f + 0.7f * web);
            fat = std::max(fat, Marbling(p * 190.0f, s + 40, 0.02f) * 0.55f * web);
            return {fat, Fbm(p * 300.0f, 2, s + 1) * 0.6f, 0};
        }
        case Tissue::Tongue: {
            Cells pores = Worley(p * 900.0f, s);
            float dots = 1.0f - Smoothstep(0.08f, 0.3f, pores.nearest);
            return {0.0f, Fbm(p * 200.0f, 3, s + 1) * 0.5f - dots * 0.5f,
                    1.0f - Smoothstep(0.0f, 0.0035f, edge)};
        }
        case Tissue::Lean: {
            // A cap of fat along one long side, with a wavy boundary, and fine flecks.
            float capEdge = cut.half.x * 0.62f + Fbm(Vec2(p.y * 60.0f, 0.3f), 2, s) * 0.003f;
            float cap = Smoothstep(capEdge - 0.0008f, capEdge + 0.0008f, p.x);
            float flecks = Specks(p, s + 5, 0.12f);
            return {std::max(cap, flecks), (Fibres(Vec2(p.y, p.x) * 500.0f, s + 2) - 0.5f) * 1.2f, 0};
        }
        case Tissue::Skirt: {
            float fibres = Fibres(p * Vec2(100.0f, 60.0f), s + 2);
            return {Specks(p, s + 6, 0.05f) * 0.7f, (fibres - 0.5f) * 2.6f, 0};
        }
        case Tissue::Belly: {
            float layers = Stripes(Vec2(p.y * 40.0f, p.x + 0.03f), 0.0145f, 0.45f, 0.0035f, s);
            float streaks = Specks(p, s + 8, 0.06f);
            return {std::max(layers, streaks), Fbm(p * 250.0f, 2, s + 1) * 0.5f, 0};
        }
    }
    return {};
}

Vec3 LeanColour(const Look& look, const TissueSample& t) {
    return look.lean * (1.0f + 0.16f * t.detail);
}

Image LookTexture(const Cut& cut, int level, const std::vector<Vec2>& outline, const UvMap& map) {
    Image image(TextureSize, TextureSize);
    Look look = LevelLook(cut, level);
    Look next = LevelLook(cut, std::min(level + 1, 4));
    image.Paint([&](Vec2 uv) {
        Vec2 p = map.Point(uv);
        float edge = std::max(EdgeDistance(p, outline), 0.0f);
        TissueSample t = TissueAt(cut, p, edge);
        Vec3 lean = LeanColour(look, t);
        Vec3 fat = look.fat * (1.0f + 0.05f * t.detail);
        if (cut.tissue == Tissue::Tongue)
            lean = Mix(lean, Mix(lean, Rgb(0xE8D6D0), 0.55f), t.rim * (level < 4 ? 1.0f : 0.3f));

        if (level >= 1 && level <= 3) {
            // The edges run a level ahead of the middle, unevenly.
            float ragged = 0.004f + 0.003f * (Fbm(p * 120.0f, 2, cut.seed + 21) * 0.5f + 0.5f);
            float ahead = (1.0f - Smoothstep(0.0f, ragged, edge)) * 0.65f;
            lean = Mix(lean, LeanColour(next, t), ahead);
            fat = Mix(fat, next.fat, ahead * 0.6f);
        }
        if (level >= 2 && level <= 3) {
            // Patches where the grate has begun to brown the surface.
            float patch = Smoothstep(0.1f, 0.7f, Fbm(p * 110.0f, 3, cut.seed + 33) * 0.5f + 0.5f);
            Vec3 seared = level == 2 ? Rgb(0x9A6A50) : Rgb(0x7A4424);
            lean = Mix(lean, seared, patch * (level == 2 ? 0.25f : 0.4f));
        }
        if (level == 4) {
            float browning = Fbm(p * 160.0f, 3, cut.seed + 30) * 0.5f + 0.5f;
            lean = Mix(lean * 1.12f, lean * 0.62f, browning * 0.8f);
            lean = Mix(lean, Rgb(0x5A3014), (1.0f - Smoothstep(0.0f, 0.004f, edge)) * 0.6f);
            fat = Mix(fat, Rgb(0xC98A3A), browning * 0.5f);
        }
        Vec3 colour = Mix(lean, fat, Clamp01(t.fat));
        if (level == 3 || level == 4) {
            // The grate's wires print through: faint at first, then dark and caramelised with a halo.
            float marks = GrateMarks(p, 0.0125f, 0.0042f, 28.0f, cut.seed + 50);
            float halo = GrateMarks(p, 0.0125f, 0.0075f, 28.0f, cut.seed + 50);
            if (level == 3) {
                colour = Mix(colour, Rgb(0x6A3A1E), marks * 0.45f);
            } else {
                colour = Mix(colour, colour * 0.72f, halo * 0.6f);
                colour = Mix(colour, Rgb(0x3A1A0A), marks * 0.8f);
            }
        }
        if (level == 5) {
            float crack = Cracks(p * 230.0f, 0.12f, cut.seed + 60);
            float ash = 1.0f - Smoothstep(0.05f, 0.16f, Worley(p * 700.0f, cut.seed + 61).nearest);
            float char_ = Fbm(p * 200.0f, 3, cut.seed + 62) * 0.5f + 0.5f;
            colour = Rgb(0x1C1513) * (0.7f + 0.6f * char_) + Vec3(0.04f, 0.02f, 0.0f) * t.fat;
            colour = Mix(colour, Rgb(0x56240F), crack * 0.8f);
            colour = Mix(colour, Rgb(0x7A746E), ash * 0.3f * (1 - crack));
            colour = Mix(colour, Rgb(0x0C0908), GrateMarks(p, 0.0125f, 0.0042f, 28.0f, cut.seed + 50) * 0.6f);
        }
        // A little relief: pits and ridges read as a real surface under the light.
        float relief = Fbm(p * 420.0f, 2, cut.seed + 70);
        colour *= 1.0f + 0.06f * relief;
        return Vec4(glm::clamp(colour, Vec3(0), Vec3(1)), 1);
    });
    return image;
}

// A round slice of lemon: yellow rind, pale pith, juicy segments. One look on both sides.
void Lemon(Recipe& recipe) {
    const float radius = 0.022f, thickness = 0.005f;
    std::vector<Vec2> outline;
    for (int i = 0; i < 28; ++i) {
        float a = 2 * Pi * i / 28;
        outline.push_back(Vec2(std::sin(a), std::cos(a)) * radius);
    }
    Cut cut{"lemon", Tissue::Lean, {radius, radius}, 2, thickness, 0, 0, 606, {}};
    UvMap map = MapFor(outline);
    recipe.Write("meat/lemon_slice.mesh", SlabMesh(cut, outline, map));
    Image image(TextureSize, TextureSize);
    image.Paint([&](Vec2 uv) {
        Vec2 p = map.Point(uv);
        float r = glm::length(p) / radius;
        float a = std::atan2(p.x, p.y);
        const float segments = 10;
        float wedge =
            std::abs(std::fmod(a / (2 * Pi) * segments + 10.0f, 1.0f) - 0.5f) * 2;  // 1 at the walls
        float wall = Smoothstep(0.82f, 0.95f, wedge * (0.4f + 0.6f * r));
        Vec3 flesh = Mix(Rgb(0xF7E27A), Rgb(0xF2C94C), Fbm(p * 600.0f, 2, 7) * 0.5f + 0.5f);
        Vec3 colour = Mix(flesh, Rgb(0xFFF6D8), std::max(wall, 1.0f - Smoothstep(0.06f, 0.12f, r)));
        colour = Mix(colour, Rgb(0xFDF3D2), Smoothstep(0.80f, 0.84f, r));  // pith
        colour = Mix(colour, Rgb(0xF2C21C), Smoothstep(0.92f, 0.95f, r));  // rind
        return Vec4(colour, 1);
    });
    recipe.Write("meat/lemon_slice.png", image);
}

// An icon of a piece in one look, seen from above at a slant, on a clear ground (straight alpha).
Image Icon(const MeshData& mesh, const Image& look, float smoothness) {
    Rasteriser r(512, 512);
    r.SetCamera(Vec3(0, 0.13f, -0.072f), Vec3(0, 0, 0.003f), 36);
    r.ambient = Vec3(0.55f, 0.5f, 0.45f);
    Material m;
    m.texture = &look;
    m.smoothness = smoothness;
    m.specular = 0.35f;
    Material slots[2] = {m, m};
    r.Draw(mesh, RotateY(-35), slots);
    Image icon = r.Result(true).Halved();
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x)
            if (Vec4& c = icon.At(x, y); c.a > 0) c = Vec4(Vec3(c) / c.a, c.a);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    int type = 1;
    for (const Cut& cut : Cuts) {
        std::vector<Vec2> outline = Outline(cut);
        UvMap map = MapFor(outline);
        MeshData mesh = SlabMesh(cut, outline, map);
        std::vector<Image> looks;
        for (int level = 0; level < 6; ++level) {
            looks.push_back(LookTexture(cut, level, outline, map));
            recipe.Write(std::string("meat/") + cut.name + "_" + std::to_string(level) + ".png",
                         looks.back());
        }
        // Icons for the interface: the cut raw, and how done a guest wants it (1 blushing, 2 light
        // brown, 3 golden).
        std::string t = std::to_string(type);
        recipe.Write("icons/meat_0" + t + ".png", Icon(mesh, looks[0], 0.62f));
        const int levelFor[] = {1, 3, 4};
        for (int done = 1; done <= 3; ++done)
            recipe.Write("icons/order_" + t + "-" + std::to_string(done) + ".png",
                         Icon(mesh, looks[levelFor[done - 1]], done == 3 ? 0.78f : 0.4f));
        recipe.Write(std::string("meat/") + cut.name + ".mesh", std::move(mesh));
        ++type;
    }
    Lemon(recipe);
    return recipe.Done();
}
