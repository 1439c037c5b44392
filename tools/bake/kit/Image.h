// A picture being painted by a recipe: rgba in [0, 1], as the screen shows it (sRGB), row 0 at the top.
// Texture coordinates follow the game: v = 0 is the bottom row.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/bake/kit/Noise.h"

namespace qz::bake {

class Image {
public:
    Image() = default;
    Image(int width, int height, Vec4 fill = Vec4(0, 0, 0, 1));

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return pixels.empty(); }

    Vec4& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Vec4& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Bilinear, at texture coordinates; `wrap` repeats the picture, otherwise its edge is held.
    Vec4 Sample(Vec2 uv, bool wrap = true) const;

    // Paints every pixel from its texture coordinate (the pixel's centre, v upward).
    template <typename F>
    void Paint(F&& colourAt) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                At(x, y) = colourAt(Vec2((x + 0.5f) / width, 1.0f - (y + 0.5f) / height));
    }

    // Half the size, each pixel the mean of four.
    Image Halved() const;
    bool WritePng(const std::filesystem::path& path, std::string* error = nullptr) const;
    static Image ReadPng(const std::filesystem::path& path, std::string* error = nullptr);

private:
    int width = 0, height = 0;
    std::vector<Vec4> pixels;
};

// Colour helpers. Colours are sRGB as painted; lighting maths converts to linear and back.
Vec3 Rgb(uint32_t hex);
Vec3 ToLinear(Vec3 srgb);
float Luminance(Vec3 srgb);
inline Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

}  // namespace qz::bake
