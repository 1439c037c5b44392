/*
 * Stores a material's values and answers questions about them, with names turned into property ids
 * before each lookup. Two counters report changes: version for values, revision for keywords.
 * FrameRenderer::Resolve relies on the revision and the instance id to know when a cached shader
 * variant still fits.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <atomic>

namespace qz::engine {
namespace {

// Ids count up and are not handed out again, unlike addresses, so a cache entry of a dead material
// cannot match a new one.
std::atomic<uint64_t> nextMaterialId{1};

}  // namespace

Material::Material(std::string shaderName, std::string name)
    : name(std::move(name)), shaderName(std::move(shaderName)), instanceId(nextMaterialId++) {}

std::shared_ptr<Material> Material::Copy() const {
    auto copy = std::make_shared<Material>(shaderName, name);
    copy->CopyPropertiesFrom(*this);
    return copy;
}

void Material::CopyPropertiesFrom(const Material& other) {
    if (&other == this) return;
    values = other.values;
    // Both counters step on rather than being copied, as the other's number might equal one
    // already cached here for different contents.
    ++version;
    keywords = other.keywords;
    ++revision;
    blend = other.blend;
    cull = other.cull;
    depthTest = other.depthTest;
    depthWrite = other.depthWrite;
    queue = other.queue;
}

float Material::GetFloat(std::string_view property, float fallback) const {
    return values.GetFloat(ShaderProperty::Id(property), fallback);
}

Vec4 Material::GetVector(std::string_view property, Vec4 fallback) const {
    return values.GetVector(ShaderProperty::Id(property), fallback);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    return values.GetTexture(ShaderProperty::Id(property));
}

bool Material::HasProperty(std::string_view property) const {
    return values.Has(ShaderProperty::Id(property));
}

void Material::EnableKeyword(std::string keyword) {
    // Enabling a keyword twice leaves the revision alone, so the cached variant stays valid.
    if (!IsKeywordEnabled(keyword)) {
        keywords.push_back(std::move(keyword));
        ++revision;
    }
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

CompareFunction Material::EffectiveDepthTest() const {
    if (const PropertyValue* value = values.Find(MaterialProperty::DepthTest)) {
        if (const float* mode = std::get_if<float>(value)) {
            int number = static_cast<int>(*mode);
            // The float is truncated first: 4.9 selects LessEqual, while 9 or a value of another
            // type falls back to depthTest.
            if (number >= 0 && number <= 8) return static_cast<CompareFunction>(number);
        }
    }
    return depthTest;
}

}  // namespace qz::engine
