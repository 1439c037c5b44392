// Text on a canvas (`Label`, an em is its size in canvas units) and text in the world (`WorldLabel`, a
// renderer whose em is a tenth of its size in local units). Both lay out a TextBlock in their rectangle:
// font with fallback, size, colour, alignment, wrapping, overflow with an ellipsis, auto-sizing between a
// smallest and a largest size, rich text or literal markup, outline and underlay. The text is laid out
// again only when something changed; code that bends or animates text edits the characters' vertices.
// A label is not hit by pointers unless asked, so a button's label never takes its click.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/text/Font.h"
#include "engine/text/TextBlock.h"
#include "engine/ui/Graphic.h"

namespace qz::engine {

// What both kinds of label share: the text, its settings and effects, and the questions asked of its
// layout. The owner keeps the rectangle and colour in step before each use.
class TextContent {
public:
    const std::string& Text() const { return block.Text(); }
    void SetText(std::string_view text) { block.SetText(text); }
    // Null: the default font (SetDefaultFont).
    std::shared_ptr<text::Font> GetFont() const { return font; }
    void SetFont(std::shared_ptr<text::Font> value) { font = std::move(value); }
    // The font labels without one of their own use.
    static void SetDefaultFont(std::shared_ptr<text::Font> font);

    // Size, alignment, wrapping, overflow, auto-size, rich text, bold, margins. The rectangle and the
    // colour are the owner's and are overwritten.
    const text::TextSettings& Settings() const { return block.Settings(); }
    text::TextSettings& EditSettings() { return block.EditSettings(); }
    void SetFontSize(float size);
    void SetAlignment(text::HorizontalAlign horizontal, text::VerticalAlign vertical);
    void SetAutoSize(bool on, float minSize, float maxSize);
    void SetWrap(bool on);
    void SetOverflow(text::TextOverflow overflow);
    // Off: tags stay literal text (control characters are dropped either way).
    void SetRichText(bool on);

    // Outline and underlay, in em.
    text::TextEffects effects;

    // The size in use: the font size, or what auto-sizing chose.
    float CurrentFontSize() { return Sync().FontSize(); }
    Vec2 PreferredSize() { return Sync().PreferredSize(); }
    float PreferredWidth() { return PreferredSize().x; }
    float PreferredHeight() { return PreferredSize().y; }
    // Around the ink of what is shown, in local units.
    text::TextRect DrawnBounds() { return Sync().Bounds(); }
    bool Truncated() { return Sync().Truncated(); }
    // Lays out now with the current settings (and drops vertex edits).
    void ForceLayout();
    // The characters shown; their vertices may be changed, and are drawn as changed until the next
    // layout. Call MarkVerticesChanged after changing them on a world label.
    std::span<text::TextCharacter> Characters() { return Sync().Characters(); }
    const text::TextLayoutResult& Layout() { return Sync().Layout(); }
    text::TextBlock& Block() { return Sync(); }

protected:
    // The rectangle, colour and em scale the owner gives the text now.
    virtual void SyncSettings(text::TextSettings& settings) = 0;
    text::TextBlock& Sync();
    // The material that draws one atlas page with the current effects.
    std::shared_ptr<Material> MaterialFor(int page, bool overGeometry);

    text::TextBlock block;
    std::shared_ptr<text::Font> font;
};

class Label final : public Graphic, public TextContent {
public:
    Label() { raycastTarget = false; }
    Label(const Label& other) : Graphic(other), TextContent(other) {}
    std::shared_ptr<Component> Clone() const override { return std::make_shared<Label>(*this); }

    void Populate(UiMesh& mesh) const override;
    size_t CollectParts(std::vector<UiDrawPart>& parts) override;

protected:
    void SyncSettings(text::TextSettings& settings) override;

private:
    void AppendPage(UiMesh& mesh, int page, const Color& multiply);
};

class WorldLabel final : public Cloneable<WorldLabel, Renderer>, public TextContent {
public:
    WorldLabel() { castShadows = receiveShadows = false; }
    WorldLabel(const WorldLabel& other);

    Color color = Colors::White;
    bool drawOverGeometry = false;

    // After changing characters' vertices: draws them as they are now.
    void MarkVerticesChanged() { meshDirty = true; }

    Bounds WorldBounds() const override;
    void Collect(Frame& frame) override;

protected:
    void SyncSettings(text::TextSettings& settings) override;

private:
    void Rebuild();

    std::shared_ptr<Mesh> mesh;
    bool meshDirty = true;
    text::TextEffects builtEffects;
    bool builtOverGeometry = false;
};

}  // namespace qz::engine
