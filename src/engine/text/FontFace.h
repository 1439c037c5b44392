// One face of one font file, read through FreeType: which characters it has, its metrics in em, and
// coverage bitmaps of its glyphs. Fonts chain several faces; a face knows nothing of the others.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qz::engine::text {

// A glyph's anti-aliased coverage, 0 to 255, rows from the top down. Blank glyphs (a space) have no
// pixels; they are not an error.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen position to the bitmap's left edge and top edge, y up, pixels
    std::vector<uint8_t> coverage;

    bool Empty() const { return width == 0 || height == 0; }
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Nothing, with `error` set, when the file cannot be read as a font or has no such face.
    static std::shared_ptr<FontFace> Open(const std::filesystem::path& path, int faceIndex = 0,
                                          std::string* error = nullptr);
    // A face with a FreeType instance of its own, for work on another thread. Faces are not shared
    // between threads; each thread opens its own.
    static std::shared_ptr<FontFace> OpenIsolated(const std::filesystem::path& path, int faceIndex = 0,
                                                  std::string* error = nullptr);

    const std::string& FamilyName() const { return family; }
    const std::string& StyleName() const { return style; }
    const std::filesystem::path& Path() const { return path; }
    int FaceIndex() const { return faceIndex; }

    // 0 when the face has no glyph for this character.
    uint32_t GlyphIndex(char32_t codePoint) const;
    bool Has(char32_t codePoint) const { return GlyphIndex(codePoint) != 0; }

    // Metrics in em, y up: the ascender is above the baseline, the descender below it (negative), and the
    // line height is the distance from one baseline to the next.
    float Ascender() const { return ascender; }
    float Descender() const { return descender; }
    float LineHeight() const { return lineHeight; }
    // The horizontal advance of a glyph, in em, unhinted.
    float Advance(uint32_t glyphIndex) const;

    // The glyph drawn at `pixelsPerEm`, unhinted. Nothing only when FreeType fails on it.
    std::optional<GlyphBitmap> Render(uint32_t glyphIndex, int pixelsPerEm) const;

private:
    struct Impl;
    static std::shared_ptr<FontFace> OpenWith(std::unique_ptr<Impl> impl, const std::filesystem::path& path,
                                              int faceIndex, std::string* error);
    explicit FontFace(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl;
    std::string family, style;
    std::filesystem::path path;
    int faceIndex = 0;
    float ascender = 0.8f, descender = -0.2f, lineHeight = 1.2f;
};

}  // namespace qz::engine::text
