// Shader values by name: each name gets a small number once, so that materials, per-renderer overrides
// and global values are matched to a shader's uniforms without comparing strings every draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace qz::engine {

class Texture;

using PropertyId = int32_t;

namespace ShaderProperty {
// The same number for the same name, for the whole run.
PropertyId Id(std::string_view name);
const std::string& Name(PropertyId id);
}  // namespace ShaderProperty

// Integers are kept as floats (a shader reads them as such); colours are vectors.
using PropertyValue = std::variant<float, Vec4, Mat4, std::shared_ptr<Texture>>;

// A short list of values by id; setting an id again replaces its value.
class PropertySet {
public:
    void Set(PropertyId id, PropertyValue value);
    void Set(std::string_view name, PropertyValue value) { Set(ShaderProperty::Id(name), std::move(value)); }
    const PropertyValue* Find(PropertyId id) const;
    bool Has(PropertyId id) const { return Find(id) != nullptr; }
    void Remove(PropertyId id);
    void Clear() { entries.clear(); }
    bool Empty() const { return entries.empty(); }
    const std::vector<std::pair<PropertyId, PropertyValue>>& Entries() const { return entries; }

    float GetFloat(PropertyId id, float fallback = 0.0f) const;
    Vec4 GetVector(PropertyId id, Vec4 fallback = Vec4(0.0f)) const;
    std::shared_ptr<Texture> GetTexture(PropertyId id) const;

private:
    std::vector<std::pair<PropertyId, PropertyValue>> entries;
};

namespace ShaderProperty {
// Values every shader may read when neither the item nor its material sets them: one set for the
// process, which game code may fill before any renderer exists.
PropertySet& Globals();
}  // namespace ShaderProperty

}  // namespace qz::engine
