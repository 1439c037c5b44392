/*
 * Turns laid-out text into geometry and materials for the canvas and for the world. Every reading
 * of the layout goes through Sync, which hands the block its font, the owner's rectangle and
 * colour, and the effects. Label then writes quads into the caller's parts each time it is asked,
 * while WorldLabel keeps a mesh of its own and rebuilds it only when something it was built from
 * has changed. Both get their default materials from one cache shared by all labels.
 */
#include "engine/ui/Label.h"

#include <cstring>
#include <unordered_map>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/text/TextMaterial.h"

namespace qz::engine {
namespace {

// Returned by reference so that SetDefaultFont can assign through it. As a local static it is
// constructed on first use, whatever the order in which other globals start up.
std::shared_ptr<text::Font>& FallbackFont() {
    static std::shared_ptr<text::Font> font;
    return font;
}

// Labels with the same look share one material for each atlas page, so that they draw together.
std::shared_ptr<Material> SharedTextMaterial(const std::shared_ptr<Texture>& page,
                                             const text::TextShaderParams& params, bool overGeometry) {
    // The cache holds a reference to each material, and the same one goes to every label with that
    // look, so changing a returned material changes them all.
    static std::unordered_map<uint64_t, std::shared_ptr<Material>> cache;
    uint64_t key = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t size) {
        // Hashes byte by byte in the FNV-1a manner, xor and then multiply, so the order of the mix
        // calls is part of the key.
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) key = (key ^ bytes[i]) * 1099511628211ull;
    };
    // Copied into a plain float array so that no padding bytes enter the hash. A parameter added
    // to the shader's set has to be added here as well, or labels that differ only in it would
    // share one material.
    const float values[] = {params.faceDilate,      params.outlineWidth,     params.outlineColor.r,
                            params.outlineColor.g,  params.outlineColor.b,   params.outlineColor.a,
                            params.underlayColor.r, params.underlayColor.g,  params.underlayColor.b,
                            params.underlayColor.a, params.underlayOffset.x, params.underlayOffset.y,
                            params.underlayDilate,  params.underlaySoftness};
    mix(values, sizeof values);
    const uint64_t texture = page ? page->InstanceId() : 0;
    mix(&texture, sizeof texture);
    // The depth test is set on the material itself, so the two modes need separate entries.
    mix(&overGeometry, sizeof overGeometry);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    if (cache.size() > 512) {
        // Looks come and go (a fading outline makes one a frame); keep those still in use.
        std::erase_if(cache, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    auto material = text::CreateTextMaterial();
    text::ApplyShaderParams(*material, params);
    material->SetMainTexture(page);
    material->SetInt(MaterialProperty::DepthTest,
                     static_cast<int>(overGeometry ? CompareFunction::Always : CompareFunction::LessEqual));
    cache[key] = material;
    return material;
}

}  // namespace

void TextContent::SetDefaultFont(std::shared_ptr<text::Font> value) {
    FallbackFont() = std::move(value);
}

void TextContent::SetFontSize(float size) {
    // The comparison keeps a repeated call with the same size, say one made every frame, from
    // touching the block's settings. The setters below do likewise.
    if (block.Settings().fontSize != size) block.EditSettings().fontSize = size;
}

void TextContent::SetAlignment(text::HorizontalAlign horizontal, text::VerticalAlign vertical) {
    const text::TextSettings& s = block.Settings();
    if (s.horizontal == horizontal && s.vertical == vertical) return;
    text::TextSettings& edit = block.EditSettings();
    edit.horizontal = horizontal;
    edit.vertical = vertical;
}

void TextContent::SetAutoSize(bool on, float minSize, float maxSize) {
    const text::TextSettings& s = block.Settings();
    // All three values count, so a new limit is stored even while auto-sizing is off.
    if (s.autoSize == on && s.minSize == minSize && s.maxSize == maxSize) return;
    text::TextSettings& edit = block.EditSettings();
    edit.autoSize = on;
    edit.minSize = minSize;
    edit.maxSize = maxSize;
}

void TextContent::SetWrap(bool on) {
    if (block.Settings().wrap != on) block.EditSettings().wrap = on;
}

void TextContent::SetOverflow(text::TextOverflow overflow) {
    if (block.Settings().overflow != overflow) block.EditSettings().overflow = overflow;
}

void TextContent::SetRichText(bool on) {
    if (block.Settings().richText != on) block.EditSettings().richText = on;
}

text::TextBlock& TextContent::Sync() {
    block.SetFont(font ? font : FallbackFont());
    // Works on a copy, so that SetSettings can compare it with what the block already has. A
    // rectangle or colour set through EditSettings lasts only until this point, where the owner's
    // values replace it.
    text::TextSettings settings = block.Settings();
    SyncSettings(settings);
    block.SetSettings(settings);  // lays out again only when something differs
    block.SetEffects(effects);
    return block;
}

void TextContent::ForceLayout() {
    Sync().ForceLayout();
}

std::shared_ptr<Material> TextContent::MaterialFor(int page, bool overGeometry) {
    // Asks the block for its font, not the `font` member, since that is null when the default font
    // is in use. Sync must have run first, so that the font and effects are current.
    const std::shared_ptr<text::Font>& used = block.GetFont();
    std::shared_ptr<Texture> texture = used ? used->PageTexture(static_cast<size_t>(page)) : nullptr;
    return SharedTextMaterial(texture, block.ShaderParams(), overGeometry);
}

// ---- Label ----

void Label::SyncSettings(text::TextSettings& settings) {
    // Read anew at each Sync, so a resized rectangle reaches the text without any notification.
    Rect r = GetRect().GetRect();
    settings.rect = {r.Min(), r.Size()};
    settings.emScale = text::CanvasEmScale;
    // Only the label's own colour goes into the settings. The tint and the group alpha are
    // multiplied into the vertices later, so a fade or a state colour does not cause a new layout.
    settings.color = color;
}

void Label::AppendPage(UiMesh& mesh, int page, const Color& multiply) {
    for (const text::TextCharacter& ch : block.Characters()) {
        // A negative page takes the characters of every page. Hidden characters get no quad at
        // all.
        if (!ch.visible || (page >= 0 && ch.page != page)) continue;
        UiVertex v[4];
        for (int i = 0; i < 4; ++i) {
            const text::TextVertex& source = ch.vertices[static_cast<size_t>(i)];
            // Multiplying keeps colours that differ from character to character. The shape
            // channels stay at their zero defaults.
            v[i] = {source.position, source.uv, source.color * multiply};
        }
        // AddQuad expects bottom left, top left, top right, bottom right, so the character's four
        // vertices must come in that order.
        mesh.AddQuad(v[0], v[1], v[2], v[3]);
    }
}

void Label::Populate(UiMesh& mesh) const {
    // Laying out caches, so asking for the mesh changes nothing that anyone can see.
    auto& self = const_cast<Label&>(*this);
    self.Sync();
    Color multiply = tint;
    multiply.a *= CanvasGroup::AlphaAt(GetObject());
    // All pages land in one mesh here, which a single texture can serve only if the text uses one
    // page; CollectParts makes the split.
    self.AppendPage(mesh, -1, multiply);
}

size_t Label::CollectParts(std::vector<UiDrawPart>& parts) {
    Sync();
    Color multiply = tint;
    // Tint alpha 0.5 under groups that multiply to 0.5 leaves 0.25 of each character's own alpha.
    multiply.a *= CanvasGroup::AlphaAt(GetObject());
    // One part for each atlas page the text uses, in order of first use.
    std::vector<int> pages;
    // Visible characters on pages 0, 0, 2, 0 give the list 0, 2. Text with nothing visible gives
    // no pages, and the function returns 0.
    for (const text::TextCharacter& ch : block.Characters())
        if (ch.visible && std::find(pages.begin(), pages.end(), ch.page) == pages.end())
            pages.push_back(ch.page);
    // The vector only grows, so its meshes keep their storage from one call to the next. Parts
    // beyond the returned count are left over from earlier calls and must not be drawn.
    if (parts.size() < pages.size()) parts.resize(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        UiDrawPart& part = parts[i];
        part.mesh.Clear();
        AppendPage(part.mesh, pages[i], multiply);
        part.texture = nullptr;  // the material carries its page
        // A material set by the caller is used as it is, and drawOverGeometry then has no effect
        // here.
        part.material = material ? material : MaterialFor(pages[i], drawOverGeometry);
        if (material) {
            // A material of the caller's (say, one that draws over geometry): the page goes with it.
            const std::shared_ptr<text::Font>& used = block.GetFont();
            part.texture = used ? used->PageTexture(static_cast<size_t>(pages[i])) : nullptr;
        }
    }
    return pages.size();
}

// ---- WorldLabel ----

WorldLabel::WorldLabel(const WorldLabel& other)
    : Cloneable<WorldLabel, Renderer>(other),
      TextContent(other),
      color(other.color),
      drawOverGeometry(other.drawOverGeometry) {}

void WorldLabel::SyncSettings(text::TextSettings& settings) {
    // Without a rectangle of its own, the object keeps the rectangle already in the settings.
    if (const RectTransform* rect = RectOf(GetObject())) {
        Rect r = rect->GetRect();
        settings.rect = {r.Min(), r.Size()};
    }
    settings.emScale = text::WorldEmScale;
    settings.color = color;
}

void WorldLabel::Rebuild() {
    Sync();
    MeshData data;
    std::vector<int> pages;
    block.AppendMesh(data, &pages);
    data.name = "WorldLabel";
    // A copied label starts without a mesh, because the copy constructor leaves it out, and so
    // makes its own here instead of sharing the original's.
    if (!mesh) {
        mesh = Mesh::Create(std::move(data), true);
    } else {
        mesh->Replace(std::move(data));
    }
    materials.clear();
    // One material for each page, in the order AppendMesh reported them.
    for (int page : pages) materials.push_back(MaterialFor(page, drawOverGeometry));
    // Remembers what the materials were made from. Both fields are public and change without
    // notice, so Collect finds a change by comparing.
    builtEffects = effects;
    builtOverGeometry = drawOverGeometry;
    meshDirty = false;
}

Bounds WorldLabel::WorldBounds() const {
    auto& self = const_cast<WorldLabel&>(*this);
    self.Sync();
    // Bounds may be asked for before the first Collect, so the mesh is made here if need be; past
    // this line it exists. TakeChanged stands first so that it is called whatever the other
    // conditions say.
    if (self.block.TakeChanged() || !mesh || meshDirty) self.Rebuild();
    return mesh->LocalBounds().Transformed(GetTransform().LocalToWorld());
}

void WorldLabel::Collect(Frame& frame) {
    Sync();
    if (block.TakeChanged() || !mesh || meshDirty || builtEffects != effects ||
        builtOverGeometry != drawOverGeometry)
        Rebuild();
    // Empty or fully hidden text adds nothing to the frame.
    if (mesh->Data().indices.empty()) return;
    const Mat4& world = GetTransform().LocalToWorld();
    AddItems(frame, *mesh, world, mesh->LocalBounds().Transformed(world));
}

}  // namespace qz::engine
