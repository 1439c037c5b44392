// The material that draws text: the distance-field shader over a font's atlas page, blended over what
// lies behind it, from either side, and filled with a label's effects.
#pragma once

#include <memory>

namespace qz::engine {
class Material;
}

namespace qz::engine::text {

struct TextShaderParams;

inline constexpr const char* TextShaderName = "text_sdf";

std::shared_ptr<Material> CreateTextMaterial();
void ApplyShaderParams(Material& material, const TextShaderParams& params);

}  // namespace qz::engine::text
