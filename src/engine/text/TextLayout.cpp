/*
 * Turns styled characters into placed quads. Prepare gathers what holds at any size, and Measure
 * then breaks and measures the lines at one trial size, so auto-sizing can repeat that step
 * without looking up glyphs again. LayoutText chooses the size, breaks the lines, cuts what
 * overflows, measures the lines again and only then aligns them and writes vertices. PreferredSize
 * shares the first two stages but never cuts. Prepared and Measure keep references to the caller's
 * text and settings, so those must outlive them. Y points up, so baselines decrease from line to
 * line.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/CharClass.h"
#include "engine/text/Font.h"
#include "engine/text/LineBreaks.h"
#include "engine/text/RichText.h"

namespace qz::engine::text {

namespace {

constexpr char32_t Ellipsis = U'\u2026';
constexpr int SizeSearchSteps = 12;  // halvings of the auto-size range: finer than a hundredth of a point

// What does not depend on the size: glyphs, styles and where lines may break.
struct Prepared {
    const StyledText& text;
    std::vector<const Glyph*> glyphs;
    // Entry i tells whether a line may end between characters i - 1 and i.
    std::vector<BreakKind> breaks;
    float ascender = 0, descender = 0, lineHeight = 0;

    size_t Count() const { return text.chars.size(); }
};

Prepared Prepare(Font& font, const StyledText& text) {
    Prepared p{text};
    p.glyphs.reserve(text.chars.size());
    // The font's cache never moves its glyphs, so pointers stay valid while more are added.
    for (char32_t c : text.chars) p.glyphs.push_back(&font.GlyphFor(c));
    p.breaks = FindLineBreaks(text.chars);
    // Starts at 1 because each entry is judged by the character before it. Other mandatory breaks
    // are demoted, so they still offer a place to wrap but do not force a new line.
    for (size_t i = 1; i < p.breaks.size(); ++i) {
        if (text.chars[i - 1] == U'\n')
            p.breaks[i] = BreakKind::Mandatory;
        else if (p.breaks[i] == BreakKind::Mandatory)
            p.breaks[i] = BreakKind::Allowed;  // only our line feed
        // Both neighbours must be marked: a line may still break at the edge of a no-break run. A
        // line feed inside the run keeps its mandatory break, since only allowed ones are removed.
        if (p.breaks[i] == BreakKind::Allowed && text.StyleOf(i - 1).noBreak && text.StyleOf(i).noBreak)
            p.breaks[i] = BreakKind::None;
    }
    p.ascender = font.Ascender();
    p.descender = font.Descender();
    p.lineHeight = font.LineHeight();
    return p;
}

// One character as it will be placed: a character of the text, or a generated one (the ellipsis).
struct Placed {
    int source = -1;      // index in the styled text; -1 for a generated character
    int offsetFrom = -1;  // the character whose place in the text this one reports
    char32_t codePoint = 0;
    const Glyph* glyph = nullptr;
    uint32_t style = 0;
    float em = 0;       // local units
    float advance = 0;  // local units
};

struct Line {
    std::vector<Placed> items;
    float width = 0, ascent = 0, descent = 0, gap = 0;
};

struct Lines {
    std::vector<Line> lines;
    bool splitWord = false;  // a word was broken where it may not break
    float widest = 0;
    float height = 0;
};

// Measures one text at one size; trying another size takes a new Measure over the same Prepared.
class Measure {
public:
    Measure(const Prepared& p, const TextSettings& settings, float size)
        : p(p), settings(settings), size(size) {}

    Placed Item(int index) const {
        const CharStyle& style = p.text.StyleOf(index);
        return Make(p.text.chars[index], p.glyphs[index], p.text.styleIndices[index], style, index);
    }

    Placed Make(char32_t c, const Glyph* glyph, uint32_t styleIndex, const CharStyle& style,
                int source) const {
        // The place reported starts out as the character's own; EndWithEllipsis later overwrites
        // it for the generated marks, whose source stays -1.
        Placed item{source, source, c, glyph, styleIndex};
        item.em = size * style.sizeScale * settings.emScale;
        // A glyph with neither advance nor ink keeps advance 0, so monospace and bold add no cell
        // for it. Otherwise, at an em of 36, a glyph advancing 0.5 takes 18 units, and 19.8 when
        // bold.
        if (glyph->advance > 0 || glyph->visible) {
            item.advance = (style.monospace ? *style.monospace : glyph->advance) * item.em;
            if (settings.bold) item.advance += BoldAdvance * item.em;
        }
        return item;
    }

    // Breaks the text into lines no wider than `width` (when wrapping) and measures them.
    Lines Break(bool wrap, float width) const {
        Lines out;
        const int n = static_cast<int>(p.Count());
        // Absorbs rounding in the summed advances, so text that exactly fills the width does not
        // wrap. At a width of 200 it is about 0.02.
        const float slack = 1e-4f * (std::abs(width) + 1.0f);
        // The current line begins at `start`; `lastBreak` is the latest allowed break within it,
        // or -1 when there is none yet.
        int start = 0, lastBreak = -1;
        float x = 0;
        std::vector<Placed> items;
        items.reserve(p.Count());
        for (int i = 0; i < n; ++i) items.push_back(Item(i));

        // Copies the characters from `start` up to but not including `end`. It leaves `start`
        // alone, so the caller must move it.
        auto endLine = [&](int end) {
            Line line;
            line.items.assign(items.begin() + start, items.begin() + end);
            out.lines.push_back(std::move(line));
        };
        for (int i = 0; i < n; ++i) {
            if (i > start) {
                if (p.breaks[i] == BreakKind::Mandatory) {
                    endLine(i);
                    start = i, x = 0, lastBreak = -1;
                } else if (p.breaks[i] == BreakKind::Allowed) {
                    lastBreak = i;
                }
            }
            char32_t c = p.text.chars[i];
            bool blank = CharClass::IsWhitespace(c) || CharClass::IsIgnorable(c);
            // Blanks never cause a wrap: they may hang past the edge, and Width leaves them out at
            // a line's end. Requiring i > start keeps at least one character on each line, so even
            // a width of 0 makes progress.
            if (wrap && i > start && !blank && x + items[i].advance > width + slack) {
                if (lastBreak > start) {
                    endLine(lastBreak);
                    start = lastBreak;
                    x = 0;
                    // The characters after the break move to the new line, so their advances are
                    // added up again before character i joins them.
                    for (int k = start; k < i; ++k) x += items[k].advance;
                } else {
                    // No allowed break on this line, so the word is split before character i. The
                    // flag lets auto-sizing reject this size.
                    endLine(i);
                    start = i, x = 0;
                    out.splitWord = true;
                }
                lastBreak = -1;
            }
            x += items[i].advance;
        }
        // Empty text still yields one empty line, which gives it a height and a baseline.
        if (n > start || n == 0) endLine(n);
        // A final line feed opens one more, empty line: "a" followed by a line feed gives two
        // lines.
        if (n > 0 && p.text.chars[n - 1] == U'\n') {
            start = n;
            endLine(n);
        }
        for (size_t k = 0; k < out.lines.size(); ++k) {
            // An empty line keeps the size of the line feed before it.
            float em = size * settings.emScale;
            if (out.lines[k].items.empty() && k > 0 && !out.lines[k - 1].items.empty())
                em = out.lines[k - 1].items.back().em;
            Finish(out.lines[k], em);
            out.widest = std::max(out.widest, out.lines[k].width);
        }
        out.height = Height(out.lines, out.lines.size());
        return out;
    }

    // Width without trailing blanks, and the vertical extent of the largest character.
    void Finish(Line& line, float emptyEm) const {
        line.width = Width(line.items);
        // The fallback em counts only when the line is empty; otherwise a line of small characters
        // would be as tall as the default size.
        float largest = line.items.empty() ? emptyEm : 0.0f;
        for (const Placed& item : line.items) largest = std::max(largest, item.em);
        // The descender lies below the baseline and is negative, hence the sign change. With
        // ascender 0.8, descender -0.2, line height 1.2 and an em of 36, ascent is 28.8, descent
        // 7.2 and gap 7.2.
        line.ascent = p.ascender * largest;
        line.descent = -p.descender * largest;
        line.gap = (p.lineHeight - (p.ascender - p.descender)) * largest;
    }

    static float Width(const std::vector<Placed>& items) {
        size_t end = items.size();
        while (end > 0 && (CharClass::IsWhitespace(items[end - 1].codePoint) ||
                           CharClass::IsIgnorable(items[end - 1].codePoint)))
            --end;
        float width = 0;
        for (size_t i = 0; i < end; ++i) width += items[i].advance;
        return width;
    }

    // From the top of the first line to the bottom of line `count` - 1.
    static float Height(const std::vector<Line>& lines, size_t count) {
        // The first line's gap is left out, as nothing stands above it. Two lines with ascent
        // 28.8, descent 7.2 and gap 7.2 measure 36 + 43.2 = 79.2.
        if (count == 0) return 0;
        float height = lines[0].ascent + lines[0].descent;
        for (size_t k = 1; k < count; ++k) height += lines[k].gap + lines[k].ascent + lines[k].descent;
        return height;
    }

private:
    const Prepared& p;
    const TextSettings& settings;
    float size;
};

// `top` is the upper edge, and the area extends down from it by `height`.
struct Area {
    float left, top, width, height;
};

// Settings a label could be given by mistake (NaN, infinite, negative sizes) made harmless, so that
// no vertex is ever NaN and no loop runs away.
TextSettings Sanitized(TextSettings s) {
    auto finite = [](float& v, float fallback) {
        if (!std::isfinite(v)) v = fallback;
    };
    auto size = [&](float& v) {
        finite(v, 0.0f);
        v = std::max(v, 0.0f);
    };
    size(s.fontSize);
    size(s.minSize);
    size(s.maxSize);
    size(s.emScale);
    size(s.rect.size.x);
    size(s.rect.size.y);
    finite(s.rect.min.x, 0.0f);
    finite(s.rect.min.y, 0.0f);
    // Margins may stay negative, which widens the area past the rectangle.
    for (int i = 0; i < 4; ++i) finite(s.margins[i], 0.0f);
    return s;
}

// Margins larger than the rectangle leave a size of 0, never a negative one. A rectangle from
// (-100, -25) sized 200 by 50 with margins 10, 5, 10, 5 gives left -90, top 20, width 180 and
// height 40.
Area InnerArea(const TextSettings& s) {
    float width = std::max(0.0f, s.rect.size.x - s.margins.x - s.margins.z);
    float height = std::max(0.0f, s.rect.size.y - s.margins.y - s.margins.w);
    return {s.rect.min.x + s.margins.x, s.rect.Max().y - s.margins.y, width, height};
}

bool Fits(const Lines& lines, const Area& area, bool wrap) {
    const float slackX = 1e-4f * (area.width + 1.0f), slackY = 1e-4f * (area.height + 1.0f);
    // A split word always fits the width once broken, so without this test auto-sizing would
    // settle on a size that cuts words apart.
    if (wrap && lines.splitWord) return false;
    return lines.widest <= area.width + slackX && lines.height <= area.height + slackY;
}

float ChooseSize(const Prepared& p, const TextSettings& s, const Area& area) {
    if (!s.autoSize) return std::max(0.0f, s.fontSize);
    // Accepts the two limits in either order.
    float low = std::max(0.0f, std::min(s.minSize, s.maxSize)), high = std::max(s.minSize, s.maxSize);
    auto fits = [&](float size) { return Fits(Measure(p, s, size).Break(s.wrap, area.width), area, s.wrap); };
    if (fits(high)) return high;
    // Even the smallest size is too big; it is used anyway, and the overflow setting decides what
    // happens to the rest.
    if (!fits(low)) return low;
    // Throughout the search `low` fits and `high` does not, so returning `low` gives a size that
    // was tested. Between 18 and 72 the first trial is 45; if it fits, the search goes on between
    // 45 and 72.
    for (int step = 0; step < SizeSearchSteps; ++step) {
        float middle = (low + high) * 0.5f;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

// Cuts the line's end until it and the ellipsis fit `width`, then appends the ellipsis.
void EndWithEllipsis(Line& line, Font& font, const Measure& measure, const StyledText& text, float width,
                     const std::vector<Placed>& following) {
    const Placed* reference = !line.items.empty() ? &line.items.back()
                              : following.empty() ? nullptr
                                                  : &following[0];
    // The mark takes the style of the line's last character, or of the first cut one when the line
    // is empty. The index is copied now because the loop below may remove that character.
    uint32_t styleIndex = reference ? reference->style : 0;
    const CharStyle& style = text.styles[styleIndex];
    std::vector<Placed> mark;
    // Three full stops stand in when the font has no face for the ellipsis.
    if (font.FaceFor(Ellipsis) >= 0) {
        mark.push_back(measure.Make(Ellipsis, &font.GlyphFor(Ellipsis), styleIndex, style, -1));
    } else {
        for (int i = 0; i < 3; ++i)
            mark.push_back(measure.Make(U'.', &font.GlyphFor(U'.'), styleIndex, style, -1));
    }
    float markWidth = 0;
    for (const Placed& m : mark) markWidth += m.advance;
    const float slack = 1e-4f * (width + 1.0f);
    // The ellipsis reports the place of the first character it stands for.
    int cutFrom = !following.empty()    ? following.front().source
                  : !line.items.empty() ? line.items.back().source + 1
                                        : -1;
    auto blank = [](char32_t c) { return CharClass::IsWhitespace(c) || CharClass::IsIgnorable(c); };
    // Blanks before the mark go too, so it sits right against the last word. With a width of 100
    // and a mark of 18, at most 82 units of text stay. If nothing fits, the line empties and the
    // mark is added even when it is wider than the area.
    while (!line.items.empty() &&
           (Measure::Width(line.items) + markWidth > width + slack || blank(line.items.back().codePoint))) {
        cutFrom = line.items.back().source;
        line.items.pop_back();
    }
    for (Placed& m : mark) m.offsetFrom = cutFrom;
    line.items.insert(line.items.end(), mark.begin(), mark.end());
}

}  // namespace

TextLayoutResult LayoutText(Font& font, const StyledText& text, const TextSettings& given) {
    const TextSettings settings = Sanitized(given);
    TextLayoutResult result;
    const Prepared prepared = Prepare(font, text);
    const Area area = InnerArea(settings);
    result.fontSize = ChooseSize(prepared, settings, area);
    const Measure measure(prepared, settings, result.fontSize);
    Lines broken = measure.Break(settings.wrap, area.width);
    std::vector<Line>& lines = broken.lines;

    if (settings.overflow != TextOverflow::Overflow) {
        const float slackX = 1e-4f * (area.width + 1.0f), slackY = 1e-4f * (area.height + 1.0f);
        // The first line is kept even when it is taller than the area.
        size_t keep = 1;
        while (keep < lines.size() && Measure::Height(lines, keep + 1) <= area.height + slackY) ++keep;
        bool cutLines = keep < lines.size();
        // Copied before the resize destroys that line; the ellipsis needs its first character for
        // its style and place.
        std::vector<Placed> firstCut = cutLines ? lines[keep].items : std::vector<Placed>{};
        lines.resize(keep);
        result.truncated = cutLines;
        for (size_t k = 0; k < lines.size(); ++k) {
            Line& line = lines[k];
            bool tooWide = line.width > area.width + slackX;
            bool last = k + 1 == lines.size();
            // Without wrapping several lines can be too wide, and each gets its own ellipsis. The
            // last line also gets one when lines below it were dropped, even if it fits.
            if (settings.overflow == TextOverflow::Ellipsis && (tooWide || (last && cutLines))) {
                EndWithEllipsis(line, font, measure, text, area.width,
                                last ? firstCut : std::vector<Placed>{});
                result.truncated = true;
            } else if (tooWide) {
                float x = 0;
                size_t kept = 0;
                for (; kept < line.items.size(); ++kept) {
                    const Placed& item = line.items[kept];
                    bool blank =
                        CharClass::IsWhitespace(item.codePoint) || CharClass::IsIgnorable(item.codePoint);
                    // Cuts at the first character with ink past the edge; blanks are kept without
                    // a test since they do not count at a line's end.
                    if (!blank && x + item.advance > area.width + slackX) break;
                    x += item.advance;
                }
                line.items.resize(kept);
                result.truncated = true;
            }
            float em = line.items.empty() ? result.fontSize * settings.emScale : 0.0f;
            // Cutting changes the width and perhaps the largest character, and the placement below
            // relies on both.
            measure.Finish(line, em);
        }
    }

    // Vertical placement of the block, then each line's baseline and start.
    const float blockHeight = Measure::Height(lines, lines.size());
    float top = area.top;
    // A block taller than the area makes the difference negative and sticks out equally above and
    // below. A block of 36 in an area of 50 starts 7 below the top.
    if (settings.vertical == VerticalAlign::Middle) top = area.top - (area.height - blockHeight) * 0.5f;
    if (settings.vertical == VerticalAlign::Bottom) top = area.top - area.height + blockHeight;

    bool anyInk = false, anyLine = false;
    Vec2 inkMin(0), inkMax(0), boxMin(0), boxMax(0);
    float baseline = top;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        // Steps down by the same amounts that Height adds up, so the last line ends exactly at the
        // block's bottom.
        baseline -= (k == 0 ? 0.0f : lines[k - 1].descent + line.gap) + line.ascent;
        float x = area.left;
        if (settings.horizontal == HorizontalAlign::Center) x += (area.width - line.width) * 0.5f;
        if (settings.horizontal == HorizontalAlign::Right) x += area.width - line.width;

        TextLine record{static_cast<int>(result.characters.size()),
                        static_cast<int>(line.items.size()),
                        baseline,
                        line.ascent,
                        line.descent,
                        line.width,
                        x};
        Vec2 lineMin(x, baseline - line.descent), lineMax(x + line.width, baseline + line.ascent);
        // The first line sets the box; starting from the zero values would stretch it to the
        // origin.
        boxMin = anyLine ? glm::min(boxMin, lineMin) : lineMin;
        boxMax = anyLine ? glm::max(boxMax, lineMax) : lineMax;
        anyLine = true;

        for (const Placed& item : line.items) {
            const Glyph& glyph = *item.glyph;
            const CharStyle& style = text.styles[item.style];
            TextCharacter ch;
            ch.codePoint = item.codePoint;
            const auto& offsets = text.sourceOffsets;
            // A mark that stands for nothing in the text reports one byte past the start of the
            // last character, or 0 for empty text.
            ch.sourceOffset = item.offsetFrom >= 0 && static_cast<size_t>(item.offsetFrom) < offsets.size()
                                  ? offsets[item.offsetFrom]
                              : offsets.empty() ? 0
                                                : offsets.back() + 1;
            ch.line = static_cast<int>(k);
            // Leaves out emScale, unlike the item's em: this is a font size, not a length in local
            // units.
            ch.size = result.fontSize * style.sizeScale;
            ch.baseline = baseline;
            ch.origin = Vec2(x, baseline);
            ch.advance = item.advance;
            ch.visible = glyph.visible;
            ch.page = glyph.page;
            if (glyph.visible) {
                // A fixed advance centres the glyph in its cell; bold grows from the middle of its own.
                float shift = style.monospace ? (*style.monospace - glyph.advance) * item.em * 0.5f : 0.0f;
                // Half of the extra advance goes on each side: at an em of 36 bold adds 1.8 and
                // moves the glyph by 0.9.
                if (settings.bold) shift += BoldAdvance * item.em * 0.5f;
                Vec2 pen = ch.origin + Vec2(shift, 0);
                ch.inkMin = pen + glyph.inkMin * item.em;
                ch.inkMax = pen + glyph.inkMax * item.em;
                Vec2 q0 = pen + glyph.quadMin * item.em, q1 = pen + glyph.quadMax * item.em;
                // A style can replace the colour and the alpha separately; whichever it lacks
                // comes from the settings.
                Vec4 color(style.color ? *style.color : Vec3(settings.color),
                           style.alpha ? *style.alpha : settings.color.a);
                ch.vertices = {TextVertex{{q0.x, q0.y, 0}, glyph.uvMin, color},
                               TextVertex{{q0.x, q1.y, 0}, {glyph.uvMin.x, glyph.uvMax.y}, color},
                               TextVertex{{q1.x, q1.y, 0}, glyph.uvMax, color},
                               TextVertex{{q1.x, q0.y, 0}, {glyph.uvMax.x, glyph.uvMin.y}, color}};
                inkMin = anyInk ? glm::min(inkMin, ch.inkMin) : ch.inkMin;
                inkMax = anyInk ? glm::max(inkMax, ch.inkMax) : ch.inkMax;
                anyInk = true;
            } else {
                ch.inkMin = ch.inkMax = ch.origin;
                // Collapses the quad to the pen position, so an invisible character covers no
                // area.
                for (TextVertex& v : ch.vertices) v.position = Vec3(ch.origin, 0);
            }
            result.characters.push_back(ch);
            x += item.advance;
        }
        result.lines.push_back(record);
    }
    result.lineBounds = {boxMin, boxMax - boxMin};
    if (anyInk) {
        result.bounds = {inkMin, inkMax - inkMin};
    } else {
        // With no ink, the bounds are an empty rectangle on the first baseline at the leftmost
        // line start.
        result.bounds = {lines.empty() ? Vec2(area.left, area.top)
                                       : Vec2(result.lineBounds.min.x, result.lines[0].baseline),
                         Vec2(0)};
    }
    return result;
}

Vec2 PreferredSize(Font& font, const StyledText& text, const TextSettings& given) {
    const TextSettings settings = Sanitized(given);
    const Prepared prepared = Prepare(font, text);
    const Area area = InnerArea(settings);
    // Auto-sizing is not run here; the larger limit is taken, whichever field holds it.
    const float size = settings.autoSize ? std::max(settings.minSize, settings.maxSize) : settings.fontSize;
    const Measure measure(prepared, settings, size);
    // The width of 0 has no effect, because it is only compared when wrapping.
    float width = measure.Break(false, 0).widest;
    float height = measure.Break(settings.wrap, area.width).height;
    return {width + settings.margins.x + settings.margins.z,
            height + settings.margins.y + settings.margins.w};
}

}  // namespace qz::engine::text
