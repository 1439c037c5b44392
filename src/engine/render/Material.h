// How a surface is drawn: a shader by name, its named values and textures, and the fixed-function
// state (blending, culling, depth). Renderers hold materials in slots, one per sub-mesh; a copy is a
// new material that starts with the same values, so a renderer can change its own without touching
// the others that share the original.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/ShaderProperty.h"

namespace qz::engine {

enum class BlendMode { Opaque, Alpha, Premultiplied, Additive, Multiply };
enum class CullMode { Back, Front, Off };
// The depth comparison, numbered as the interface's "GUIZTestMode" value expects: 8 always passes,
// 0 draws with no depth test at all.
enum class CompareFunction {
    Disabled = 0,
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};

// Draw order groups: opaque up to Transparent, drawn front to back; transparent back to front;
// overlay last (interface that stays on top).
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

namespace MaterialProperty {
// Well-known names shared by the game's shaders.
inline const PropertyId MainTexture = ShaderProperty::Id("_MainTex");
inline const PropertyId Color = ShaderProperty::Id("_Color");
inline const PropertyId DepthTest = ShaderProperty::Id("GUIZTestMode");
}  // namespace MaterialProperty

class Material {
public:
    explicit Material(std::string shaderName, std::string name = {});
    static std::shared_ptr<Material> Create(std::string shaderName, std::string name = {}) {
        return std::make_shared<Material>(std::move(shaderName), std::move(name));
    }
    // A material that blends over what is behind it, seen from both sides, writing no depth: what
    // sprites, particles and lines draw with.
    static std::shared_ptr<Material> CreateTransparent(std::string shaderName, std::string name = {}) {
        auto material = Create(std::move(shaderName), std::move(name));
        material->blend = BlendMode::Alpha;
        material->queue = RenderQueue::Transparent;
        material->depthWrite = false;
        material->cull = CullMode::Off;
        return material;
    }
    // A new material with this one's shader, state and values, and an id of its own.
    std::shared_ptr<Material> Copy() const;
    // Takes the other material's values, keywords and state (but keeps its own shader and name).
    void CopyPropertiesFrom(const Material& other);

    uint64_t InstanceId() const { return instanceId; }
    const std::string& ShaderName() const { return shaderName; }
    // Changes whenever the shader or the keywords change, so that a compiled variant can be kept.
    uint32_t Revision() const { return revision; }
    bool SameShader(const Material& other) const { return shaderName == other.shaderName; }

    void SetFloat(std::string_view name, float value) { Put(name, value); }
    void SetFloat(PropertyId id, float value) { Put(id, value); }
    void SetInt(std::string_view name, int value) { Put(name, static_cast<float>(value)); }
    void SetInt(PropertyId id, int value) { Put(id, static_cast<float>(value)); }
    void SetVector(std::string_view name, Vec4 value) { Put(name, value); }
    void SetVector(PropertyId id, Vec4 value) { Put(id, value); }
    void SetColor(std::string_view name, Vec4 value) { Put(name, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        Put(name, std::move(texture));
    }
    void SetTexture(PropertyId id, std::shared_ptr<Texture> texture) { Put(id, std::move(texture)); }

    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    Vec4 GetVector(std::string_view name, Vec4 fallback = Vec4(0.0f)) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    // The main colour and texture, by their usual names.
    Vec4 Color() const { return values.GetVector(MaterialProperty::Color, Vec4(1.0f)); }
    void SetColor(Vec4 color) { Put(MaterialProperty::Color, color); }
    std::shared_ptr<Texture> MainTexture() const { return values.GetTexture(MaterialProperty::MainTexture); }
    void SetMainTexture(std::shared_ptr<Texture> texture) {
        Put(MaterialProperty::MainTexture, std::move(texture));
    }

    const PropertySet& Values() const { return values; }
    // Grows with every change of a value, so that what was drawn with the old ones can be redrawn.
    uint64_t Version() const { return version; }

    // Defines the shader is compiled with, beside those the renderer adds itself.
    void EnableKeyword(std::string keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& Keywords() const { return keywords; }

    // The depth comparison in effect: a "GUIZTestMode" value set on the material wins over `depthTest`.
    CompareFunction EffectiveDepthTest() const;
    bool IsTransparent() const { return queue >= RenderQueue::Transparent; }

    std::string name;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    CompareFunction depthTest = CompareFunction::LessEqual;
    bool depthWrite = true;
    int queue = RenderQueue::Geometry;

private:
    void Put(PropertyId id, PropertyValue value) {
        values.Set(id, std::move(value));
        ++version;
    }
    void Put(std::string_view property, PropertyValue value) {
        Put(ShaderProperty::Id(property), std::move(value));
    }

    std::string shaderName;
    PropertySet values;
    std::vector<std::string> keywords;
    uint64_t instanceId;
    uint32_t revision = 0;
    uint64_t version = 0;
};

}  // namespace qz::engine
