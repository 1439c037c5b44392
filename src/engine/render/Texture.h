// Pictures on the GPU. A texture keeps its pixels on the CPU as well (rows from the bottom, as texture
// v = 0 is the bottom), so that it can be uploaded again into a new context and read back by tests; one
// decoded from a PNG keeps the PNG instead once it is on the GPU, and decodes it again when asked.
// A render texture is drawn into: colour with an optional depth buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GraphicsDevice.h"

namespace qz::engine {

enum class TextureFormat { RGBA8, R8, RGBA16F };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> FromPixels(int width, int height, TextureFormat format,
                                               std::span<const uint8_t> bottomRowFirst);
    // Decodes a PNG (top row first, as files store it). Nothing, with the reason, when it is not one.
    static std::shared_ptr<Texture> DecodePng(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // The same, keeping the PNG: the decoded pixels are let go once they are on the GPU (a picture costs
    // its memory once, not twice), and decoded again for a new context or a reader of Pixels.
    static std::shared_ptr<Texture> DecodePngKept(std::vector<uint8_t> bytes, std::string* error = nullptr);
    // Throws with the file's name when it is missing or damaged.
    static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& path);

    // One-pixel textures that shaders fall back on.
    static const std::shared_ptr<Texture>& White();
    static const std::shared_ptr<Texture>& Black();

    int Width() const { return width; }
    int Height() const { return height; }
    IVec2 Size() const { return {width, height}; }
    TextureFormat Format() const { return format; }
    uint64_t InstanceId() const { return instanceId; }

    // Replaces the pixels (rows from the bottom), resizing when the size differs.
    void SetPixels(int newWidth, int newHeight, std::span<const uint8_t> bottomRowFirst);
    std::span<const uint8_t> Pixels() const;
    // Grows with every SetPixels.
    uint64_t Version() const { return version; }

    std::string name;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Repeat;
    bool mipmaps = false;
    float anisotropy = 1.0f;  // ignored on software renderers
    // The least anisotropy of every mipmapped texture, from the quality level.
    static inline float qualityAnisotropy = 1.0f;

    // Binds the texture to a unit, uploading first when needed. Needs a current context.
    virtual void Bind(int unit);
    uint32_t GlName();

protected:
    void EnsureTexture();
    void ApplySampling();

    // The pixels again from the kept PNG, when they were let go.
    void RestorePixels() const;

    int width, height;
    TextureFormat format;
    mutable std::vector<uint8_t> pixels;
    std::vector<uint8_t> png;  // what the pixels came from, when they may be let go
    GpuName texture;
    bool dirty = true;
    uint64_t instanceId;
    uint64_t version = 0;

    struct Sampling {
        FilterMode filter;
        WrapMode wrap;
        bool mipmaps;
        float anisotropy;
        bool operator==(const Sampling&) const = default;
    };
    std::optional<Sampling> applied;
};

class RenderTexture : public Texture {
public:
    // depthBits: 0, 16, 24, or 32 for 24 bits of depth with 8 of stencil (as windows often have).
    RenderTexture(int width, int height, int depthBits = 16, TextureFormat format = TextureFormat::RGBA8);
    ~RenderTexture() override;

    int DepthBits() const { return depthBits; }
    // Whether the GPU side exists in the current context; false after a lost context.
    bool IsCreated() const { return texture.Live() && framebuffer.Live(); }
    void Create();
    void Release();
    void Resize(int newWidth, int newHeight);
    uint32_t Framebuffer();

    void Bind(int unit) override;
    // The colour as RGBA bytes, rows from the bottom.
    std::vector<uint8_t> ReadPixels();

private:
    int depthBits;
    GpuName framebuffer;
    GpuName depth;
};

namespace PngFile {
// Writes RGBA bytes given with rows from the bottom, as ReadPixels gives them.
bool Write(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> bottomRowFirst);
}  // namespace PngFile

}  // namespace qz::engine
