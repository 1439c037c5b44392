// What the distance-field shader needs besides the glyphs: how thick the face is, and the outline and
// the underlay (a shadow or glow drawn beneath). Lengths are in em, so they scale with each character.
#pragma once

#include "engine/core/Math.h"

namespace qz::engine::text {

struct TextEffects {
    float faceDilate = 0;  // grows (or, below zero, thins) every glyph
    float outlineWidth = 0;
    Vec4 outlineColor{0, 0, 0, 1};
    bool underlay = false;
    Vec4 underlayColor{0, 0, 0, 0.5f};
    Vec2 underlayOffset{0.04f, -0.04f};
    float underlayDilate = 0;
    float underlaySoftness = 0;  // 0 is a hard edge

    bool operator==(const TextEffects&) const = default;
};

// The effects as field values: the shader compares a sampled texel with these. A texel holds
// 0.5 + d / (2 * spread), d being the distance inside the glyph's edge.
struct TextShaderParams {
    float faceEdge = 0.5f;     // texels at or above it are the face
    float outlineEdge = 0.5f;  // texels at or above it are face or outline
    Vec4 outlineColor{0};
    bool underlay = false;
    float underlayEdge = 0.5f;
    float underlaySoftness = 0;  // in field values
    Vec2 underlayUvOffset{0};    // where to sample the underlay, in atlas uv
    Vec4 underlayColor{0};
};

// `spreadEm` is the font's spread in em; `samplePixels` and `pageSize` convert em to atlas uv.
// Widths beyond the spread are clamped to what the field holds.
TextShaderParams ShaderParams(const TextEffects& effects, bool bold, float spreadEm, int samplePixels,
                              int pageSize);

}  // namespace qz::engine::text
