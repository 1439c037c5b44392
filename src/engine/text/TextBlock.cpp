/*
 * Holds a text with its font and settings and lays it out only when a result is asked for. Changes
 * mark the layout and the preferred size as stale; Layout then rebuilds through ForceLayout, and
 * the caret, hit-test and mesh methods call it before they read anything. CaretAt and OffsetAt
 * convert between byte offsets in the source text and positions, while AppendMesh turns the
 * visible characters into quads.
 */
#include "engine/text/TextBlock.h"

#include <algorithm>
#include <map>

#include "engine/render/MeshData.h"
#include "engine/text/Font.h"
#include "engine/text/RichText.h"

namespace qz::engine::text {

TextBlock::TextBlock() = default;
TextBlock::TextBlock(std::shared_ptr<Font> font) : font(std::move(font)) {}
TextBlock::~TextBlock() = default;
TextBlock::TextBlock(const TextBlock&) = default;
TextBlock& TextBlock::operator=(const TextBlock&) = default;

void TextBlock::Invalidate() {
    dirty = true;
    preferred.reset();
}

void TextBlock::SetFont(std::shared_ptr<Font> newFont) {
    if (newFont == font) return;
    font = std::move(newFont);
    Invalidate();
}

void TextBlock::SetText(std::string_view newText) {
    if (newText == text) return;
    text = newText;
    Invalidate();
}

void TextBlock::SetSettings(const TextSettings& newSettings) {
    if (newSettings == settings) return;
    settings = newSettings;
    Invalidate();
}

// The layout is marked stale before the caller writes, so edits must be finished before the next
// layout is asked for. Writing later through a kept reference changes the settings without marking
// anything.
TextSettings& TextBlock::EditSettings() {
    Invalidate();
    return settings;
}

void TextBlock::ForceLayout() {
    if (font) {
        layout = LayoutText(*font, ParseText(text, settings.richText), settings);
    } else {
        layout = TextLayoutResult{};  // without a font nothing shows
        layout.bounds = {settings.rect.Center(), Vec2(0)};
    }
    dirty = false;
    changed = true;
}

const TextLayoutResult& TextBlock::Layout() {
    if (dirty) ForceLayout();
    return layout;
}

// Changes made through the span show up in AppendMesh. They last until the next layout replaces
// the characters, after which the span must not be used.
std::span<TextCharacter> TextBlock::Characters() {
    Layout();
    return layout.characters;
}

Vec2 TextBlock::PreferredSize() {
    if (!font) return Vec2(0);
    // Measured apart from the layout, so asking for it leaves a stale layout stale.
    if (!preferred) preferred = text::PreferredSize(*font, ParseText(text, settings.richText), settings);
    return *preferred;
}

TextCaret TextBlock::CaretAt(size_t sourceOffset) {
    Layout();
    const auto& chars = layout.characters;
    auto caretOf = [&](int line, float x) {
        const TextLine& l = layout.lines[static_cast<size_t>(line)];
        return TextCaret{{x, l.baseline}, l.ascent, l.descent, line};
    };
    if (layout.lines.empty()) return TextCaret{settings.rect.Center()};
    // An offset inside a tag moves on to the next laid-out character: in "<nobr>A", offset 3 puts
    // the caret before the A, whose own offset is 6.
    for (const TextCharacter& ch : chars)
        if (ch.sourceOffset >= sourceOffset) return caretOf(ch.line, ch.origin.x);
    if (chars.empty()) return caretOf(0, layout.lines[0].left);
    // Past the last character: after it, or at the start of the line a final line feed opens.
    const TextCharacter& last = chars.back();
    if (last.codePoint == U'\n' && static_cast<size_t>(last.line) + 1 < layout.lines.size())
        return caretOf(last.line + 1, layout.lines[static_cast<size_t>(last.line) + 1].left);
    return caretOf(last.line, last.origin.x + last.advance);
}

size_t TextBlock::OffsetAt(Vec2 point) {
    Layout();
    if (layout.lines.empty()) return 0;
    // The line whose band holds the point's height, or the nearest one.
    size_t best = 0;
    float nearest = INFINITY;
    for (size_t k = 0; k < layout.lines.size(); ++k) {
        const TextLine& l = layout.lines[k];
        // The distance is zero inside the band. With baseline 100, ascent 20 and descent 5 the
        // band runs from 95 to 120, so a point at 130 is 10 away. On a tie the strict comparison
        // below keeps the earlier line.
        float distance =
            std::max({l.baseline - l.descent - point.y, point.y - (l.baseline + l.ascent), 0.0f});
        if (distance < nearest) nearest = distance, best = k;
    }
    const TextLine& line = layout.lines[best];
    const auto& chars = layout.characters;
    for (int i = line.first; i < line.first + line.count; ++i) {
        const TextCharacter& ch = chars[static_cast<size_t>(i)];
        // The middle of a character decides the side: one at x 10 with an advance of 8 is chosen
        // for points left of 14. A line feed answers with its own offset, which keeps the caret on
        // this line instead of the next.
        if (ch.codePoint == U'\n' || point.x < ch.origin.x + ch.advance * 0.5f) return ch.sourceOffset;
    }
    // After the line's last character: before the next line's first, or the end of the text.
    size_t next = static_cast<size_t>(line.first + line.count);
    return next < chars.size() ? chars[next].sourceOffset : text.size();
}

void TextBlock::AppendMesh(MeshData& mesh, std::vector<int>* pages) {
    Layout();
    // Characters grouped by page, each group one sub-mesh, in order of first use.
    std::map<int, std::vector<const TextCharacter*>> byPage;
    // The map sorts by page number, so the order of first use is kept separately.
    std::vector<int> order;
    for (const TextCharacter& ch : layout.characters) {
        if (!ch.visible) continue;
        auto& group = byPage[ch.page];
        if (group.empty()) order.push_back(ch.page);
        group.push_back(&ch);
    }
    // Channels the mesh lacks so far are filled so that every vertex has each one.
    const size_t before = mesh.positions.size();
    if (mesh.uvs.size() < before) mesh.uvs.resize(before, Vec2(0));
    if (mesh.colors.size() < before) mesh.colors.resize(before, Vec4(1));
    for (int page : order) {
        SubMesh sub{static_cast<uint32_t>(mesh.indices.size()), 0};
        for (const TextCharacter* ch : byPage[page]) {
            auto first = static_cast<uint32_t>(mesh.positions.size());
            for (const TextVertex& v : ch->vertices) {
                mesh.positions.push_back(v.position);
                mesh.uvs.push_back(v.uv);
                mesh.colors.push_back(v.color);
            }
            // Indices count from the start of the whole mesh: a quad added after 8 vertices uses
            // 8, 9, 10 and 8, 10, 11.
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + i);
        }
        sub.indexCount = static_cast<uint32_t>(mesh.indices.size()) - sub.firstIndex;
        mesh.subMeshes.push_back(sub);
        if (pages) pages->push_back(page);
    }
    // Normals are extended only when the mesh already has some; otherwise the channel stays empty.
    if (!mesh.normals.empty()) mesh.normals.resize(mesh.positions.size(), Vec3(0, 0, -1));
    mesh.RecalculateBounds();
}

TextShaderParams TextBlock::ShaderParams() const {
    // Without a font, fixed values stand in for its spread, sample size and atlas page size.
    if (!font) return text::ShaderParams(effects, settings.bold, 0.125f, 48, 1024);
    const FontOptions& options = font->Options();
    return text::ShaderParams(effects, settings.bold, font->SpreadEm(), options.samplePixels,
                              font->Atlas().PageSize());
}

}  // namespace qz::engine::text
