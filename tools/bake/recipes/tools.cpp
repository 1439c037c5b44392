// The hand tools (tongs and chopsticks, as models for the VR hands and the avatars), the six skins of
// the on-screen chopstick pointer, and the pictures of smoke, flame and sparks.
#include <algorithm>
#include <cmath>

#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;
using qz::engine::Math::Clamp01;
using qz::engine::Math::Pi;

namespace {

// A long strip of sheet steel from `from` to `to`, `width` across (x) and `thickness` thick.
MeshData Strip(Vec3 from, Vec3 to, float width, float thickness) {
    Vec3 d = to - from;
    float length = glm::length(d);
    MeshData strip = RoundedBox({width, thickness, length}, thickness * 0.45f, 1);
    float pitch = -std::atan2(d.y, d.z) * qz::engine::Math::Rad2Deg;
    Transform(strip, Translate((from + to) * 0.5f) * RotateX(pitch));
    return strip;
}

// Tongs along +z from a hinge at the origin. The body is the upper arm and the spring loop; the arm
// is the lower one, turned about its local x at the hinge: 0 degrees closes the tips, positive opens.
void Tongs(Recipe& recipe) {
    const float length = 0.22f;
    std::vector<MeshData> body;
    body.push_back(Strip({0, 0.007f, 0.0f}, {0, 0.0025f, length}, 0.012f, 0.0016f));
    body.push_back(
        Strip({0, 0.0025f, length - 0.025f}, {0, 0.0015f, length}, 0.016f, 0.0016f));  // a wider tip
    const Vec2 loop[] = {{0.0075f, -0.0025f}, {0.0075f, 0.0025f}};
    MeshData hinge = Lathe(loop, 12);
    Transform(hinge, Translate({0, 0, -0.004f}) * RotateZ(90));
    body.push_back(hinge);
    MeshData tongs = Combine(body);
    ProjectUv(tongs, {1, 0, 0}, {0, 0, 1}, 0.05f);
    BakeSelfOcclusion(tongs, {.rays = 32, .distance = 0.01f, .strength = 0.6f, .floor = 0.4f});
    recipe.Write("tools/tongs_body.mesh", tongs);

    std::vector<MeshData> arm;
    arm.push_back(Strip({0, -0.007f, 0.0f}, {0, -0.0025f, length}, 0.012f, 0.0016f));
    arm.push_back(Strip({0, -0.0025f, length - 0.025f}, {0, -0.0015f, length}, 0.016f, 0.0016f));
    MeshData lower = Combine(arm);
    ProjectUv(lower, {1, 0, 0}, {0, 0, 1}, 0.05f);
    recipe.Write("tools/tongs_arm.mesh", lower);
}

// A pair of chopsticks along +z from the hand, their tips meeting 0.23 ahead.
MeshData Chopsticks() {
    std::vector<MeshData> sticks;
    for (float side : {-1.0f, 1.0f}) {
        // Square-ish in section near the hand, round and thin at the tip.
        MeshData stick = Rod(0, 0.23f, 0.0045f, 0.0016f, 8);
        Vec3 from(side * 0.012f, side * 0.003f, 0), to(side * 0.0012f, 0, 0.23f);
        float yaw = std::atan2(to.x - from.x, to.z - from.z) * qz::engine::Math::Rad2Deg;
        Transform(stick, Translate(from) * RotateY(yaw) * RotateX(90));
        sticks.push_back(stick);
    }
    MeshData pair = Combine(sticks);
    // u across, v along: the lacquer picture darkens toward the tips.
    for (size_t i = 0; i < pair.positions.size(); ++i) pair.uvs[i] = Vec2(0.5f, pair.positions[i].z / 0.23f);
    return pair;
}

Image LacquerTexture() {
    Image image(16, 128);
    image.Paint([](Vec2 uv) {
        Vec3 c = Rgb(0x9A1E18);
        c = Mix(c, Rgb(0xD8A840), Smoothstep(0.30f, 0.31f, uv.y) * (1 - Smoothstep(0.33f, 0.34f, uv.y)));
        c = Mix(c, Rgb(0xC8A878), Smoothstep(0.78f, 0.8f, uv.y));  // bare wood at the tips
        return Vec4(c, 1);
    });
    return image;
}

// The pointer: two chopsticks drawn from the lower right, their tips at the picture's top-left corner
// (the hot spot, 8 pixels in from both edges). Open when idle, closed while pressed.
struct Skin {
    Vec3 base, band, tip;
    int pattern;  // 0 plain, 1 gold tips, 2 dots, 3 stripes, 4 metallic, 5 bamboo nodes
};

const Skin Skins[6] = {
    {Rgb(0xD8B07A), Rgb(0xB88A58), Rgb(0xE8CC9C), 0}, {Rgb(0xB0221A), Rgb(0xE0B048), Rgb(0xE0B048), 1},
    {Rgb(0x201A1A), Rgb(0xF0A0B8), Rgb(0xC8A878), 2}, {Rgb(0x24408A), Rgb(0xF0E8D8), Rgb(0xF0E8D8), 3},
    {Rgb(0xD8B040), Rgb(0xFFF0A0), Rgb(0xB08820), 4}, {Rgb(0x6A9A48), Rgb(0x3A6A28), Rgb(0xC8D890), 5}};

float Capsule(Vec2 p, Vec2 a, Vec2 b, float ra, float rb, float& along) {
    Vec2 ab = b - a;
    along = Clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
    return glm::length(p - (a + ab * along)) - (ra + (rb - ra) * along);
}

Image Pointer(const Skin& skin, bool pressed) {
    const int size = 128;
    Image image(size, size, Vec4(0));
    const Vec2 tip(8, 8);
    const float spread = pressed ? 1.5f : 9.0f;
    image.Paint([&](Vec2 uv) {
        Vec2 p(uv.x * size, (1 - uv.y) * size);  // pixels from the top left
        Vec4 out(0);
        for (int s = 0; s < 2; ++s) {
            float offset = (s == 0 ? -1.0f : 1.0f);
            Vec2 back = s == 0 ? Vec2(116, 94) : Vec2(96, 116);
            Vec2 front = tip + Vec2(offset < 0 ? spread : 0, offset < 0 ? 0 : spread);
            float t = 0;
            float d = Capsule(p, back, front, 5.0f, 1.6f, t);  // t: 0 at the hand, 1 at the tip
            float along = 1 - t;
            Vec3 c = skin.base;
            switch (skin.pattern) {
                case 1:
                    c = Mix(c, skin.band,
                            Smoothstep(0.18f, 0.2f, along) * (1 - Smoothstep(0.22f, 0.24f, along)));
                    break;
                case 2: {
                    float k = std::fmod(along * 9, 1.0f);
                    if (along > 0.45f && std::abs(k - 0.5f) < 0.16f) c = skin.band;
                    break;
                }
                case 3:
                    if (along > 0.4f && std::fmod(along * 14, 1.0f) < 0.45f) c = skin.band;
                    break;
                case 4: c = Mix(skin.band, skin.base, Clamp01(std::abs(d) / 5.0f + 0.3f)); break;
                case 5:
                    if (std::abs(std::fmod(along * 4 + 0.1f, 1.0f) - 0.5f) < 0.04f) c = skin.band;
                    break;
                default: break;
            }
            c = Mix(c, skin.tip, Smoothstep(0.22f, 0.2f, along));
            c *= 0.8f + 0.35f * Clamp01(0.5f - d / 6.0f);  // rounded: lighter along the middle
            float fill = Clamp01(0.5f - d);
            float outline = Clamp01(0.5f - (d - 1.6f));  // a dark rim so it reads on any background
            Vec4 layer = Vec4(Mix(Rgb(0x1A1210), c, fill), std::max(fill, outline));
            out = layer.a > 0 ? Vec4(Mix(Vec3(out), Vec3(layer), layer.a), std::max(out.a, layer.a)) : out;
        }
        return out;
    });
    return image;
}

// Particle pictures: white with alpha, tinted by the particles' colour.
Image Smoke() {
    Image image(128, 128, Vec4(0));
    image.Paint([](Vec2 uv) {
        Vec2 p = uv * 2.0f - Vec2(1);
        float r = glm::length(p);
        float billow = Fbm(uv * 5.0f, 4, 301, 5) * 0.35f;
        float a = Clamp01(1 - Smoothstep(0.25f, 1.0f, r + billow));
        return Vec4(1, 1, 1, a * a);
    });
    return image;
}

// The soft shadow under a piece: dark in the middle, fading to nothing at the edge (alpha only).
Image ContactShadow() {
    Image image(64, 64, Vec4(0));
    image.Paint([](Vec2 uv) {
        float r = glm::length(uv * 2.0f - Vec2(1));
        float a = 1.0f - Smoothstep(0.30f, 1.0f, r);
        return Vec4(1, 1, 1, a * a);
    });
    return image;
}

Image Flame() {
    Image image(64, 128, Vec4(0));
    image.Paint([](Vec2 uv) {
        Vec2 p((uv.x - 0.5f) * 2, uv.y);
        float width = 0.9f * std::pow(1 - uv.y, 0.6f) * (0.6f + 0.4f * std::sin(uv.y * Pi));
        float flicker = Fbm(Vec2(uv.x * 4, uv.y * 3), 3, 311, 4) * 0.25f;
        float inside = Clamp01((width - std::abs(p.x) + flicker) * 4) * Smoothstep(0.0f, 0.12f, uv.y);
        Vec3 c = Mix(Rgb(0xFFF2B0), Rgb(0xFF7A18), Smoothstep(0.1f, 0.7f, uv.y + std::abs(p.x) * 0.5f));
        return Vec4(c, inside);
    });
    return image;
}

Image Spark() {
    Image image(32, 32, Vec4(0));
    image.Paint([](Vec2 uv) {
        float r = glm::length(uv * 2.0f - Vec2(1));
        return Vec4(1, 0.85f, 0.6f, Clamp01(1 - r) * Clamp01(1 - r));
    });
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    Tongs(recipe);
    recipe.Write("tools/steel.png", Image(4, 4, Vec4(Rgb(0xB8B8B4), 1)));
    recipe.Write("tools/chopsticks.mesh", Chopsticks());
    recipe.Write("tools/chopsticks.png", LacquerTexture());
    for (int id = 0; id < 6; ++id) {
        recipe.Write("cursor/chopsticks_" + std::to_string(id) + "_neutral.png", Pointer(Skins[id], false));
        recipe.Write("cursor/chopsticks_" + std::to_string(id) + "_click.png", Pointer(Skins[id], true));
    }
    recipe.Write("fx/smoke.png", Smoke());
    recipe.Write("fx/contact_shadow.png", ContactShadow());
    recipe.Write("fx/flame.png", Flame());
    recipe.Write("fx/spark.png", Spark());
    return recipe.Done();
}
