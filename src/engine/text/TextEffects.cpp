#include "engine/text/TextEffects.h"

#include <algorithm>

#include "engine/text/TextLayout.h"

namespace qz::engine::text {

namespace {

// The field value at `em` outside the edge (inside, when negative), kept inside the field.
float EdgeAt(float em, float spreadEm) {
    return std::clamp(0.5f - em / (2.0f * spreadEm), 0.0f, 1.0f);
}

}  // namespace

TextShaderParams ShaderParams(const TextEffects& effects, bool bold, float spreadEm, int samplePixels,
                              int pageSize) {
    TextShaderParams params;
    spreadEm = std::max(spreadEm, 1e-4f);
    float dilate = effects.faceDilate + (bold ? BoldAdvance * 0.5f : 0.0f);
    params.faceEdge = EdgeAt(dilate, spreadEm);
    params.outlineEdge = EdgeAt(dilate + std::max(effects.outlineWidth, 0.0f), spreadEm);
    params.outlineColor = effects.outlineWidth > 0 ? effects.outlineColor : Vec4(0);
    params.underlay = effects.underlay;
    if (effects.underlay) {
        params.underlayEdge = EdgeAt(dilate + effects.underlayDilate, spreadEm);
        params.underlaySoftness = std::clamp(effects.underlaySoftness / (2.0f * spreadEm), 0.0f, 1.0f);
        params.underlayUvOffset = -effects.underlayOffset * static_cast<float>(samplePixels) /
                                  static_cast<float>(std::max(pageSize, 1));
        params.underlayColor = effects.underlayColor;
    }
    return params;
}

}  // namespace qz::engine::text
