// What ends a headset match: the LED leaderboard that comes down from the ceiling, and the small stand
// with the Replay and Title buttons, which is the grill's lid when it falls onto the grate and rises out
// of the table otherwise.
//
// The leaderboard faces +z with the middle of its top edge at the origin; it hangs below y = 0 and its
// cables reach 3 m up through the ceiling to the plates that sit on it. The stand faces +z (toward the
// player), its foot at y = 0; the lid is the lowest 23 mm, and the buttons sit on a top that rises
// 15.95 degrees away from the player, with their signs on a front tilted back 28 degrees.
#include <cmath>

#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;

namespace {

constexpr float Pi = 3.14159265f;

// ---- The leaderboard: 2.394 x 1.359 ----
constexpr float BoardW = 2.394f, BoardH = 1.359f, BoardDepth = 0.07f;
constexpr float Pitch = 0.0029f;  // m a lamp dot
const Vec2 MainFace{768 * Pitch, 373 * Pitch};
const Vec2 TickerFace{768 * Pitch, 32 * Pitch};
constexpr float MainY = -0.045f - 373 * Pitch / 2;
constexpr float TickerY = MainY - 373 * Pitch / 2 - 0.035f - 32 * Pitch / 2;
constexpr float CableX = 0.95f, CableTop = 3.0f;

MeshData LeaderboardBody() {
    MeshData frame = Box({0, -BoardH / 2, BoardDepth / 2}, {BoardW, BoardH, BoardDepth}, 0.02f, 2);
    // A crest along the top with the two eyes the cables hang from.
    std::vector<MeshData> parts{frame,
                                Box({0, 0.02f, BoardDepth / 2}, {BoardW * 0.6f, 0.04f, 0.05f}, 0.01f, 2)};
    for (float x : {-CableX, CableX}) {
        MeshData eye = Rod(0.0f, 0.05f, 0.018f, 0.012f, 12);
        Transform(eye, Translate({x, 0, BoardDepth / 2}));
        parts.push_back(eye);
    }
    // Brass strips round the two faces, and a gold rule between them.
    std::vector<MeshData> trims{
        Box({0, MainY, BoardDepth + 0.001f}, {MainFace.x + 0.036f, MainFace.y + 0.036f, 0.003f}),
        Box({0, TickerY, BoardDepth + 0.001f}, {TickerFace.x + 0.036f, TickerFace.y + 0.03f, 0.003f}),
        Box({0, -BoardH + 0.035f, BoardDepth + 0.001f}, {BoardW * 0.5f, 0.01f, 0.003f}),
    };
    std::vector<MeshData> both{Combine(parts), Combine(trims)};
    return Combine(both, false);
}

MeshData LeaderboardCables() {
    std::vector<MeshData> parts;
    for (float x : {-CableX, CableX}) {
        MeshData cable = Rod(0.05f, CableTop, 0.005f, 0.005f, 8);
        Transform(cable, Translate({x, 0, BoardDepth / 2}));
        parts.push_back(cable);
    }
    return Combine(parts);
}

MeshData CeilingPlates() {
    std::vector<MeshData> parts;
    for (float x : {-CableX, CableX}) {
        MeshData plate = Rod(CableTop - 0.015f, CableTop, 0.045f, 0.04f, 16);
        Transform(plate, Translate({x, 0, BoardDepth / 2}));
        parts.push_back(plate);
        MeshData hook = Rod(CableTop - 0.05f, CableTop - 0.015f, 0.012f, 0.016f, 10);
        Transform(hook, Translate({x, 0, BoardDepth / 2}));
        parts.push_back(hook);
    }
    return Combine(parts);
}

MeshData BoardLamp() {
    const Vec2 profile[] = {{0.0f, 0.0f}, {0.016f, 0.0f}, {0.016f, 0.005f}, {0.011f, 0.011f}, {0.0f, 0.013f}};
    MeshData lamp = Lathe(profile, 16);
    Transform(lamp, Translate({BoardW / 2 - 0.08f, -BoardH + 0.035f, BoardDepth}) * RotateX(90));
    return lamp;
}

// ---- The button stand ----
constexpr float StandBase = 0.023f;  // the lid's height: the part sunk into the table
constexpr float BodyHalfW = 0.175f, BodyHalfD = 0.065f, FrontHeight = 0.06f;
constexpr float SignTilt = 28 * Pi / 180, Slope = 15.95f * Pi / 180;
constexpr float ButtonX = 0.085f, ButtonRadius = 0.036f, ButtonHeight = 0.016f;
const float FrontTopZ = BodyHalfD - FrontHeight * std::tan(SignTilt);

float TopAt(float z) {
    return StandBase + FrontHeight + (FrontTopZ - z) * std::tan(Slope);
}

MeshData StandBody() {
    MeshBuilder b;
    const float hx = BodyHalfW, y0 = StandBase, zf = BodyHalfD, zb = -BodyHalfD;
    const float yf = StandBase + FrontHeight, yb = TopAt(zb);
    for (float sx : {1.0f, -1.0f}) {
        // The side: the foot, the tilted front, the sloping top and the back.
        const Vec3 n{sx, 0, 0};
        const float x = sx * hx;
        FacingQuad(b, {x, y0, zf}, {x, yf, FrontTopZ}, {x, yb, zb}, {x, y0, zb}, n);
    }
    const Vec3 frontN{0, std::sin(SignTilt), std::cos(SignTilt)};
    FacingQuad(b, {hx, y0, zf}, {hx, yf, FrontTopZ}, {-hx, yf, FrontTopZ}, {-hx, y0, zf}, frontN);
    const Vec3 topN{0, std::cos(Slope), std::sin(Slope)};
    FacingQuad(b, {hx, yf, FrontTopZ}, {hx, yb, zb}, {-hx, yb, zb}, {-hx, yf, FrontTopZ}, topN);
    FacingQuad(b, {hx, y0, zb}, {hx, yb, zb}, {-hx, yb, zb}, {-hx, y0, zb}, {0, 0, -1});
    FacingQuad(b, {hx, y0, zf}, {-hx, y0, zf}, {-hx, y0, zb}, {hx, y0, zb}, {0, -1, 0});
    MeshData wedge = b.Finish();
    // A plinth under the wedge, a little wider, that stands on the lid or on the table.
    std::vector<MeshData> parts{
        wedge, Box({0, StandBase + 0.004f, 0}, {2 * hx + 0.02f, 0.008f, 2 * BodyHalfD + 0.02f}, 0.003f, 1)};
    return Combine(parts);
}

// On the sloping top at (x, z), raised `lift` off it.
Mat4 OnTop(float x, float z, float lift) {
    return Translate({x, TopAt(z), z}) * RotateX(15.95f) * Translate({0, lift, 0});
}

// On the tilted front at x, `up` along the face from its foot, raised `lift` off it.
Mat4 OnFront(float x, float up, float lift) {
    const Vec3 along{0, std::cos(SignTilt), -std::sin(SignTilt)};
    const Vec3 at = Vec3(x, StandBase, BodyHalfD) + along * up;
    return Translate(at) * RotateX(90 - 28.0f) * Translate({0, lift, 0});
}

constexpr float ButtonZ = -0.012f;

MeshData ButtonCap(float x) {
    const Vec2 profile[] = {{0.0f, 0.0f},
                            {ButtonRadius, 0.0f},
                            {ButtonRadius, ButtonHeight - 0.005f},
                            {ButtonRadius - 0.005f, ButtonHeight},
                            {0.0f, ButtonHeight}};
    MeshData cap = Lathe(profile, 36);
    Transform(cap, OnTop(x, ButtonZ, 0.0f));
    return cap;
}

// A circular arrow: Replay.
MeshData ReplayMark(float x) {
    MeshBuilder b;
    const Vec3 n{0, 1, 0};
    const float r0 = 0.011f, r1 = 0.017f;
    const int steps = 20;
    for (int i = 0; i < steps; ++i) {
        const float a0 = 0.35f * Pi + 1.5f * Pi * static_cast<float>(i) / steps;
        const float a1 = 0.35f * Pi + 1.5f * Pi * static_cast<float>(i + 1) / steps;
        const Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        FacingQuad(b, d0 * r0, d0 * r1, d1 * r1, d1 * r0, n);
    }
    const float end = 0.35f * Pi;
    const Vec3 d{std::cos(end), 0, std::sin(end)}, t{-std::sin(end), 0, std::cos(end)};
    FacingTriangle(b, d * (r0 - 0.005f), d * (r1 + 0.005f), d * ((r0 + r1) / 2) - t * 0.009f, n);
    MeshData mark = b.Finish();
    Transform(mark, OnTop(x, ButtonZ, ButtonHeight + 0.0005f));
    return mark;
}

// A little house: back to the title.
MeshData TitleMark(float x) {
    MeshBuilder b;
    const Vec3 n{0, 1, 0};
    // The player reads it from +z: the roof points to -z.
    FacingTriangle(b, {0, 0, -0.017f}, {0.016f, 0, -0.002f}, {-0.016f, 0, -0.002f}, n);
    FacingQuad(b, {0.010f, 0, -0.002f}, {0.010f, 0, 0.014f}, {-0.010f, 0, 0.014f}, {-0.010f, 0, -0.002f}, n);
    MeshData mark = b.Finish();
    Transform(mark, OnTop(x, ButtonZ, ButtonHeight + 0.0005f));
    return mark;
}

// The sign under a button; the badge with its shortcut letter to the player's left of it.
MeshData SignPlate(float x) {
    MeshData plate = RoundedBox({0.118f, 0.002f, 0.036f}, 0.0008f, 1);
    Transform(plate, OnFront(x - 0.012f, 0.034f, 0.001f));
    return plate;
}

MeshData Badge(float x) {
    const Vec2 profile[] = {{0.0f, 0.0f}, {0.0125f, 0.0f}, {0.0125f, 0.002f}, {0.0f, 0.002f}};
    MeshData badge = Lathe(profile, 24);
    Transform(badge, OnFront(x + 0.062f, 0.034f, 0.0f));
    return badge;
}

// The lid: a shallow iron dome that sits in the pot's mouth on the grate (the table's hole is 0.229 m
// across the middle), a brass band round its rim and two ears on its top.
constexpr float LidRadius = 0.222f;

MeshData Lid() {
    // From the middle of the underside round the rim to the top's middle.
    const Vec2 profile[] = {{0.0f, -0.004f},
                            {LidRadius - 0.02f, -0.012f},
                            {LidRadius - 0.012f, -0.012f},
                            {LidRadius - 0.012f, 0.0f},
                            {LidRadius, 0.0f},
                            {LidRadius, 0.006f},
                            {0.2f, StandBase - 0.007f},
                            {0.12f, StandBase - 0.002f},
                            {0.0f, StandBase}};
    return Lathe(profile, 64);
}

MeshData LidBand() {
    const Vec2 profile[] = {
        {LidRadius + 0.002f, -0.001f}, {LidRadius + 0.002f, 0.009f}, {LidRadius - 0.004f, 0.011f}};
    return Lathe(profile, 64);
}

MeshData LidEars() {
    std::vector<MeshData> parts;
    for (float sx : {-1.0f, 1.0f}) {
        parts.push_back(
            Box({0, StandBase - 0.004f, sx * (LidRadius - 0.03f)}, {0.05f, 0.014f, 0.024f}, 0.005f, 2));
    }
    return Combine(parts);
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    std::vector<PropMesh> meshes;
    meshes.push_back({"board_body", LeaderboardBody(), true});
    meshes.push_back({"board_cables", LeaderboardCables(), false});
    meshes.push_back({"board_mount", CeilingPlates(), false});
    meshes.push_back({"board_main", Face({0, MainY, BoardDepth + 0.003f}, MainFace), false});
    meshes.push_back({"board_ticker", Face({0, TickerY, BoardDepth + 0.003f}, TickerFace), false});
    meshes.push_back({"board_lamp", BoardLamp(), false});
    meshes.push_back({"stand_body", StandBody(), true});
    // Replay stands on the player's left (+x), Title on the right.
    meshes.push_back({"stand_replay", ButtonCap(ButtonX), false});
    meshes.push_back({"stand_replay_mark", ReplayMark(ButtonX), false});
    meshes.push_back({"stand_title", ButtonCap(-ButtonX), false});
    meshes.push_back({"stand_title_mark", TitleMark(-ButtonX), false});
    meshes.push_back({"stand_sign_replay", SignPlate(ButtonX), false});
    meshes.push_back({"stand_sign_title", SignPlate(-ButtonX), false});
    meshes.push_back({"stand_badge_a", Badge(ButtonX), false});
    meshes.push_back({"stand_badge_b", Badge(-ButtonX), false});
    meshes.push_back({"stand_lid", Lid(), true});
    meshes.push_back({"stand_lid_band", LidBand(), false});
    meshes.push_back({"stand_lid_ears", LidEars(), false});
    WritePropMeshes(recipe, "results", std::move(meshes));
    return recipe.Done();
}
