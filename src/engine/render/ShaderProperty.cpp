/*
 * Numbers names in the order they are first asked for and keeps values under those numbers. A
 * PropertySet searches a short vector by id, so no string is compared once a caller holds the id.
 * The registry and the global set are function statics, made on first use, so static initialisers
 * elsewhere may call them.
 */
#include "engine/render/ShaderProperty.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace qz::engine {
namespace ShaderProperty {
namespace {

struct Registry {
    std::unordered_map<std::string, PropertyId> ids;
    std::deque<std::string> names;  // a deque keeps references valid as it grows
};

Registry& Names() {
    static Registry registry;
    return registry;
}

}  // namespace

// The id is the name's index in `names`: the first name asked for gets 0, the next new one 1, and
// a repeat gets its old number.
PropertyId Id(std::string_view name) {
    Registry& registry = Names();
    auto found = registry.ids.find(std::string(name));
    if (found != registry.ids.end()) return found->second;
    auto id = static_cast<PropertyId>(registry.names.size());
    registry.names.emplace_back(name);
    registry.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Name(PropertyId id) {
    static const std::string unknown;
    const Registry& registry = Names();
    return id >= 0 && static_cast<size_t>(id) < registry.names.size() ? registry.names[id] : unknown;
}

PropertySet& Globals() {
    static PropertySet globals;
    return globals;
}

}  // namespace ShaderProperty

// Replacing keeps the entry's place, so ids stay unique and in the order they were first set.
void PropertySet::Set(PropertyId id, PropertyValue value) {
    for (auto& [key, existing] : entries) {
        if (key == id) {
            existing = std::move(value);
            return;
        }
    }
    entries.emplace_back(id, std::move(value));
}

// The pointer leads into the vector: a later Set, Remove or Clear can leave it dangling.
const PropertyValue* PropertySet::Find(PropertyId id) const {
    for (const auto& [key, value] : entries) {
        if (key == id) return &value;
    }
    return nullptr;
}

void PropertySet::Remove(PropertyId id) {
    std::erase_if(entries, [id](const auto& entry) { return entry.first == id; });
}

// A value of another type counts as missing: a Vec4 under this id gives the fallback.
float PropertySet::GetFloat(PropertyId id, float fallback) const {
    const PropertyValue* value = Find(id);
    const float* number = value ? std::get_if<float>(value) : nullptr;
    return number ? *number : fallback;
}

Vec4 PropertySet::GetVector(PropertyId id, Vec4 fallback) const {
    const PropertyValue* value = Find(id);
    const Vec4* vector = value ? std::get_if<Vec4>(value) : nullptr;
    return vector ? *vector : fallback;
}

std::shared_ptr<Texture> PropertySet::GetTexture(PropertyId id) const {
    const PropertyValue* value = Find(id);
    const auto* texture = value ? std::get_if<std::shared_ptr<Texture>>(value) : nullptr;
    return texture ? *texture : nullptr;
}

}  // namespace qz::engine
