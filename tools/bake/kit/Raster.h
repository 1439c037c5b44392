// A small software renderer for looking at baked content before (and beside) the game: textured,
// lit by a key light, an ambient term scaled by the baked occlusion, point lights and a wet highlight.
// It is a preview, not the game's renderer; it shows what the files hold.
#pragma once

#include <span>
#include <vector>

#include "tools/bake/kit/Image.h"
#include "tools/bake/kit/Shapes.h"

namespace qz::bake {

struct Material {
    const Image* texture = nullptr;
    Vec3 tint{1.0f};
    float smoothness = 0.3f;  // 0 matt clay, 1 wet glaze
    float specular = 0.15f;
    const Image* glowMask = nullptr;  // an emission picture, scaled by `glow`
    Vec3 glow{0.0f};
    bool unlit = false;
    float opacity = 1;  // below 1: blended over what is drawn, without writing depth; draw such last
    bool wrap = true;
};

struct PointLight {
    Vec3 position;
    Vec3 colour;  // linear
    float range = 1;
};

class Rasteriser {
public:
    Rasteriser(int width, int height);

    void SetCamera(Vec3 position, Vec3 target, float verticalFov);
    void Background(Vec3 topSrgb, Vec3 bottomSrgb);
    void Draw(const MeshData& mesh, const Mat4& transform, std::span<const Material> slots);
    // The picture; with `coverageAlpha` its alpha is 1 where something was drawn and 0 elsewhere.
    Image Result(bool coverageAlpha = false) const;

    Vec3 ambient{0.30f, 0.27f, 0.25f};
    Vec3 keyDirection{-0.35f, 0.85f, -0.4f};  // toward the light
    Vec3 keyColour{1.05f, 0.92f, 0.78f};
    std::vector<PointLight> points;
    float exposure = 1.0f;

private:
    struct Vert {
        Vec3 view, world, normal;
        Vec2 uv;
        Vec4 colour;
    };
    void Raster(const Vert& a, const Vert& b, const Vert& c, const Material& m);
    Vec3 Shade(const Vert& v, const Material& m) const;

    int width, height;
    Vec3 eye{0}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float tanHalf = 0.5f;
    std::vector<Vec3> colour;  // linear
    std::vector<float> depth;
    std::vector<uint8_t> covered;
};

}  // namespace qz::bake
