// The restaurant round the table: plaster walls over wooden wainscots, trim rails, a plank floor, a
// slatted ceiling, menu strips, ducts, paper lanterns and the other guests' tables. Everything is
// given in the room's own coordinates (its root at y 0, the grill's centre at x = z = 0).
#include <cmath>

#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;
using qz::engine::Math::Clamp01;
using qz::engine::Math::Pi;

namespace {

constexpr float HalfX = 3.50f, HalfZ = 2.30f;  // inner wall faces
constexpr float FloorY = -0.72f, CeilingY = 2.28f;
constexpr float Rails[] = {0.20f, 1.48f, 2.12f};

// A flat rectangle facing `normal`, spanning `size` along its two in-plane axes, in cells for the
// occlusion to vary across; uvs in metres.
MeshData Panel(Vec3 centre, Vec3 normal, Vec3 along, Vec2 size, int cellsU, int cellsV) {
    Vec3 up = glm::cross(normal, along);
    MeshBuilder b;
    for (int j = 0; j <= cellsV; ++j)
        for (int i = 0; i <= cellsU; ++i) {
            Vec2 f(static_cast<float>(i) / cellsU - 0.5f, static_cast<float>(j) / cellsV - 0.5f);
            Vec3 p = centre + along * (f.x * size.x) + up * (f.y * size.y);
            b.Vertex(p, normal, Vec2(glm::dot(p, along), glm::dot(p, up)));
        }
    uint32_t w = static_cast<uint32_t>(cellsU + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(cellsV); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(cellsU); ++i) {
            uint32_t a = j * w + i;
            MeshData& m = b.Mesh();
            Vec3 face = glm::cross(m.positions[a + 1] - m.positions[a], m.positions[a + w] - m.positions[a]);
            if (glm::dot(face, normal) >= 0)
                b.Quad(a, a + 1, a + w + 1, a + w);
            else
                b.Quad(a, a + w, a + w + 1, a + 1);
        }
    return b.Finish();
}

struct Wall {
    const char* side;
    Vec3 normal;  // into the room
    Vec3 along;
    float length;
    bool menus;
};

const Wall Walls[] = {{"N", {0, 0, -1}, {-1, 0, 0}, 2 * HalfX, true},
                      {"S", {0, 0, 1}, {1, 0, 0}, 2 * HalfX, true},
                      {"E", {-1, 0, 0}, {0, 0, 1}, 2 * HalfZ, false},
                      {"W", {1, 0, 0}, {0, 0, -1}, 2 * HalfZ, false}};

Vec3 WallPoint(const Wall& w, float u, float y, float out = 0) {
    Vec3 base = -w.normal * (std::abs(w.normal.x) > 0 ? HalfX : HalfZ);
    return base + w.along * u + Vec3(0, y, 0) + w.normal * out;
}

// Plaster above the wainscot (slot 0), the three rails (slot 1) and, on the long walls, a row of
// menu strips between the upper rails (slot 2).
MeshData WallMesh(const Wall& w) {
    float h = CeilingY - Rails[0];
    MeshData wall = Panel(WallPoint(w, 0, Rails[0] + h * 0.5f), w.normal, w.along, {w.length, h}, 12, 5);
    std::vector<MeshData> rails;
    for (float y : Rails) {
        Vec3 size = glm::abs(w.along) * w.length + Vec3(0, 0.05f, 0) + glm::abs(w.normal) * 0.03f;
        rails.push_back(Box(WallPoint(w, 0, y, 0.015f), size));
    }
    MeshData rail = Combine(rails);
    ProjectUv(rail, w.along, {0, 1, 0}, 1.0f);
    wall.Append(rail);
    if (w.menus) {
        std::vector<MeshData> strips;
        int index = 0;
        for (float u = -3.1f; u <= 3.11f; u += 0.21f, ++index) {
            if (std::abs(u) < 0.45f) continue;  // a gap in the middle, over the result board
            float top = Rails[2] - 0.035f, height = 0.52f - 0.04f * (index % 3);
            MeshData strip =
                Panel(WallPoint(w, u, top - height * 0.5f, 0.004f), w.normal, w.along, {0.15f, height}, 1, 1);
            // Each strip shows one of eight columns of the menu picture.
            for (size_t i = 0; i < strip.positions.size(); ++i) {
                // The walls' `along` runs to a viewer's left, so the picture's columns run against it.
                float su = i % 2 == 0 ? 1.0f : 0.0f, sv = i < 2 ? 0.0f : 1.0f;
                strip.uvs[i] = Vec2((static_cast<float>(index % 8) + 0.06f + su * 0.88f) / 8.0f, sv);
            }
            strips.push_back(strip);
        }
        wall.Append(Combine(strips));
    }
    return wall;
}

MeshData Wainscot(const Wall& w) {
    float h = Rails[0] - FloorY;
    MeshData panel =
        Panel(WallPoint(w, 0, FloorY + h * 0.5f, 0.012f), w.normal, w.along, {w.length, h}, 12, 2);
    MeshData skirting = Box(WallPoint(w, 0, FloorY + 0.04f, 0.02f),
                            glm::abs(w.along) * w.length + Vec3(0, 0.08f, 0) + glm::abs(w.normal) * 0.02f);
    ProjectUv(skirting, w.along, {0, 1, 0}, 1.0f);
    panel.Append(skirting, Mat4(1.0f), true);
    return panel;
}

// A tall cylinder from the ceiling with a hood at its foot, over a table.
MeshData Duct(Vec3 at, float bottom) {
    const Vec2 profile[] = {{0.22f, bottom},         {0.22f, bottom},         {0.23f, bottom + 0.02f},
                            {0.23f, bottom + 0.02f}, {0.10f, bottom + 0.16f}, {0.09f, bottom + 0.18f},
                            {0.09f, CeilingY},       {0.09f, CeilingY}};
    MeshData duct = Lathe(profile, 20);
    // The inside of the hood, seen from below.
    const Vec2 inside[] = {{0.085f, bottom + 0.17f}, {0.215f, bottom + 0.005f}};
    MeshData under = Lathe(inside, 20);
    duct.Append(under, Mat4(1.0f), true);
    for (Vec2& uv : duct.uvs) uv *= Vec2(2, 3);
    Transform(duct, Translate({at.x, 0, at.z}));
    return duct;
}

// A paper lantern: a round body with wooden caps top and bottom, hung on a cord.
MeshData Lantern(Vec3 at) {
    std::vector<Vec2> profile = {
        {0, -0.2f}, {0.075f, -0.2f}, {0.075f, -0.2f}, {0.075f, -0.17f}, {0.075f, -0.17f}};
    for (int i = 1; i < 7; ++i) {
        float a = Pi * (i / 7.0f - 0.5f);
        profile.push_back({0.075f + 0.085f * std::cos(a), -0.17f + 0.17f * (std::sin(a) + 1)});
    }
    profile.insert(profile.end(), {{0.075f, 0.17f},
                                   {0.075f, 0.17f},
                                   {0.075f, 0.2f},
                                   {0.075f, 0.2f},
                                   {0.006f, 0.2f},
                                   {0.006f, 0.2f},
                                   {0.006f, 0.6f},
                                   {0, 0.6f}});
    MeshData lantern = Lathe(profile, 12);
    Transform(lantern, Translate(at));
    return lantern;
}

MeshData OtherTable(Vec3 at) {
    std::vector<MeshData> parts;
    parts.push_back(Box({0, -0.0175f, 0}, {0.72f, 0.035f, 1.3f}, 0.008f));
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            parts.push_back(
                Box({sx * 0.29f, (FloorY - 0.035f) * 0.5f, sz * 0.56f}, {0.05f, -FloorY - 0.035f, 0.05f}));
    // Its grill: a clay ring in the top.
    const Vec2 pot[] = {{0.2f, 0.0f}, {0.2f, 0.01f}, {0.18f, 0.01f}, {0.17f, -0.03f}, {0, -0.03f}};
    parts.push_back(Lathe(pot, 20));
    // Benches on both sides.
    for (float sx : {-1.0f, 1.0f}) {
        parts.push_back(Box({sx * 0.56f, -0.30f, 0}, {0.32f, 0.04f, 1.2f}, 0.008f));
        for (float sz : {-1.0f, 1.0f})
            parts.push_back(
                Box({sx * 0.56f, (FloorY - 0.32f) * 0.5f, sz * 0.5f}, {0.28f, -0.32f - FloorY, 0.04f}));
    }
    MeshData table = Combine(parts);
    ProjectUv(table, {1, 0, 0}, {0.2f, 0.5f, 1}, 1.2f);
    Transform(table, Translate(at));
    return table;
}

Image PlasterTexture() {
    Image image(512, 512);
    image.Paint([](Vec2 uv) {
        float n = Fbm(uv * 8.0f, 5, 201, 8) * 0.5f + 0.5f;
        float straw = Fibres(Vec2(uv.x * 40, uv.y * 3) + Vec2(n * 3), 202);  // fibres in the clay plaster
        Vec3 c = Mix(Rgb(0xD8C4A2), Rgb(0xE8D8BA), n);
        c = Mix(c, Rgb(0xB89870), Smoothstep(0.8f, 0.95f, straw) * 0.35f);
        return Vec4(c, 1);
    });
    return image;
}

// Dark stained boards: the wainscot, rails and ceiling share it.
Image DarkWoodTexture() {
    Image image(512, 512);
    image.Paint([](Vec2 uv) {
        int board = static_cast<int>(uv.x * 4);
        float grain = WoodGrain(Vec2(uv.y * 3, uv.x * 4 + board * 1.7f), 210 + board, 0);
        Vec3 c = Mix(Rgb(0x4A2E1C), Rgb(0x2E1C12), grain);
        c *= 0.92f + 0.08f * Hash01(board, 0, 211);
        float seam = std::abs(uv.x * 4 - std::round(uv.x * 4));
        c = Mix(c, Rgb(0x140C08), 1 - Smoothstep(0.0f, 0.02f, seam));
        return Vec4(c, 1);
    });
    return image;
}

Image FloorTexture() {
    Image image(512, 512);
    image.Paint([](Vec2 uv) {
        // Planks 0.25 m wide in a one-metre tile, their ends staggered.
        int row = static_cast<int>(uv.y * 4);
        float shift = Hash01(row, 1, 221) * 0.5f;
        float along = uv.x + shift;
        int plank = static_cast<int>(std::floor(along * 2));
        float grain = WoodGrain(Vec2(along * 4, uv.y * 4 + plank * 2.3f), 222 + plank * 7 + row, 0);
        Vec3 c = Mix(Rgb(0x4E3626), Rgb(0x3A281A), grain) * (0.9f + 0.15f * Hash01(plank, row, 223));
        float sideSeam = std::abs(uv.y * 4 - std::round(uv.y * 4));
        float endSeam = std::abs(along * 2 - std::round(along * 2));
        float seam = std::min(sideSeam, endSeam * 0.5f);
        c = Mix(c, Rgb(0x1E140C), 1 - Smoothstep(0.0f, 0.012f, seam));
        return Vec4(c, 1);
    });
    return image;
}

Image LanternTexture() {
    Image image(128, 256);
    image.Paint([](Vec2 uv) {
        float ribs = 0.85f + 0.15f * std::abs(std::sin(uv.y * Pi * 26));
        Vec3 c = Rgb(0xD8301E) * ribs;
        // Black caps at both ends and a ring mark on the front.
        if (uv.y < 0.12f || uv.y > 0.9f) c = Rgb(0x1A1410);
        float mark = glm::length(Vec2((uv.x - 0.25f) * 3.0f, uv.y - 0.5f));
        if (std::abs(mark - 0.08f) < 0.015f) c = Rgb(0x1A1410);
        return Vec4(c, 1);
    });
    return image;
}

Image MetalTexture() {
    Image image(128, 128);
    image.Paint([](Vec2 uv) {
        float n = Fbm(uv * 6.0f, 4, 241, 6) * 0.5f + 0.5f;
        float seam = std::abs(uv.y * 4 - std::round(uv.y * 4));
        Vec3 c = Mix(Rgb(0x5E5C58), Rgb(0x74706A), n);
        c = Mix(c, Rgb(0x4A4844), 1 - Smoothstep(0.0f, 0.03f, seam));
        return Vec4(c, 1);
    });
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    struct Named {
        std::string name;
        MeshData mesh;
        float reach;
    };
    std::vector<Named> meshes;
    for (const Wall& w : Walls) {
        meshes.push_back({std::string("Wall_") + w.side, WallMesh(w), 0.6f});
        meshes.push_back({std::string("Wainscot_") + w.side, Wainscot(w), 0.5f});
    }
    meshes.push_back(
        {"Floor", Panel({0, FloorY, 0}, {0, 1, 0}, {1, 0, 0}, {2 * HalfX, 2 * HalfZ}, 14, 9), 0.6f});
    meshes.push_back(
        {"Ceiling", Panel({0, CeilingY, 0}, {0, -1, 0}, {1, 0, 0}, {2 * HalfX, 2 * HalfZ}, 7, 5), 0.6f});
    // The other guests' tables stand by the short walls, clear of where the result board drops.
    const Vec3 others[] = {{-2.5f, 0, -1.05f}, {-2.5f, 0, 1.05f}, {2.5f, 0, -1.05f}, {2.5f, 0, 1.05f}};
    for (int i = 0; i < 4; ++i) {
        meshes.push_back({"OtherTable_" + std::to_string(i), OtherTable(others[i]), 0.3f});
        meshes.push_back({"Duct_" + std::to_string(i + 1), Duct(others[i], 1.25f), 0.2f});
    }
    meshes.push_back({"Duct_0", Duct({0, 0, 0}, 1.05f), 0.2f});
    const Vec3 lanterns[] = {{-1.9f, 1.95f, -1.9f}, {1.9f, 1.95f, -1.9f}, {-1.9f, 1.95f, 1.9f},
                             {1.9f, 1.95f, 1.9f},   {-3.1f, 1.7f, 0.0f},  {3.1f, 1.7f, 0.0f}};
    for (int i = 0; i < 6; ++i)
        meshes.push_back({"Lantern_" + std::to_string(i), Lantern(lanterns[i]), 0.1f});

    // Occlusion against the whole room and the centre table's footprint.
    Occluders scene;
    for (const Named& m : meshes) scene.Add(m.mesh);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            scene.Add(Box({sx * 0.82f, -0.38f, sz * 0.37f}, {0.06f, 0.69f, 0.06f}));
    scene.Add(Box({0, -0.02f, 0}, {1.8f, 0.035f, 0.88f}));
    for (Named& m : meshes) {
        BakeOcclusion(m.mesh, scene, {.rays = 48, .distance = m.reach, .strength = 0.8f, .floor = 0.3f});
        recipe.Write("room/" + m.name + ".mesh", std::move(m.mesh));
    }
    recipe.Write("room/plaster.png", PlasterTexture());
    recipe.Write("room/dark_wood.png", DarkWoodTexture());
    recipe.Write("room/floor.png", FloorTexture());
    // The menu strips' picture, room/menu.png, is a drawing among the assets, in the game's brush face.
    recipe.Write("room/lantern.png", LanternTexture());
    recipe.Write("room/metal.png", MetalTexture());
    return recipe.Done();
}
