/*
 * Creates the alpha-blended text material and copies a label's effect values into it under the
 * property names its shader reads.
 */
#include "engine/text/TextMaterial.h"

#include "engine/render/Material.h"
#include "engine/text/TextEffects.h"

namespace qz::engine::text {

std::shared_ptr<Material> CreateTextMaterial() {
    auto material = Material::Create(TextShaderName, "Text");
    material->blend = BlendMode::Alpha;
    material->cull = CullMode::Off;
    material->depthWrite = false;
    material->queue = RenderQueue::Transparent;
    // The defaults have no outline and an underlay alpha of 0, so a new material draws plain
    // glyphs until a label's own values are applied.
    ApplyShaderParams(*material, TextShaderParams{});
    return material;
}

void ApplyShaderParams(Material& material, const TextShaderParams& params) {
    material.SetFloat("_FaceDilate", params.faceDilate);
    material.SetFloat("_OutlineWidth", params.outlineWidth);
    material.SetColor("_OutlineColor", params.outlineColor);
    material.SetColor("_UnderlayColor", params.underlayColor);
    material.SetVector("_UnderlayOffset", Vec4(params.underlayOffset, 0, 0));
    material.SetFloat("_UnderlayDilate", params.underlayDilate);
    material.SetFloat("_UnderlaySoftness", params.underlaySoftness);
}

}  // namespace qz::engine::text
