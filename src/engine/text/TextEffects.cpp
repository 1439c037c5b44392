#include "engine/text/TextEffects.h"

#include <algorithm>

#include "engine/text/TextLayout.h"

namespace qz::engine::text {

namespace {
// One texel of the atlas as a step of the field's value.
float FieldPerTexel(float spreadEm, int samplePixels) {
    return 0.5f / std::max(spreadEm * static_cast<float>(samplePixels), 1.0f);
}
}  // namespace

TextShaderParams ShaderParams(const TextEffects& effects, bool bold, float spreadEm, int samplePixels,
                              int pageSize) {
    TextShaderParams params;
    spreadEm = std::max(spreadEm, 1e-4f);
    // The shader puts the face's edge at the field value 0.5 - dilate / 4 and the outline's edge
    // width / 2 below it; a length of one spread moves the field by one half.
    float dilate = effects.faceDilate + (bold ? BoldAdvance * 0.5f : 0.0f);
    params.faceDilate = std::clamp(2.0f * dilate / spreadEm, -2.0f, 2.0f);
    const float faceEdge = 0.5f - params.faceDilate * 0.25f;
    // The field falls to 0 at a quad's border, so an edge drawn at 0 would fill the whole quad: the
    // outline and the underlay stop a texel and a half short of it.
    const float lowest = std::min(1.5f * FieldPerTexel(spreadEm, samplePixels), faceEdge);
    params.outlineWidth =
        std::clamp(std::max(effects.outlineWidth, 0.0f) / spreadEm, 0.0f, 2.0f * (faceEdge - lowest));
    params.outlineColor = effects.outlineColor;
    if (effects.underlay) {
        params.underlayColor = effects.underlayColor;
        params.underlayOffset = effects.underlayOffset * static_cast<float>(samplePixels) /
                                static_cast<float>(std::max(pageSize, 1));
        const float outlineEdge = faceEdge - params.outlineWidth * 0.5f;
        params.underlayDilate =
            std::min(2.0f * effects.underlayDilate / spreadEm, 4.0f * (outlineEdge - lowest));
        params.underlaySoftness = std::clamp(std::max(effects.underlaySoftness, 0.0f) / spreadEm, 0.0f, 1.0f);
    }
    return params;
}

}  // namespace qz::engine::text
