// Lays out styled characters in a rectangle: line breaking, alignment, auto-sizing, ellipsis, and one
// quad of four vertices for each visible character. A plain function over plain data; the label that
// owns a text decides when to call it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace qz::engine::text {

class Font;
struct StyledText;

// An em is the font size times this many local units: one on a canvas, whose units are pixels of the
// reference screen, and a tenth in the world, where a size of 10 makes one-unit letters.
inline constexpr float CanvasEmScale = 1.0f;
inline constexpr float WorldEmScale = 0.1f;

enum class HorizontalAlign : uint8_t { Left, Center, Right };
enum class VerticalAlign : uint8_t { Top, Middle, Bottom };
enum class TextOverflow : uint8_t {
    Overflow,  // draw everything, past the rectangle if need be
    Ellipsis,  // cut what does not fit and end the last line shown with "…"
    Truncate,  // cut what does not fit
};

// A rectangle in the label's local units, y up.
struct TextRect {
    Vec2 min{0}, size{0};

    Vec2 Max() const { return min + size; }
    Vec2 Center() const { return min + size * 0.5f; }
    bool operator==(const TextRect&) const = default;
};

struct TextSettings {
    TextRect rect{{-100, -25}, {200, 50}};
    Vec4 margins{0};  // left, top, right, bottom, inside the rectangle
    float fontSize = 36;
    float emScale = CanvasEmScale;
    bool autoSize = false;  // the largest size between the two that fits the rectangle
    float minSize = 18, maxSize = 72;
    bool wrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool richText = true;
    bool bold = false;  // drawn thicker by the shader and spaced wider here
    Vec4 color{1};

    bool operator==(const TextSettings&) const = default;
};

struct TextVertex {
    Vec3 position{0};
    Vec2 uv{0};
    Vec4 color{1};
};

struct TextCharacter {
    char32_t codePoint = 0;
    uint32_t sourceOffset = 0;  // byte offset in the label's text; the ellipsis takes the first cut one's
    int line = 0;
    bool visible = false;  // has a quad
    int page = 0;          // the atlas page its quad samples
    float size = 0;        // its font size, tags included
    float baseline = 0;    // y of its line's baseline
    Vec2 origin{0};        // the pen position on the baseline
    float advance = 0;
    Vec2 inkMin{0}, inkMax{0};
    // Bottom left, top left, top right, bottom right. Code that animates text moves these.
    std::array<TextVertex, 4> vertices{};
};

struct TextLine {
    int first = 0, count = 0;  // characters
    float baseline = 0;
    float ascent = 0, descent = 0;  // above and below the baseline, both positive
    float width = 0;                // without trailing blanks
    float left = 0;                 // where the line starts, after alignment
};

// Where a text cursor stands: on a line's baseline, as tall as the line.
struct TextCaret {
    Vec2 position{0};
    float ascent = 0, descent = 0;
    int line = 0;
};

struct TextLayoutResult {
    std::vector<TextCharacter> characters;  // only those shown; cut ones are gone
    std::vector<TextLine> lines;
    float fontSize = 0;      // the size used, after auto-sizing
    TextRect bounds;         // around the ink of every visible character; empty at the anchor when none
    TextRect lineBounds;     // around the lines' boxes
    bool truncated = false;  // something was cut
};

// Bold text advances this much further, in em, and the shader grows each side by half of it.
inline constexpr float BoldAdvance = 0.05f;

// Bakes any glyph not yet in the font's atlas.
TextLayoutResult LayoutText(Font& font, const StyledText& text, const TextSettings& settings);

// The size the text asks for at its settings (at the largest size when auto-sizing), margins included:
// the width of its longest line unwrapped, and its height wrapped at the rectangle's width.
Vec2 PreferredSize(Font& font, const StyledText& text, const TextSettings& settings);

}  // namespace qz::engine::text
