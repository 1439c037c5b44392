// Meat darts: the dart board (its painted face, the cabinet around it and the bracket that reaches the
// wall), the wires and ceiling plates it and its scoreboard hang from when called down, and the call
// button that stands on the table. The board faces +z with its face at z = 0 and its centre at the
// origin, in the board's own units (the game shows it at twice this size); the button's top slopes up
// away from the player, who sits toward +z.
#include <cmath>

#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;

namespace {

constexpr float FaceRadius = 0.345f;
constexpr float Pi = 3.14159265f;

// The disc of the face, its picture mapped with u to the thrower's right (-x) and v up.
MeshData FaceDisc() {
    MeshBuilder b;
    const int steps = 120;
    const Vec3 n{0, 0, 1};
    auto uv = [](Vec3 p) { return Vec2(0.5f - p.x / (2 * FaceRadius), 0.5f + p.y / (2 * FaceRadius)); };
    for (int i = 0; i < steps; ++i) {
        const float a0 = 2 * Pi * static_cast<float>(i) / steps,
                    a1 = 2 * Pi * static_cast<float>(i + 1) / steps;
        const Vec3 c{0, 0, 0}, p0{FaceRadius * std::cos(a0), FaceRadius * std::sin(a0), 0},
            p1{FaceRadius * std::cos(a1), FaceRadius * std::sin(a1), 0};
        FacingTriangle(b, c, p0, p1, n, uv(c), uv(p0), uv(p1));
    }
    return b.Finish();
}

// A tube about z between two depths, facing out (or in).
void Tube(MeshBuilder& b, float radius, float z0, float z1, bool inward, int steps = 96) {
    for (int i = 0; i < steps; ++i) {
        const float a0 = 2 * Pi * static_cast<float>(i) / steps,
                    a1 = 2 * Pi * static_cast<float>(i + 1) / steps;
        const Vec3 d0{std::cos(a0), std::sin(a0), 0}, d1{std::cos(a1), std::sin(a1), 0};
        const Vec3 out = (d0 + d1) * (inward ? -0.5f : 0.5f);
        FacingQuad(b, d0 * radius + Vec3(0, 0, z0), d0 * radius + Vec3(0, 0, z1),
                   d1 * radius + Vec3(0, 0, z1), d1 * radius + Vec3(0, 0, z0), out);
    }
}

// A flat ring at depth z between two radii, facing +z or -z.
void Annulus(MeshBuilder& b, float inner, float outer, float z, float facing, int steps = 96) {
    for (int i = 0; i < steps; ++i) {
        const float a0 = 2 * Pi * static_cast<float>(i) / steps,
                    a1 = 2 * Pi * static_cast<float>(i + 1) / steps;
        const Vec3 d0{std::cos(a0), std::sin(a0), 0}, d1{std::cos(a1), std::sin(a1), 0}, dz{0, 0, z};
        FacingQuad(b, d0 * inner + dz, d0 * outer + dz, d1 * outer + dz, d1 * inner + dz, {0, 0, facing});
    }
}

// The black cabinet: a raised rim round the face, its side, the back, and a bracket back to the wall.
MeshData Cabinet() {
    MeshBuilder b;
    const float rimIn = FaceRadius, rimOut = 0.372f, front = 0.014f, back = -0.045f;
    Annulus(b, rimIn, rimOut, front, 1);
    Tube(b, rimIn, 0.0f, front, true);
    Tube(b, rimOut, back, front, false);
    Annulus(b, 0.0f, rimOut, back, -1);
    MeshData cabinet = b.Finish();
    // The bracket reaches 0.14 behind the face, where the wall is.
    MeshData bracket = RoundedBox({0.30f, 0.30f, 0.14f + back}, 0.01f, 2);
    Transform(bracket, Translate({0, 0, (back - 0.14f) / 2}));
    std::vector<MeshData> parts{cabinet, bracket};
    return Combine(parts);
}

// The spider: thin wire rings on the ring radii and spokes between the segments, raised off the face.
MeshData Spider() {
    std::vector<MeshData> parts;
    const float lift = 0.0025f, w = 0.0022f;
    for (float r : {0.025f, 0.05f, 0.15f, 0.18f, 0.27f, 0.30f}) {
        MeshBuilder b;
        Annulus(b, r - w / 2, r + w / 2, lift, 1, 120);
        parts.push_back(b.Finish());
    }
    for (int k = 0; k < 20; ++k) {
        const float a = (static_cast<float>(k) * 18 - 9) * Pi / 180;
        const Vec3 d{-std::sin(a), std::cos(a), 0}, side{std::cos(a), std::sin(a), 0};
        MeshBuilder b;
        const Vec3 p0 = d * 0.05f + Vec3(0, 0, lift), p1 = d * 0.30f + Vec3(0, 0, lift);
        FacingQuad(b, p0 - side * (w / 2), p1 - side * (w / 2), p1 + side * (w / 2), p0 + side * (w / 2),
                   {0, 0, 1});
        parts.push_back(b.Finish());
    }
    return Combine(parts);
}

// The painted face: black and cream singles, red and green doubles and trebles, the two bulls, the
// black number ring outside the doubles. Segment 20 is black with a red double, as on every board.
Image FacePicture() {
    Image image(1024, 1024);
    const Vec3 black = Rgb(0x1A1614), cream = Rgb(0xEADBB8), red = Rgb(0xB8261E), green = Rgb(0x1E7A3A);
    image.Paint([&](Vec2 uv) {
        const float x = (uv.x - 0.5f) * 2 * FaceRadius, y = (uv.y - 0.5f) * 2 * FaceRadius;
        const float r = std::sqrt(x * x + y * y);
        float angle = std::atan2(x, y) * 180 / Pi + 9;
        angle -= std::floor(angle / 360) * 360;
        const int k = std::clamp(static_cast<int>(angle / 18), 0, 19);
        const bool dark = k % 2 == 0;
        Vec3 c;
        if (r < 0.025f)
            c = red;
        else if (r < 0.05f)
            c = green;
        else if (r < 0.15f || (r >= 0.18f && r < 0.27f))
            c = dark ? black : cream;
        else if (r < 0.30f)
            c = dark ? red : green;
        else
            c = black;
        // A little sisal fibre in the painted areas.
        const float fibre = Fbm(Vec2(x, y) * 180.0f, 3, 401, 0) * 0.06f;
        if (r < 0.30f) c = c * (0.97f + fibre);
        return Vec4(c, 1);
    });
    return image;
}

// The wires a piece hangs from: two from its top to `mountTop`, and the plate at the ceiling.
MeshData HangWires(float from, float mountTop, float spread) {
    std::vector<MeshData> parts;
    for (float x : {-spread, spread}) {
        MeshData wire = Rod(from, mountTop, 0.003f, 0.003f, 6);
        Transform(wire, Translate({x, 0, -0.02f}));
        parts.push_back(wire);
    }
    return Combine(parts);
}

MeshData CeilingPlate(float mountTop, float spread) {
    std::vector<MeshData> parts;
    for (float x : {-spread, spread}) {
        MeshData plate = Rod(mountTop - 0.012f, mountTop, 0.03f, 0.03f, 16);
        Transform(plate, Translate({x, 0, -0.02f}));
        parts.push_back(plate);
    }
    return Combine(parts);
}

// ---- The call button: a wedge whose top rises 14.66 degrees away from the player ----
constexpr float Slope = 14.66f * Pi / 180;
constexpr float ButtonHalfW = 0.08f, ButtonHalfD = 0.065f, FrontHeight = 0.03f;

float TopAt(float z) {
    return FrontHeight + (ButtonHalfD - z) * std::tan(Slope);
}

MeshData ButtonBody() {
    MeshBuilder b;
    const float hx = ButtonHalfW, hz = ButtonHalfD;
    const Vec3 fl{hx, 0, hz}, fr{-hx, 0, hz}, bl{hx, 0, -hz}, br{-hx, 0, -hz};
    const Vec3 up{0, 1, 0};
    const Vec3 tfl = fl + up * TopAt(hz), tfr = fr + up * TopAt(hz), tbl = bl + up * TopAt(-hz),
               tbr = br + up * TopAt(-hz);
    const Vec3 slopeNormal{0, std::cos(Slope), std::sin(Slope)};
    FacingQuad(b, tfl, tbl, tbr, tfr, slopeNormal);
    FacingQuad(b, fl, tfl, tfr, fr, {0, 0, 1});
    FacingQuad(b, bl, br, tbr, tbl, {0, 0, -1});
    FacingQuad(b, fl, bl, tbl, tfl, {1, 0, 0});
    FacingQuad(b, fr, tfr, tbr, br, {-1, 0, 0});
    FacingQuad(b, fl, fr, br, bl, {0, -1, 0});
    return b.Finish();
}

// A part on the slope at depth z (along the slope's foot), raised `lift` off it. A positive turn about
// x tips up toward +z, as the slope's normal leans toward the player.
Mat4 OnSlope(float z, float lift) {
    return Translate({0, TopAt(z), z}) * RotateX(14.66f) * Translate({0, lift, 0});
}

MeshData ButtonCap() {
    const Vec2 profile[] = {{0.0f, 0.0f}, {0.026f, 0.0f}, {0.026f, 0.008f}, {0.022f, 0.012f}, {0.0f, 0.012f}};
    MeshData cap = Lathe(profile, 32);
    Transform(cap, OnSlope(-0.018f, 0.0f));
    return cap;
}

MeshData ButtonMark() {
    MeshBuilder b;
    // A white arrow pointing down, on the cap's top.
    const Vec3 n{0, 1, 0};
    FacingTriangle(b, {0.0f, 0, -0.011f}, {0.010f, 0, 0.004f}, {-0.010f, 0, 0.004f}, n);
    FacingQuad(b, {0.004f, 0, 0.004f}, {0.004f, 0, 0.012f}, {-0.004f, 0, 0.012f}, {-0.004f, 0, 0.004f}, n);
    MeshData mark = b.Finish();
    Transform(mark, OnSlope(-0.018f, 0.0125f) * RotateY(180));
    return mark;
}

MeshData LampRing() {
    MeshBuilder b;
    for (int i = 0; i < 48; ++i) {
        const float a0 = 2 * Pi * static_cast<float>(i) / 48, a1 = 2 * Pi * static_cast<float>(i + 1) / 48;
        const Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        FacingQuad(b, d0 * 0.029f, d0 * 0.036f, d1 * 0.036f, d1 * 0.029f, {0, 1, 0});
    }
    MeshData ring = b.Finish();
    Transform(ring, OnSlope(-0.018f, 0.0015f));
    return ring;
}

MeshData LabelPlate() {
    MeshData plate = RoundedBox({0.116f, 0.002f, 0.034f}, 0.0008f, 1);
    Transform(plate, OnSlope(0.038f, 0.001f));
    return plate;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    std::vector<PropMesh> meshes;
    meshes.push_back({"board_face", FaceDisc(), false});
    meshes.push_back({"board_cabinet", Cabinet(), true});
    meshes.push_back({"board_spider", Spider(), false});
    // The board hangs at twice its size; its top is 0.69 above its centre.
    meshes.push_back({"hang_board_wires", HangWires(0.69f, 3.1946f, 0.36f), false});
    meshes.push_back({"hang_board_mount", CeilingPlate(3.1946f, 0.36f), false});
    meshes.push_back({"hang_scoreboard_wires", HangWires(0.542f, 3.142f, 0.40f), false});
    meshes.push_back({"hang_scoreboard_mount", CeilingPlate(3.142f, 0.40f), false});
    meshes.push_back({"button_body", ButtonBody(), true});
    meshes.push_back({"button_cap", ButtonCap(), false});
    meshes.push_back({"button_mark", ButtonMark(), false});
    meshes.push_back({"button_lamp", LampRing(), false});
    meshes.push_back({"button_label", LabelPlate(), false});
    WritePropMeshes(recipe, "darts", std::move(meshes));
    recipe.Write("darts/board_face.png", FacePicture());
    return recipe.Done();
}
