// What hangs on the restaurant's walls in the headset: the monitor that mirrors the match, the LED
// scoreboard of the throwing games, the paper posters in their wooden frames with the cord and nail they
// hang from, and the rail that carries a poster aside. Each model faces +z (into the room) with its
// back at z = 0 on the wall, so that the game can put it flat against any wall.
#include <cmath>

#include "tools/bake/kit/Patterns.h"
#include "tools/bake/kit/Recipe.h"

using namespace qz::bake;

namespace {

// A rod between two points.
MeshData RodBetween(Vec3 from, Vec3 to, float radius, int segments = 8) {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    MeshData rod = Rod(0, length, radius, radius, segments);
    const Vec3 up{0, 1, 0};
    const Vec3 axis = d / length;
    const Vec3 cross = glm::cross(up, axis);
    Mat4 turn(1.0f);
    if (glm::length(cross) > 1e-5f) {
        const float angle = std::acos(std::clamp(glm::dot(up, axis), -1.0f, 1.0f));
        turn = glm::rotate(Mat4(1.0f), angle, glm::normalize(cross));
    } else if (glm::dot(up, axis) < 0) {
        turn = RotateX(180);
    }
    Transform(rod, Translate(from) * turn);
    return rod;
}

// ---- Monitor: 1.644 x 0.962, face 0.078 out ----
constexpr float MonitorW = 1.644f, MonitorH = 0.962f, MonitorDepth = 0.078f;

MeshData MonitorBody() {
    MeshData shell =
        Box({0, 0, MonitorDepth / 2 - 0.004f}, {MonitorW, MonitorH, MonitorDepth - 0.008f}, 0.018f, 3);
    // The bracket on the wall, reaching 4 cm behind the back: the wall's trim rails stand out of the
    // plaster, and a board hung at their depth still meets the plaster.
    MeshData mount = Box({0, 0, -0.014f}, {0.42f, 0.3f, 0.052f}, 0.004f);
    MeshData logo = Box({0, -MonitorH / 2 + 0.012f, MonitorDepth - 0.002f}, {0.08f, 0.008f, 0.004f});
    std::vector<MeshData> parts{shell, mount, logo};
    MeshData body = Combine(parts);
    // The glass, just inside the bezel, in its own slot.
    MeshData glass = Face({0, 0, MonitorDepth + 0.0005f}, {1.60f, 0.90f});
    std::vector<MeshData> both{body, glass};
    return Combine(both, false);
}

MeshData MonitorCable() {
    std::vector<MeshData> parts;
    Vec3 p{0.25f, -MonitorH / 2 + 0.05f, 0.02f};
    const Vec3 path[] = {{0.27f, -0.62f, 0.015f}, {0.30f, -0.80f, 0.012f}, {0.31f, -1.05f, 0.01f}};
    for (const Vec3& q : path) {
        parts.push_back(RodBetween(p, q, 0.006f));
        p = q;
    }
    return Combine(parts);
}

// ---- LED scoreboard: 1.03 x 1.084 ----
constexpr float BoardW = 1.03f, BoardH = 1.084f, BoardDepth = 0.05f;
constexpr float Pitch = 0.0028f;  // m a lamp dot
const Vec2 MainFace{320 * Pitch, 293 * Pitch};
const Vec2 TickerFace{320 * Pitch, 30 * Pitch};
constexpr float MainY = BoardH / 2 - 0.075f - 293 * Pitch / 2;
constexpr float TickerY = -BoardH / 2 + 0.07f + 30 * Pitch / 2;

MeshData ScoreboardBody() {
    MeshData frame = Box({0, 0, BoardDepth / 2}, {BoardW, BoardH, BoardDepth}, 0.012f, 2);
    MeshData mount =
        Box({0, 0, -0.02f}, {0.5f, 0.4f, 0.04f}, 0.004f);  // on the plaster behind the rails' depth
    // A brass strip under each face.
    MeshData trimMain =
        Box({0, MainY, BoardDepth + 0.001f}, {MainFace.x + 0.03f, MainFace.y + 0.03f, 0.002f});
    MeshData trimTicker =
        Box({0, TickerY, BoardDepth + 0.001f}, {TickerFace.x + 0.03f, TickerFace.y + 0.03f, 0.002f});
    std::vector<MeshData> trims{trimMain, trimTicker};
    std::vector<MeshData> body{frame, mount};
    std::vector<MeshData> both{Combine(body), Combine(trims)};
    return Combine(both, false);
}

MeshData Conduit() {
    // A grey pipe from the board's top into the wall above it.
    std::vector<MeshData> parts{
        RodBetween({-0.4f, BoardH / 2, 0.02f}, {-0.4f, BoardH / 2 + 0.35f, 0.02f}, 0.011f),
        Box({-0.4f, BoardH / 2 + 0.01f, 0.02f}, {0.04f, 0.03f, 0.04f}, 0.005f)};
    return Combine(parts);
}

MeshData PowerLamp() {
    const Vec2 profile[] = {{0.0f, 0.0f}, {0.012f, 0.0f}, {0.012f, 0.004f}, {0.008f, 0.009f}, {0.0f, 0.011f}};
    MeshData lamp = Lathe(profile, 14);
    Transform(lamp, Translate({BoardW / 2 - 0.05f, -BoardH / 2 + 0.035f, BoardDepth}) * RotateX(90));
    return lamp;
}

// ---- Posters: a wooden frame and a sheet of paper 14.5 mm out ----
constexpr float PaperZ = 0.0145f;

MeshData PosterFrame(Vec2 size) {
    const float bar = 0.035f, depth = 0.02f;
    std::vector<MeshData> bars{
        Box({0, size.y / 2 - bar / 2, depth / 2}, {size.x, bar, depth}, 0.004f),
        Box({0, -size.y / 2 + bar / 2, depth / 2}, {size.x, bar, depth}, 0.004f),
        Box({size.x / 2 - bar / 2, 0, depth / 2}, {bar, size.y - 2 * bar, depth}, 0.004f),
        Box({-size.x / 2 + bar / 2, 0, depth / 2}, {bar, size.y - 2 * bar, depth}, 0.004f),
        Box({0, 0, 0.004f}, {size.x - 0.02f, size.y - 0.02f, 0.008f}),  // the backing board
    };
    // Spacers behind the corners reach the plaster where the frame hangs out at the trim rails' depth.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            bars.push_back(Box({sx * (size.x / 2 - 0.06f), sy * (size.y / 2 - 0.06f), -0.0175f},
                               {0.06f, 0.06f, 0.035f}));
    MeshData frame = Combine(bars);
    ProjectUv(frame, {1, 0, 0}, {0, 1, 0}, 0.6f);
    MeshData paper = Face({0, 0, PaperZ}, size - Vec2(2 * bar));
    std::vector<MeshData> both{frame, paper};
    return Combine(both, false);
}

// The cord from both upper corners to the nail above the frame's middle.
MeshData PosterCord(Vec2 size) {
    const Vec3 nail{0, size.y / 2 + 0.16f, 0.012f};
    std::vector<MeshData> parts{
        RodBetween({-size.x / 2 + 0.08f, size.y / 2 - 0.01f, 0.012f}, nail, 0.0025f, 6),
        RodBetween({size.x / 2 - 0.08f, size.y / 2 - 0.01f, 0.012f}, nail, 0.0025f, 6)};
    return Combine(parts);
}

MeshData PosterNail(Vec2 size) {
    const Vec2 head[] = {{0.0f, 0.0f}, {0.007f, 0.0f}, {0.007f, 0.003f}, {0.0f, 0.004f}};
    MeshData nail = Lathe(head, 10);
    Transform(nail, Translate({0, size.y / 2 + 0.16f, 0.01f}) * RotateX(90));
    std::vector<MeshData> parts{
        nail, RodBetween({0, size.y / 2 + 0.16f, 0.0f}, {0, size.y / 2 + 0.16f, 0.012f}, 0.0018f, 6)};
    return Combine(parts);
}

// ---- Rail pieces, each around its own origin on the rail's line (0.096 m in front of the wall) ----
constexpr float RailOut = 0.096f;

MeshData RailBar() {
    MeshData bar = RodBetween({-0.5f, 0, 0}, {0.5f, 0, 0}, 0.011f, 12);
    return bar;
}

MeshData RailCap() {
    const Vec2 knob[] = {{0.0f, 0.0f}, {0.016f, 0.0f}, {0.018f, 0.01f}, {0.012f, 0.02f}, {0.0f, 0.022f}};
    MeshData cap = Lathe(knob, 14);
    Transform(cap, Translate({-0.011f, 0, 0}) * RotateZ(-90));
    return cap;
}

MeshData RailBracket() {
    std::vector<MeshData> parts{Box({0, 0, -RailOut + 0.004f}, {0.05f, 0.07f, 0.008f}, 0.003f),
                                RodBetween({0, 0, -RailOut + 0.008f}, {0, 0, 0}, 0.007f, 10),
                                Box({0, 0, 0}, {0.03f, 0.03f, 0.03f}, 0.008f, 2)};
    return Combine(parts);
}

// Two straps from the bar down to the wide poster's top edge, with rollers on the bar. Unlike the other
// rail pieces it rides with the poster, so it is given around the poster's centre: the bar 0.72 above
// it and 0.011 out, the frame's top edge at 0.55.
MeshData PosterHanger() {
    constexpr float BarY = 0.72f, BarZ = 0.011f, FrameTop = 0.55f;
    std::vector<MeshData> parts;
    for (float x : {-0.62f, 0.62f}) {
        parts.push_back(Box({x, (BarY + FrameTop) / 2 - 0.01f, BarZ + 0.014f},
                            {0.03f, BarY - FrameTop + 0.02f, 0.004f}, 0.001f));
        parts.push_back(Box({x, FrameTop - 0.005f, 0.012f}, {0.04f, 0.03f, 0.024f}, 0.002f));  // the clamp
        const Vec2 roller[] = {{0.0f, -0.02f}, {0.016f, -0.02f}, {0.016f, 0.02f}, {0.0f, 0.02f}};
        MeshData wheel = Lathe(roller, 12);
        Transform(wheel, Translate({x, BarY + 0.014f, BarZ}) * RotateZ(90));
        parts.push_back(wheel);
    }
    return Combine(parts);
}

// ---- Pictures ----
// The share of the sheet's height under the head band: the poster's title line sits in the band.
constexpr float BandBottom = 1.0f - 0.165f;

Image PaperTexture() {
    Image image(512, 512);
    image.Paint([](Vec2 uv) {
        float n = Fbm(uv * 6.0f, 4, 301, 6) * 0.5f + 0.5f;
        float fibre = Fibres(Vec2(uv.x * 30, uv.y * 30), 302);
        Vec3 c = Mix(Rgb(0xE9DCC0), Rgb(0xF4EAD4), n);
        c = Mix(c, Rgb(0xC9B48C), Smoothstep(0.85f, 0.98f, fibre) * 0.25f);
        // Edges aged a little.
        const float edge = std::min(std::min(uv.x, 1 - uv.x), std::min(uv.y, 1 - uv.y));
        c = Mix(Rgb(0xCDB68E), c, Smoothstep(0.0f, 0.06f, edge));
        // The printed head band the light title stands on, vermilion on charcoal with a gold rule.
        const float band = uv.y - BandBottom;
        if (band > 0) {
            const float shade = Fbm(uv * 20.0f, 3, 303, 20) * 0.04f;
            c = Mix(Rgb(0x2A1410), Rgb(0x8E2A1C), Smoothstep(0.0f, 0.16f, band)) + Vec3(shade);
        }
        if (std::abs(band + 0.008f) < 0.004f) c = Rgb(0xC8962E);
        return Vec4(c, 1);
    });
    return image;
}

Image FrameWoodTexture() {
    Image image(256, 256);
    image.Paint([](Vec2 uv) {
        float grain = WoodGrain(Vec2(uv.y * 2, uv.x * 6), 310, 0);
        Vec3 c = Mix(Rgb(0x6B4226), Rgb(0x3E2514), grain);
        return Vec4(c, 1);
    });
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    Recipe recipe(argc, argv);
    const Vec2 narrow{0.95f, 1.1f}, wide{1.65f, 1.1f};
    std::vector<PropMesh> meshes;
    meshes.push_back({"monitor", MonitorBody()});
    meshes.push_back({"monitor_cable", MonitorCable()});
    meshes.push_back({"scoreboard", ScoreboardBody()});
    meshes.push_back({"led_main", Face({0, MainY, BoardDepth + 0.0025f}, MainFace)});
    meshes.push_back({"led_ticker", Face({0, TickerY, BoardDepth + 0.0025f}, TickerFace)});
    meshes.push_back({"power_lamp", PowerLamp()});
    meshes.push_back({"conduit", Conduit()});
    meshes.push_back({"poster", PosterFrame(narrow)});
    meshes.push_back({"poster_cord", PosterCord(narrow)});
    meshes.push_back({"poster_nail", PosterNail(narrow)});
    meshes.push_back({"poster_wide", PosterFrame(wide)});
    meshes.push_back({"poster_wide_cord", PosterCord(wide)});
    meshes.push_back({"poster_wide_nail", PosterNail(wide)});
    meshes.push_back({"rail_bar", RailBar()});
    meshes.push_back({"rail_cap", RailCap()});
    meshes.push_back({"rail_bracket", RailBracket()});
    meshes.push_back({"poster_hanger", PosterHanger()});
    WritePropMeshes(recipe, "wall", std::move(meshes));
    recipe.Write("wall/paper.png", PaperTexture());
    recipe.Write("wall/frame_wood.png", FrameWoodTexture());
    return recipe.Done();
}
