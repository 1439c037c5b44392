// A font as labels use it: a named chain of faces, where the first face that has a character draws it,
// and the distance-field atlas in which its glyphs are cached the first time they are needed. Drawing a
// glyph costs a few milliseconds for a kanji, so screens pre-bake the characters they will show.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/text/GlyphAtlas.h"

namespace qz::engine {
class Texture;
template <typename T>
class Task;
}  // namespace qz::engine

namespace qz::engine::text {

class FontFace;

// An installed font, found by family and style.
struct FontSource {
    std::string family;
    std::string style = "Regular";
};

struct FontOptions {
    int samplePixels = 48;  // the em size glyphs are drawn at before they become distance fields
    // Texels of distance kept on each side of an edge: the widest outline, glow or underlay the shader
    // can draw is spread / samplePixels em.
    int spread = 10;
    int pageSize = 1024;  // texels on each side of an atlas page
};

// Where and how large one character is. Lengths are in em, from the pen position on the baseline, y up.
struct Glyph {
    char32_t codePoint = 0;
    int face = -1;         // index in the chain; -1 when no face has it and the first face's box stands in
    uint32_t index = 0;    // the glyph in that face
    float advance = 0;     // em
    bool visible = false;  // has ink, and so a place in the atlas
    Vec2 inkMin{0}, inkMax{0};    // the drawn shape
    Vec2 quadMin{0}, quadMax{0};  // the shape with the field's spread around it: what a quad covers
    int page = 0;
    Vec2 uvMin{0}, uvMax{0};  // the quad's corners in its atlas page; v = 0 is the bottom
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Finds each source with the system's font configuration. Nothing, with `error` set, when the first
    // source is not installed; a missing fallback is logged and left out.
    static std::shared_ptr<Font> Create(std::string name, std::span<const FontSource> chain,
                                        const FontOptions& options = {}, std::string* error = nullptr);
    // A chain of faces already open, the first being the primary face. Nothing when there is no face.
    static std::shared_ptr<Font> FromFaces(std::string name, std::vector<std::shared_ptr<FontFace>> faces,
                                           const FontOptions& options = {});

    const std::string& Name() const { return name; }
    std::span<const std::shared_ptr<FontFace>> Faces() const { return faces; }
    const FontOptions& Options() const { return options; }
    // The spread as a length in em; the shader scales its thresholds by it.
    float SpreadEm() const { return static_cast<float>(options.spread) / options.samplePixels; }

    // The primary face's metrics, in em: lines keep these whatever their fallback glyphs are.
    float Ascender() const;
    float Descender() const;
    float LineHeight() const;

    // The glyph of a character, drawn into the atlas on first use.
    const Glyph& GlyphFor(char32_t codePoint);
    // Which face of the chain would draw the character; -1 when none has it. Nothing is drawn.
    int FaceFor(char32_t codePoint) const;
    // Whether the chain can draw every character of the text (characters that need no glyph, such as a
    // line feed, count as present). `missing` receives each absent character once, in order of appearance.
    bool HasGlyphs(std::string_view utf8, std::u32string* missing = nullptr) const;
    // Draws every character of the text that is not cached yet; returns how many were new.
    int Prebake(std::string_view utf8);
    // The same with the drawing on a worker thread, so that no frame waits for a table of kanji; the
    // glyphs join the atlas on the main thread when it is done. Characters a label needs meanwhile are
    // drawn at once as usual.
    static Task<int> PrebakeAsync(std::shared_ptr<Font> font, std::string utf8);
    size_t CachedGlyphCount() const { return glyphs.size(); }

    GlyphAtlas& Atlas() { return atlas; }
    const GlyphAtlas& Atlas() const { return atlas; }
    // An atlas page as a texture of one channel (which shaders read as alpha), brought up to date with
    // the glyphs added since the last call. Null for a page that does not exist.
    std::shared_ptr<Texture> PageTexture(size_t page);

private:
    Font(std::string name, std::vector<std::shared_ptr<FontFace>> faces, const FontOptions& options);
    struct Drawn;
    Glyph Resolve(char32_t codePoint) const;  // face, index and advance, without drawing
    Glyph Bake(char32_t codePoint);
    void Place(Glyph& glyph, const Drawn& drawn);
    static std::optional<Drawn> Draw(const FontFace& face, uint32_t index, const FontOptions& options,
                                     bool& failed);

    std::string name;
    std::vector<std::shared_ptr<FontFace>> faces;
    FontOptions options;
    GlyphAtlas atlas;
    std::unordered_map<char32_t, Glyph> glyphs;
    struct Uploaded {
        std::shared_ptr<Texture> texture;
        uint32_t version = 0;
    };
    std::vector<Uploaded> textures;
};

}  // namespace qz::engine::text
