// The 24 collectibles of the lottery: small models that stand on the table, each with an icon drawn
// from its model. Items 0 to 13 are common, 14 to 20 rarer, 21 to 23 the rarest (gilded).
#include <cmath>
#include <functional>

#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Raster.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;
using qz::engine::Math::Clamp01;
using qz::engine::Math::Pi;

namespace {

// A model is put together from tinted parts; the picture it uses is named beside it.
struct Model {
    std::vector<MeshData> parts;
    std::string picture = "common/white.png";

    Model& Add(MeshData part, uint32_t colour, const Mat4& at = Mat4(1.0f)) {
        Transform(part, at);
        Tint(part, Rgb(colour));
        parts.push_back(std::move(part));
        return *this;
    }
    MeshData Build() const {
        MeshData mesh = Combine(parts);
        Transform(mesh, Translate({0, -mesh.bounds.min.y, 0}));  // stands on its origin
        Occluders scene;
        scene.Add(mesh);
        scene.Add(Plane({1, 1}, 1, 1));
        BakeOcclusion(mesh, scene, {.rays = 48, .distance = 0.02f, .strength = 0.8f, .floor = 0.3f});
        return mesh;
    }
};

MeshData Turned(std::initializer_list<Vec2> profile, int segments = 20) {
    std::vector<Vec2> p(profile);
    return Lathe(p, segments);
}

MeshData Ball(float radius, int segments = 14) {
    std::vector<Vec2> p;
    for (int i = 0; i <= 8; ++i) {
        float a = Pi * (i / 8.0f - 0.5f);
        p.push_back({radius * std::cos(a), radius * (1 + std::sin(a))});
    }
    p.front().x = p.back().x = 0;
    return Lathe(p, segments);
}

MeshData Block(Vec3 size, float round = 0.003f) {
    MeshData box = RoundedBox(size, round, 2);
    Transform(box, Translate({0, size.y * 0.5f, 0}));
    return box;
}

MeshData Bowl(float radius, float height) {
    return Turned({{0, 0.002f},
                   {radius * 0.45f, 0.002f},
                   {radius * 0.5f, 0},
                   {radius * 0.62f, 0},
                   {radius, height},
                   {radius * 0.94f, height},
                   {radius * 0.55f, height * 0.2f},
                   {0, height * 0.18f}},
                  24);
}

void Gild(Model& m) {
    for (MeshData& part : m.parts)
        for (Vec4& c : part.colors) c = Vec4(Mix(Vec3(c), Rgb(0xE8B838), 0.75f), c.a);
}

Model Item(int id) {
    Model m;
    switch (id) {
        case 0: {  // rice ball with a band of seaweed
            std::vector<Vec2> tri;
            for (int i = 0; i < 18; ++i) {
                float a = 2 * Pi * i / 18;
                float r = 0.028f * (1 - 0.22f * std::cos(3 * a));
                tri.push_back({r * std::sin(a), r * std::cos(a) + 0.004f});
            }
            MeshData rice =
                Extrude(tri, {.bottom = -0.012f, .top = 0.012f, .bevel = 0.008f, .bevelSteps = 3});
            m.Add(rice, 0xF6F2EA, Translate({0, 0.03f, 0}) * RotateX(90));
            m.Add(Block({0.026f, 0.022f, 0.026f}, 0.004f), 0x1E2A1E, Translate({0, 0.0f, 0}));
            break;
        }
        case 1:  // rice bowl
            m.Add(Bowl(0.04f, 0.035f), 0x3A5A8A)
                .Add(Ball(0.034f), 0xFAF8F2, Translate({0, 0.012f, 0}) * Scale({1, 0.45f, 1}));
            break;
        case 2:  // soup bowl, red lacquer
            m.Add(Bowl(0.04f, 0.032f), 0xA8201A).Add(Turned({{0.034f, 0.024f}, {0, 0.0245f}}), 0x8A5A2A);
            break;
        case 3:  // sake flask
            m.Add(Turned({{0, 0},
                          {0.02f, 0},
                          {0.028f, 0.03f},
                          {0.024f, 0.05f},
                          {0.01f, 0.07f},
                          {0.011f, 0.085f},
                          {0.014f, 0.088f},
                          {0, 0.086f}}),
                  0xEDE6D6);
            break;
        case 4:  // sake cup
            m.Add(
                Turned(
                    {{0, 0}, {0.012f, 0}, {0.024f, 0.022f}, {0.022f, 0.022f}, {0.01f, 0.006f}, {0, 0.006f}}),
                0xE8E0D0);
            break;
        case 5:  // teacup
            m.Add(
                Turned(
                    {{0, 0}, {0.02f, 0}, {0.024f, 0.055f}, {0.021f, 0.055f}, {0.018f, 0.006f}, {0, 0.006f}}),
                0x6A8A5A);
            break;
        case 6:  // daruma: red body, white face, black eyes
            m.Add(Ball(0.03f, 18), 0xC8281E, Scale({1, 1.05f, 0.95f}));
            m.Add(Ball(0.016f), 0xF6EEDC, Translate({0, 0.03f, -0.022f}) * Scale({1.1f, 1, 0.4f}));
            for (float x : {-0.007f, 0.007f})
                m.Add(Ball(0.0035f, 8), 0x141010, Translate({x, 0.037f, -0.0285f}));
            break;
        case 7:  // paper lantern
            m.Add(Turned({{0, 0},
                          {0.012f, 0},
                          {0.012f, 0.006f},
                          {0.025f, 0.02f},
                          {0.027f, 0.04f},
                          {0.025f, 0.06f},
                          {0.012f, 0.074f},
                          {0.012f, 0.08f},
                          {0, 0.08f}}),
                  0xD8301E);
            break;
        case 8: {  // corn cob
            MeshData cob = Turned(
                {{0, 0}, {0.014f, 0.005f}, {0.017f, 0.03f}, {0.015f, 0.065f}, {0.008f, 0.085f}, {0, 0.088f}},
                16);
            Displace(cob, [](Vec3 p, Vec3 n) {
                return n * (0.0012f * std::abs(std::sin(p.y * 700)) *
                            std::abs(std::sin(std::atan2(p.x, p.z) * 8)));
            });
            m.Add(cob, 0xF2C23A, Translate({0, 0.016f, 0}) * RotateZ(80));
            break;
        }
        case 9: {  // garlic bulb
            MeshData bulb = Ball(0.026f, 20);
            Displace(bulb, [](Vec3 p, Vec3 n) { return n * (0.003f * std::cos(std::atan2(p.x, p.z) * 7)); });
            m.Add(bulb, 0xF0E8DA).Add(Turned({{0.004f, 0.048f}, {0.002f, 0.062f}, {0, 0.062f}}), 0xC8B898);
            break;
        }
        case 10:  // egg
            m.Add(Ball(0.022f), 0xF4E4CC, Scale({1, 1.3f, 1}));
            break;
        case 11:  // block of tofu
            m.Add(Block({0.05f, 0.03f, 0.04f}, 0.004f), 0xF8F4E8);
            break;
        case 12:  // a fish-shaped chopstick rest with a pair on it
            m.Add(Ball(0.02f, 14), 0x3A6A8A, Translate({0.03f, 0, 0}) * Scale({1.4f, 0.45f, 0.6f}));
            m.Add(Ball(0.01f, 10), 0x3A6A8A,
                  Translate({0.004f, 0.002f, 0}) * Scale({1, 0.8f, 1.3f}));  // tail
            for (float z : {-0.007f, 0.007f}) {
                MeshData stick = Rod(0, 0.14f, 0.0032f, 0.0016f, 8);
                m.Add(stick, 0x8A2A1A, Translate({-0.06f, 0.02f, z}) * RotateZ(-86));
            }
            break;
        case 13: {  // round fan
            std::vector<Vec2> disc;
            for (int i = 0; i < 24; ++i)
                disc.push_back(Vec2(std::sin(2 * Pi * i / 24), std::cos(2 * Pi * i / 24)) * 0.035f);
            m.Add(Extrude(disc, {.bottom = 0, .top = 0.002f}), 0xF0E0C0, Translate({0, 0.004f, 0.02f}));
            m.Add(Block({0.008f, 0.004f, 0.05f}, 0.0015f), 0x8A6A3A, Translate({0, 0.0f, -0.03f}));
            break;
        }
        case 14:  // iron kettle
            m.Add(Turned({{0, 0},
                          {0.03f, 0},
                          {0.038f, 0.02f},
                          {0.034f, 0.04f},
                          {0.012f, 0.048f},
                          {0.012f, 0.052f},
                          {0, 0.055f}},
                         24),
                  0x2A2826);
            m.Add(Rod(0, 0.03f, 0.004f, 0.002f, 8), 0x2A2826, Translate({0.034f, 0.025f, 0}) * RotateZ(-50));
            break;
        case 15:  // bamboo steamer
            m.Add(Turned({{0, 0},
                          {0.045f, 0},
                          {0.045f, 0.03f},
                          {0.047f, 0.032f},
                          {0.047f, 0.05f},
                          {0.02f, 0.056f},
                          {0, 0.056f}},
                         24),
                  0xD8B878);
            break;
        case 16: {  // a prawn, curled
            std::vector<MeshData> segs;
            for (int i = 0; i < 7; ++i) {
                float a = Pi * 1.2f * i / 6;
                MeshData s = Ball(0.011f - i * 0.0011f, 10);
                m.Add(s, i == 6 ? 0xC83A1A : 0xF07A4A,
                      Translate({0.025f * std::cos(a), 0.0f, 0.025f * std::sin(a)}) * Scale({1, 0.8f, 1.2f}));
            }
            break;
        }
        case 17: {  // pumpkin
            MeshData pumpkin = Ball(0.035f, 24);
            Displace(pumpkin, [](Vec3 p, Vec3 n) {
                return n * (-0.004f * std::pow(std::abs(std::sin(std::atan2(p.x, p.z) * 5)), 4.0f));
            });
            m.Add(pumpkin, 0x2A5A2A, Scale({1, 0.75f, 1}))
                .Add(Rod(0.05f, 0.062f, 0.004f, 0.003f, 8), 0x6A5A3A);
            break;
        }
        case 18:  // a block of marbled beef
        case 22:  // and a gilded one, whose marbling is gold on gold
            m.Add(Block({0.06f, 0.035f, 0.045f}, 0.005f), 0xFFFFFF);
            m.picture = id == 22 ? "collection/wagyu_gold.png" : "collection/wagyu.png";
            ProjectUv(m.parts.back(), {1, 0, 0.3f}, {0, 1, 0.7f}, 0.06f);
            break;
        case 19:  // a bonsai pine in its tray
            m.Add(Block({0.07f, 0.012f, 0.045f}, 0.003f), 0x6A3A2A);
            m.Add(Rod(0.01f, 0.05f, 0.005f, 0.003f, 8), 0x5A3A22, RotateZ(12));
            for (Vec3 at : {Vec3(-0.012f, 0.045f, 0), Vec3(0.014f, 0.05f, 0.005f), Vec3(0, 0.062f, -0.004f)})
                m.Add(Ball(0.014f, 10), 0x2E5A2A, Translate(at) * Scale({1.3f, 0.55f, 1.1f}));
            break;
        case 20:  // a small mug of beer
            m.Add(Turned(
                      {{0, 0}, {0.024f, 0}, {0.026f, 0.055f}, {0.024f, 0.055f}, {0.022f, 0.05f}, {0, 0.05f}}),
                  0xE8A020);
            m.Add(Ball(0.024f), 0xFFF8E8, Translate({0, 0.048f, 0}) * Scale({1, 0.35f, 1}));
            m.Add(Rod(0, 0.03f, 0.004f, 0.004f, 8), 0xE8F0F0, Translate({0.03f, 0.012f, 0}));
            break;
        case 21: {  // a golden table grill
            m.Add(Turned({{0.03f, 0},
                          {0.04f, 0.002f},
                          {0.042f, 0.04f},
                          {0.036f, 0.042f},
                          {0.034f, 0.02f},
                          {0, 0.02f}},
                         24),
                  0x9A5A3A);
            for (int i = -3; i <= 3; ++i)
                m.Add(Rod(-0.032f, 0.032f, 0.0012f, 0.0012f, 6), 0x404040,
                      Translate({i * 0.009f, 0.041f, 0}) * RotateX(90));
            break;
        }
        default:  // 23: golden chopsticks on a rest
            return Item(12);
    }
    return m;
}

Image WagyuPicture(uint32_t lean, uint32_t fat) {
    Image image(128, 128);
    image.Paint([&](Vec2 uv) { return Vec4(Mix(Rgb(lean), Rgb(fat), Marbling(uv * 3.0f, 77, 0.6f)), 1); });
    return image;
}

// The icon: the model from a little above and in front, lit as on the table, on a clear ground.
Image Icon(const MeshData& mesh, const Image& picture) {
    Rasteriser r(512, 512);
    Vec3 centre = mesh.bounds.Center(), extent = mesh.bounds.Extents();
    float size = std::max({extent.x, extent.y, extent.z}) * 2;
    r.SetCamera(centre + Vec3(0.55f, 0.75f, -1.1f) * size * 1.9f, centre, 30);
    r.ambient = Vec3(0.5f, 0.46f, 0.42f);
    Material m;
    m.texture = &picture;
    m.smoothness = 0.6f;
    m.specular = 0.3f;
    r.Draw(mesh, Mat4(1.0f), std::span(&m, 1));
    Image icon = r.Result(true).Halved();
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x) {
            Vec4& c = icon.At(x, y);
            if (c.a > 0) c = Vec4(Vec3(c) / c.a, c.a);  // back from premultiplied
        }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    Image white(4, 4, Vec4(1)), wagyu = WagyuPicture(0xA8283A, 0xF2E4DA),
                                golden = WagyuPicture(0xD0902A, 0xFFFFFF);
    recipe.Write("collection/wagyu.png", wagyu);
    recipe.Write("collection/wagyu_gold.png", golden);
    for (int id = 0; id < 24; ++id) {
        Model model = Item(id);
        if (id >= 21) Gild(model);
        MeshData mesh = model.Build();
        char name[32];
        std::snprintf(name, sizeof name, "collection/item_%02d", id);
        recipe.Write(std::string(name) + ".mesh", mesh);
        const Image& picture = model.picture == "collection/wagyu.png"        ? wagyu
                               : model.picture == "collection/wagyu_gold.png" ? golden
                                                                              : white;
        recipe.Write(std::string(name) + ".png", Icon(mesh, picture));
    }
    return recipe.Done();
}
