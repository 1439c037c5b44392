/*
 * Keeps a picture as float RGBA texels, top row first, and moves it to and from 8-bit PNG.
 * Sampling and halving work on the stored values as they are, with no colour conversion; the free
 * functions below handle sRGB separately. The stb implementations are compiled here as static, so
 * their symbols stay private to this unit.
 */
#include "tools/bake/kit/Image.h"

#include <algorithm>
#include <cmath>

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma clang diagnostic pop

namespace qz::bake {

Image::Image(int w, int h, Vec4 fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

Vec4 Image::Sample(Vec2 uv, bool wrap) const {
    // An empty image reads as opaque white, which also keeps the modulo and clamp below from a
    // zero size.
    if (pixels.empty()) return Vec4(1.0f);
    // Texel centres lie at half steps, and v runs upward while rows run down. At width 4, u 0.375
    // gives fx 1.0, exactly texel 1.
    float fx = uv.x * width - 0.5f, fy = (1.0f - uv.y) * height - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float tx = fx - x0f, ty = fy - y0f;
    int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    auto fetch = [&](int x, int y) -> const Vec4& {
        if (wrap) {
            // The remainder of a negative number is negative in C++, hence the second step: x -1
            // at width 4 becomes 3.
            x = ((x % width) + width) % width;
            y = ((y % height) + height) % height;
        } else {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
        }
        return At(x, y);
    };
    Vec4 a = glm::mix(fetch(x0, y0), fetch(x0 + 1, y0), tx);
    Vec4 b = glm::mix(fetch(x0, y0 + 1), fetch(x0 + 1, y0 + 1), tx);
    return glm::mix(a, b, ty);
}

Image Image::Halved() const {
    // Odd sizes round down: a width of 5 gives 2 and leaves out the last column. A side of 1 stays
    // 1, its texel averaged with itself.
    Image out(std::max(1, width / 2), std::max(1, height / 2));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = std::min(2 * x, width - 1), sy = std::min(2 * y, height - 1);
            int sx1 = std::min(sx + 1, width - 1), sy1 = std::min(sy + 1, height - 1);
            out.At(x, y) = (At(sx, sy) + At(sx1, sy) + At(sx, sy1) + At(sx1, sy1)) * 0.25f;
        }
    return out;
}

bool Image::WritePng(const std::filesystem::path& path, std::string* error) const {
    std::vector<unsigned char> bytes(pixels.size() * 4);
    // Clamping comes before the conversion so values outside 0 to 1 saturate instead of wrapping;
    // 0.5 rounds to 128.
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 4; ++c)
            bytes[i * 4 + c] =
                static_cast<unsigned char>(std::lround(std::clamp(pixels[i][c], 0.0f, 1.0f) * 255.0f));
    std::error_code ec;
    // The error code is not examined: if the folder is missing, the write below fails and reports
    // it.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!stbi_write_png(path.c_str(), width, height, 4, bytes.data(), width * 4)) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

Image Image::ReadPng(const std::filesystem::path& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // Asking for four channels makes stb fill in alpha 255 where the file has none.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = "cannot read " + path.string();
        return {};
    }
    Image image(w, h);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        for (int c = 0; c < 4; ++c) image.pixels[i][c] = data[i * 4 + c] / 255.0f;
    stbi_image_free(data);
    return image;
}

Vec3 Rgb(uint32_t hex) {
    return Vec3((hex >> 16) & 255, (hex >> 8) & 255, hex & 255) / 255.0f;
}

Vec3 ToLinear(Vec3 c) {
    auto f = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return {f(c.r), f(c.g), f(c.b)};
}

// Expects sRGB-encoded input, since it linearises first. The weights add up to 1, so white yields
// 1.
float Luminance(Vec3 srgb) {
    Vec3 l = ToLinear(srgb);
    return 0.2126f * l.r + 0.7152f * l.g + 0.0722f * l.b;
}

}  // namespace qz::bake
