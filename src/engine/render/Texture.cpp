/*
 * Keeps pixels on the CPU and moves them to the GPU late: SetPixels only marks the texture dirty,
 * and the next Bind creates the GL object if needed, uploads and applies the sampling. A texture
 * that kept its PNG drops its pixels after the upload and decodes them again when they are asked
 * for or the context was lost. RenderTexture has no CPU copy: Create builds its GL objects on
 * first use, and Release or Resize discards them together with their contents.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/Log.h"

namespace qz::engine {
namespace {

// Atomic, so textures made on different threads still get different ids.
std::atomic<uint64_t> nextInstanceId{1};

int BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::R8: return 1;
        case TextureFormat::RGBA8: return 4;
        // Four channels of two-byte half floats.
        case TextureFormat::RGBA16F: return 8;
    }
    return 4;
}

struct GlFormat {
    GLint internal;
    GLenum format, type;
};

// Must agree with BytesPerPixel: SetPixels checks the data's size by that table, and Bind has GL
// read the data by this one.
GlFormat ToGl(TextureFormat format) {
    switch (format) {
        case TextureFormat::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case TextureFormat::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case TextureFormat::RGBA16F: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Deletes a GL object only while the context it lives in is current.
template <typename Delete>
void Drop(GpuName& name, Delete deleteFunction) {
    if (name.Live()) deleteFunction(1, &name.name);
    name = {};
}

// RGBA bytes with rows from the bottom; empty with the reason when the bytes are no picture.
std::vector<uint8_t> DecodeRgba(std::span<const uint8_t> bytes, int& w, int& h, std::string* error) {
    int channels = 0;
    // The flag is kept per thread, so other threads that decode pictures are not affected.
    stbi_set_flip_vertically_on_load_thread(1);  // files start at the top row, textures at the bottom
    stbi_uc* decoded =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    // The 4 passed above makes the decoder expand every picture to RGBA, so a grey one also gives
    // w * h * 4 bytes; `channels` only receives the file's own count.
    if (!decoded) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
        return {};
    }
    std::vector<uint8_t> rgba(decoded, decoded + static_cast<size_t>(w) * h * 4);
    stbi_image_free(decoded);
    return rgba;
}

std::shared_ptr<Texture> OnePixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const char* name) {
    const uint8_t pixel[] = {r, g, b, a};
    auto texture = Texture::FromPixels(1, 1, TextureFormat::RGBA8, pixel);
    texture->name = name;
    texture->filter = FilterMode::Point;
    return texture;
}

}  // namespace

// Makes no GL call, so a texture can be created before there is a context.
Texture::Texture(int width, int height, TextureFormat format)
    : width(width), height(height), format(format), instanceId(nextInstanceId++) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument(fmt::format("bad texture size {}x{}", width, height));
}

Texture::~Texture() {
    Drop(texture, glDeleteTextures);
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, TextureFormat format,
                                             std::span<const uint8_t> bottomRowFirst) {
    auto result = std::make_shared<Texture>(width, height, format);
    result->SetPixels(width, height, bottomRowFirst);
    return result;
}

// Despite the name, any format that the decoder recognises is accepted. A failure gives null and,
// if `error` is set, the reason.
std::shared_ptr<Texture> Texture::DecodePng(std::span<const uint8_t> bytes, std::string* error) {
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba = DecodeRgba(bytes, w, h, error);
    if (rgba.empty()) return nullptr;
    return FromPixels(w, h, TextureFormat::RGBA8, rgba);
}

std::shared_ptr<Texture> Texture::DecodePngKept(std::vector<uint8_t> bytes, std::string* error) {
    auto result = DecodePng(bytes, error);
    // Must come after the decode, because SetPixels, called on the way, clears `png`.
    if (result) result->png = std::move(bytes);
    return result;
}

// The span stays good until SetPixels, or until a Bind that uploads a kept PNG and frees the
// pixels.
std::span<const uint8_t> Texture::Pixels() const {
    RestorePixels();
    return pixels;
}

void Texture::RestorePixels() const {
    // With neither pixels nor a PNG there is nothing to restore, and the texture stays without
    // data.
    if (!pixels.empty() || png.empty()) return;
    int w = 0, h = 0;
    std::string error;
    pixels = DecodeRgba(png, w, h, &error);
    // The PNG decoded once already; it can only fail now for want of memory.
    if (pixels.empty() || w != width || h != height)
        throw std::runtime_error(fmt::format("texture '{}' cannot be decoded again: {}", name, error));
}

// The file's bytes are not kept, so the decoded pixels stay in memory after the upload. The
// texture takes the file name without its extension: "rock.png" gives "rock".
std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(fmt::format("cannot open the picture {}", path.string()));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    auto result = DecodePng(bytes, &error);
    if (!result) throw std::runtime_error(fmt::format("the picture {} is damaged: {}", path.string(), error));
    result->name = path.stem().string();
    return result;
}

// Kept until the process ends and never destroyed: at exit the context may be gone already.
const std::shared_ptr<Texture>& Texture::White() {
    static const auto* white = new std::shared_ptr<Texture>(OnePixel(255, 255, 255, 255, "White"));
    return *white;
}

const std::shared_ptr<Texture>& Texture::Black() {
    static const auto* black = new std::shared_ptr<Texture>(OnePixel(0, 0, 0, 255, "Black"));
    return *black;
}

// Rows must be packed without padding: 2x2 needs 16 bytes in RGBA8 and 4 in R8. Everything is
// checked before a field changes, so a throw leaves the old picture whole.
void Texture::SetPixels(int newWidth, int newHeight, std::span<const uint8_t> bottomRowFirst) {
    // The cast makes the product size_t, which keeps large sizes from overflowing int. A negative
    // size wraps to a huge number here, but the test below rejects it by its sign.
    const size_t expected = static_cast<size_t>(newWidth) * newHeight * BytesPerPixel(format);
    if (newWidth <= 0 || newHeight <= 0 || bottomRowFirst.size() != expected) {
        throw std::invalid_argument(fmt::format("texture '{}': {} bytes given for {}x{}", name,
                                                bottomRowFirst.size(), newWidth, newHeight));
    }
    width = newWidth;
    height = newHeight;
    pixels.assign(bottomRowFirst.begin(), bottomRowFirst.end());
    png.clear();  // these pixels come from no file
    dirty = true;
    ++version;
}

void Texture::EnsureTexture() {
    // True on first use and after a lost context. The new GL object has default sampling and no
    // image, so both the remembered sampling and the upload must be redone.
    if (!texture.Live()) {
        texture = {0, GraphicsDevice::Generation()};
        glGenTextures(1, &texture.name);
        applied.reset();
        dirty = true;
    }
}

// The texture must be bound on the active unit, since the parameters go to whatever is bound
// there.
void Texture::ApplySampling() {
    const float wantedAnisotropy = mipmaps ? std::max(anisotropy, qualityAnisotropy) : anisotropy;
    Sampling wanted{filter, wrap, mipmaps, wantedAnisotropy};
    // GL stores sampling in the texture object, so unchanged settings need no calls. After a reset
    // `applied` is empty and matches nothing.
    if (applied == wanted) return;
    // Mip levels are read only with the Trilinear filter; with any other, `mipmaps` does not
    // change the minifying filter.
    const bool mips = mipmaps && filter == FilterMode::Trilinear;
    GLint minFilter = filter == FilterMode::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    GLint wrapMode = wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    const GraphicsCaps& caps = GraphicsDevice::Caps();
    if (caps.maxAnisotropy > 1.0f && !caps.software) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        std::min(anisotropy, caps.maxAnisotropy));
    }
    applied = wanted;
}

// The unit is chosen first because glBindTexture acts on the active one, which stays active
// afterwards.
void Texture::Bind(int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    EnsureTexture();
    glBindTexture(GL_TEXTURE_2D, texture.name);
    if (dirty) {
        RestorePixels();
        GlFormat gl = ToGl(format);
        // GL assumes rows padded to four bytes by default: an R8 picture 5 wide would be read at 8
        // bytes a row, skewing it and running past the end.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Null data still allocates the storage, with undefined contents.
        glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, width, height, 0, gl.format, gl.type,
                     pixels.empty() ? nullptr : pixels.data());
        if (format == TextureFormat::R8) {
            // A one-channel picture reads as white with the value in alpha, as glyph atlases expect.
            const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        dirty = false;
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        if (!png.empty()) std::vector<uint8_t>().swap(pixels);  // on the GPU now; the PNG stays
    }
    ApplySampling();
}

// Has the side effect of replacing whatever was bound on unit 0.
uint32_t Texture::GlName() {
    Bind(0);
    return texture.name;
}

RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format)
    : Texture(width, height, format), depthBits(depthBits) {
    wrap = WrapMode::Clamp;
}

// The base destructor knows only the colour texture, so the framebuffer and depth buffer have to
// go here.
RenderTexture::~RenderTexture() {
    Release();
}

// Leaves framebuffer 0 bound and the viewport at this texture's size, so callers bind and set
// theirs after it.
void RenderTexture::Create() {
    if (IsCreated()) return;
    Release();
    const uint32_t generation = GraphicsDevice::Generation();
    texture = {0, generation};
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    applied.reset();
    GlFormat gl = ToGl(format);
    glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, width, height, 0, gl.format, gl.type, nullptr);
    dirty = false;
    ApplySampling();

    framebuffer = {0, generation};
    glGenFramebuffers(1, &framebuffer.name);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name, 0);
    if (depthBits > 0) {
        depth = {0, generation};
        glGenRenderbuffers(1, &depth.name);
        glBindRenderbuffer(GL_RENDERBUFFER, depth.name);
        // 16 bits or fewer give a 16-bit depth buffer, 17 to 24 a 24-bit one, and more than 24,
        // such as 32, gives 24-bit depth with stencil.
        const bool stencil = depthBits > 24;
        glRenderbufferStorage(GL_RENDERBUFFER,
                              stencil          ? GL_DEPTH24_STENCIL8
                              : depthBits > 16 ? GL_DEPTH_COMPONENT24
                                               : GL_DEPTH_COMPONENT16,
                              width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depth.name);
    }
    // An incomplete framebuffer is only logged: the objects are kept and the caller is not told.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("render texture '{}' ({}x{}) is incomplete", name, width, height);
    }
    // New contents are transparent black, not whatever the driver had there.
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    // A depth clear writes nothing while the depth mask is off, as an earlier draw may have left
    // it.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | (depthBits > 0 ? GL_DEPTH_BUFFER_BIT : 0));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTexture::Release() {
    Drop(framebuffer, glDeleteFramebuffers);
    Drop(depth, glDeleteRenderbuffers);
    Drop(texture, glDeleteTextures);
}

// A bad size throws before anything is released. The new objects are made at the next Framebuffer
// or Bind, and the old picture is not carried over.
void RenderTexture::Resize(int newWidth, int newHeight) {
    if (newWidth == width && newHeight == height) return;
    if (newWidth <= 0 || newHeight <= 0) throw std::invalid_argument("bad render texture size");
    Release();
    width = newWidth;
    height = newHeight;
}

uint32_t RenderTexture::Framebuffer() {
    Create();
    return framebuffer.name;
}

void RenderTexture::Bind(int unit) {
    Create();
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    ApplySampling();
}

// Always gives RGBA bytes, whatever the format: 3x2 is 24 bytes, and half floats are clamped to
// 0..1. Rows come bottom first, as PngFile::Write expects. The call waits for the GPU to finish
// drawing.
std::vector<uint8_t> RenderTexture::ReadPixels() {
    std::vector<uint8_t> result(static_cast<size_t>(width) * height * 4);
    // Framebuffer() runs before the bind it is an argument of, so the unbinding at the end of
    // Create cannot undo this one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, result.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return result;
}

// False means either a byte count other than width * height * 4, in which case no file is touched,
// or a failed write.
bool PngFile::Write(const std::filesystem::path& path, int width, int height,
                    std::span<const uint8_t> bottomRowFirst) {
    if (bottomRowFirst.size() != static_cast<size_t>(width) * height * 4) return false;
    // PNG files start at the top row. The setting is global to the library and stays on for later
    // writes.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, bottomRowFirst.data(), width * 4) != 0;
}

}  // namespace qz::engine
