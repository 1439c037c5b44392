// The headset table's own props: the heat box with its two push buttons, their marks and five level
// lamps, and the bin that stands on the floor beside the table.
#include <cmath>

#include "tools/bake/kit/Occlusion.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;

namespace {

constexpr float SlopeDegrees = 15.6f;

// Swaps the axes so that an outline drawn in x (depth) and z (height) and raised along y becomes a
// solid whose width runs along x: a cyclic turn of the axes, which keeps the winding.
MeshData AlongX(MeshData mesh) {
    Mat4 m(0.0f);
    m[0] = {0, 0, 1, 0};
    m[1] = {1, 0, 0, 0};
    m[2] = {0, 1, 0, 0};
    m[3] = {0, 0, 0, 1};
    Transform(mesh, m);
    return mesh;
}

// The box: 0.22 wide, 0.10 deep, its face sloping down toward the player (+z) from 0.07 to 0.042 high.
MeshData HeatBox() {
    const float front = 0.07f - 0.1f * std::tan(SlopeDegrees * qz::engine::Math::Deg2Rad);
    const Vec2 side[] = {{-0.05f, 0.0f}, {0.05f, 0.0f}, {0.05f, front}, {-0.05f, 0.07f}};
    MeshData body = AlongX(Extrude(side, {.bottom = -0.11f, .top = 0.11f, .bevel = 0.005f, .bevelSteps = 2}));
    ProjectUv(body, {1, 0, 0}, {0, 1, 0}, 0.1f);
    Tint(body, Rgb(0x2A2220));
    // A lighter panel where the buttons sit, a hair above the face.
    MeshData panel = RoundedBox({0.2f, 0.002f, 0.085f}, 0.001f, 1);
    Transform(panel, Translate({0, (0.07f + front) * 0.5f + 0.0006f, 0}) * RotateX(SlopeDegrees));
    ProjectUv(panel, {1, 0, 0}, {0, 0, 1}, 0.1f);
    Tint(panel, Rgb(0x7A1E16));
    const MeshData parts[] = {body, panel};
    MeshData box = Combine(parts);
    BakeSelfOcclusion(box, {.rays = 32, .distance = 0.03f, .strength = 0.5f, .floor = 0.5f});
    return box;
}

// A round push button standing on its base, 34 mm across and 8 mm high.
MeshData Button() {
    const Vec2 profile[] = {{0, 0},           {0.017f, 0},      {0.017f, 0},
                            {0.017f, 0.006f}, {0.015f, 0.008f}, {0, 0.0085f}};
    MeshData button = Lathe(profile, 32);
    ProjectUv(button, {1, 0, 0}, {0, 0, 1}, 0.04f);
    return button;
}

MeshData Bar(float length, float width) {
    MeshData bar = RoundedBox({length, 0.0016f, width}, 0.0007f, 1);
    return bar;
}

MeshData MinusMark() {
    MeshData mark = Bar(0.018f, 0.0045f);
    Transform(mark, Translate({0, 0.0092f, 0}));
    return mark;
}

MeshData PlusMark() {
    MeshData across = Bar(0.018f, 0.0045f), along = Bar(0.0045f, 0.018f);
    const MeshData parts[] = {across, along};
    MeshData mark = Combine(parts);
    Transform(mark, Translate({0, 0.0092f, 0}));
    return mark;
}

// A small glass dome for a level lamp.
MeshData Lamp() {
    std::vector<Vec2> profile{{0, 0}, {0.0065f, 0}, {0.0065f, 0}};
    for (int i = 0; i <= 6; ++i) {
        const float a = static_cast<float>(i) / 6 * qz::engine::Math::Pi * 0.5f;
        profile.push_back({0.0065f * std::cos(a), 0.0005f + 0.004f * std::sin(a)});
    }
    MeshData lamp = Lathe(profile, 20);
    ProjectUv(lamp, {1, 0, 0}, {0, 0, 1}, 0.02f);
    return lamp;
}

// The bin: a slightly tapered enamel pail, base radius 0.2 on the floor, rim 0.58 up, open at the top.
MeshData TrashCan() {
    const Vec2 outside[] = {{0, 0},          {0.19f, 0},      {0.19f, 0},      {0.2f, 0.012f},
                            {0.2f, 0.012f},  {0.215f, 0.55f}, {0.215f, 0.55f}, {0.226f, 0.562f},
                            {0.226f, 0.58f}, {0.21f, 0.584f}, {0.204f, 0.575f}};
    MeshData shell = Lathe(outside, 40);
    ProjectUv(shell, {1, 0, 0}, {0, 1, 0}, 0.5f);
    Tint(shell, Rgb(0x2E5C4C));
    const Vec2 inside[] = {{0.204f, 0.575f}, {0.19f, 0.05f}, {0.19f, 0.05f}, {0, 0.05f}};
    MeshData inner = Lathe(inside, 40);
    ProjectUv(inner, {1, 0, 0}, {0, 1, 0}, 0.5f);
    Tint(inner, Rgb(0x1A2E28));
    // Two darker bands round the body, as pressed rings on a pail.
    std::vector<MeshData> parts{shell, inner};
    for (float y : {0.16f, 0.42f}) {
        const float r = 0.2f + 0.015f * (y - 0.012f) / 0.538f + 0.003f;
        const Vec2 band[] = {
            {r - 0.003f, y - 0.01f}, {r, y - 0.006f}, {r, y + 0.006f}, {r - 0.003f, y + 0.01f}};
        MeshData ring = Lathe(band, 40);
        ProjectUv(ring, {1, 0, 0}, {0, 1, 0}, 0.5f);
        Tint(ring, Rgb(0x22463A));
        parts.push_back(ring);
    }
    MeshData can = Combine(parts);
    BakeSelfOcclusion(can, {.rays = 32, .distance = 0.25f, .strength = 0.7f, .floor = 0.25f});
    return can;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    recipe.Write("vr/heat_box.mesh", HeatBox());
    recipe.Write("vr/heat_button.mesh", Button());
    recipe.Write("vr/heat_mark_minus.mesh", MinusMark());
    recipe.Write("vr/heat_mark_plus.mesh", PlusMark());
    recipe.Write("vr/heat_lamp.mesh", Lamp());
    recipe.Write("vr/trash_can.mesh", TrashCan());
    return recipe.Done();
}
