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

// The effects as the distance-field shader takes them. A texel holds 0.5 + d / (2 * spread), d being
// the distance inside the glyph's edge; the shader's values are fractions of that spread.
struct TextShaderParams {
    float faceDilate = 0;    // _FaceDilate: the face's edge moves out by a half spread per unit
    float outlineWidth = 0;  // _OutlineWidth: in spreads, outward from the face
    Vec4 outlineColor{0, 0, 0, 1};
    Vec4 underlayColor{0};   // _UnderlayColor: no underlay when its alpha is 0
    Vec2 underlayOffset{0};  // in atlas uv, the way the underlay moves
    float underlayDilate = 0;
    float underlaySoftness = 0;
};

// `spreadEm` is the font's spread in em; `samplePixels` and `pageSize` turn em into atlas uv. Widths
// beyond what the field holds are clamped to it.
TextShaderParams ShaderParams(const TextEffects& effects, bool bold, float spreadEm, int samplePixels,
                              int pageSize);

}  // namespace qz::engine::text
