// The text of one label with its font and settings, laid out when first asked after a change and kept
// until the next one. Interface labels and world labels hold one each; the renderer draws its mesh.
// Code that warps or animates text edits the characters' vertices between layouts.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text/TextEffects.h"
#include "engine/text/TextLayout.h"

namespace qz::engine {
struct MeshData;
}

namespace qz::engine::text {

class Font;

class TextBlock {
public:
    TextBlock();
    explicit TextBlock(std::shared_ptr<Font> font);
    ~TextBlock();
    TextBlock(const TextBlock&);
    TextBlock& operator=(const TextBlock&);

    const std::shared_ptr<Font>& GetFont() const { return font; }
    void SetFont(std::shared_ptr<Font> font);
    const std::string& Text() const { return text; }
    void SetText(std::string_view text);
    const TextSettings& Settings() const { return settings; }
    void SetSettings(const TextSettings& settings);
    // Changes settings in place; the text is laid out again when next asked.
    TextSettings& EditSettings();
    const TextEffects& Effects() const { return effects; }
    void SetEffects(const TextEffects& effects) { this->effects = effects; }

    // Lays out now, even when nothing changed, and drops any edits to the vertices.
    void ForceLayout();
    const TextLayoutResult& Layout();
    // The characters shown, with their vertices open to change.
    std::span<TextCharacter> Characters();
    // The size in use: the font size, or what auto-sizing chose.
    float FontSize() { return Layout().fontSize; }
    // Around the ink of the visible characters, as laid out.
    TextRect Bounds() { return Layout().bounds; }
    bool Truncated() { return Layout().truncated; }
    Vec2 PreferredSize();
    float PreferredWidth() { return PreferredSize().x; }
    float PreferredHeight() { return PreferredSize().y; }

    // The caret before the character that starts at byte `sourceOffset` of the text (after the last
    // one shown, for an offset at or past the end), for text fields.
    TextCaret CaretAt(size_t sourceOffset);
    // The byte offset of the caret place nearest to a point, for clicks into a text field.
    size_t OffsetAt(Vec2 point);

    // True once after every layout, for code that redoes its vertex edits when the text changes.
    bool TakeChanged() { return std::exchange(changed, false); }

    // Appends the quads to a mesh: positions, atlas uvs and colours, one sub-mesh per atlas page in use
    // (`pages` receives each sub-mesh's page). Triangles wind clockwise seen from the front.
    void AppendMesh(MeshData& mesh, std::vector<int>* pages = nullptr);
    TextShaderParams ShaderParams() const;

private:
    void Invalidate();

    std::shared_ptr<Font> font;
    std::string text;
    TextSettings settings;
    TextEffects effects;
    TextLayoutResult layout;
    std::optional<Vec2> preferred;
    bool dirty = true;
    bool changed = false;
};

}  // namespace qz::engine::text
