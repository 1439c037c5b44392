#include "engine/text/Font.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/render/Texture.h"
#include "engine/text/CharClass.h"
#include "engine/text/DistanceField.h"
#include "engine/text/FontFace.h"
#include "engine/text/FontLocator.h"

namespace qz::engine::text {

Font::Font(std::string name, std::vector<std::shared_ptr<FontFace>> faces, const FontOptions& options)
    : name(std::move(name)), faces(std::move(faces)), options(options), atlas(options.pageSize) {
    this->options.samplePixels = std::max(this->options.samplePixels, 8);
    this->options.spread = std::clamp(this->options.spread, 1, this->options.samplePixels);
}

Font::~Font() = default;

std::shared_ptr<Font> Font::Create(std::string name, std::span<const FontSource> chain,
                                   const FontOptions& options, std::string* error) {
    std::vector<std::shared_ptr<FontFace>> faces;
    for (size_t i = 0; i < chain.size(); ++i) {
        const FontSource& source = chain[i];
        std::string problem;
        std::shared_ptr<FontFace> face;
        if (auto file = FontLocator::Find(source.family, source.style)) {
            face = FontFace::Open(file->path, file->faceIndex, &problem);
        } else {
            problem = fmt::format("the font \"{}\" ({}) is not installed", source.family, source.style);
        }
        if (face) {
            faces.push_back(std::move(face));
        } else if (i == 0) {
            if (error) *error = fmt::format("font {}: {}", name, problem);
            return nullptr;
        } else {
            Log::Warning("[Font] {}: fallback left out: {}", name, problem);
        }
    }
    if (faces.empty()) {
        if (error) *error = fmt::format("font {}: no font named", name);
        return nullptr;
    }
    return FromFaces(std::move(name), std::move(faces), options);
}

std::shared_ptr<Font> Font::FromFaces(std::string name, std::vector<std::shared_ptr<FontFace>> faces,
                                      const FontOptions& options) {
    std::erase(faces, nullptr);
    if (faces.empty()) return nullptr;
    return std::shared_ptr<Font>(new Font(std::move(name), std::move(faces), options));
}

float Font::Ascender() const {
    return faces.front()->Ascender();
}
float Font::Descender() const {
    return faces.front()->Descender();
}
float Font::LineHeight() const {
    return faces.front()->LineHeight();
}

int Font::FaceFor(char32_t codePoint) const {
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i]->Has(codePoint)) return static_cast<int>(i);
    return -1;
}

bool Font::HasGlyphs(std::string_view utf8, std::u32string* missing) const {
    bool all = true;
    for (size_t offset = 0; offset < utf8.size();) {
        char32_t c = Utf8::Next(utf8, offset);
        if (CharClass::IsIgnorable(c) || FaceFor(c) >= 0) continue;
        all = false;
        if (!missing) return false;
        if (missing->find(c) == std::u32string::npos) *missing += c;
    }
    return all;
}

const Glyph& Font::GlyphFor(char32_t codePoint) {
    auto found = glyphs.find(codePoint);
    if (found != glyphs.end()) return found->second;
    return glyphs.emplace(codePoint, Bake(codePoint)).first->second;
}

int Font::Prebake(std::string_view utf8) {
    size_t before = glyphs.size();
    for (size_t offset = 0; offset < utf8.size();) GlyphFor(Utf8::Next(utf8, offset));
    return static_cast<int>(glyphs.size() - before);
}

std::shared_ptr<Texture> Font::PageTexture(size_t page) {
    if (page >= atlas.PageCount()) return nullptr;
    if (textures.size() < atlas.PageCount()) textures.resize(atlas.PageCount());
    const AtlasPage& source = atlas.Page(page);
    Uploaded& uploaded = textures[page];
    if (!uploaded.texture) {
        uploaded.texture = Texture::FromPixels(source.width, source.height, TextureFormat::R8, source.texels);
        uploaded.texture->name = fmt::format("{} glyphs {}", name, page);
        uploaded.texture->wrap = WrapMode::Clamp;
        uploaded.texture->filter = FilterMode::Bilinear;
    } else if (uploaded.version != source.version) {
        uploaded.texture->SetPixels(source.width, source.height, source.texels);
    }
    uploaded.version = source.version;
    atlas.TakeDirty(page);  // the whole page went up
    return uploaded.texture;
}

Glyph Font::Bake(char32_t codePoint) {
    Glyph glyph;
    glyph.codePoint = codePoint;
    if (CharClass::IsIgnorable(codePoint)) return glyph;  // no room, no ink

    glyph.face = FaceFor(codePoint);
    const FontFace& face = *faces[glyph.face >= 0 ? glyph.face : 0];
    glyph.index = glyph.face >= 0 ? face.GlyphIndex(codePoint) : 0;  // glyph 0 is the face's missing box
    glyph.advance = face.Advance(glyph.index);
    if (CharClass::IsWhitespace(codePoint)) return glyph;

    const int sample = options.samplePixels, spread = options.spread;
    std::optional<GlyphBitmap> bitmap = face.Render(glyph.index, sample);
    if (!bitmap) {
        Log::Warning("[Font] {}: U+{:04X} could not be drawn", name, static_cast<uint32_t>(codePoint));
        return glyph;
    }
    if (bitmap->Empty()) return glyph;

    DistanceField field = MakeDistanceField(bitmap->coverage, bitmap->width, bitmap->height, spread);
    std::optional<AtlasSlot> slot = atlas.Insert(field.width, field.height, field.values);
    if (!slot) {
        Log::Warning("[Font] {}: U+{:04X} does not fit an atlas page", name,
                     static_cast<uint32_t>(codePoint));
        return glyph;
    }
    const float px = 1.0f / static_cast<float>(sample);
    glyph.visible = true;
    glyph.inkMin = Vec2(bitmap->left, bitmap->top - bitmap->height) * px;
    glyph.inkMax = Vec2(bitmap->left + bitmap->width, bitmap->top) * px;
    glyph.quadMin = glyph.inkMin - Vec2(spread * px);
    glyph.quadMax = glyph.inkMax + Vec2(spread * px);
    const float texel = 1.0f / static_cast<float>(atlas.PageSize());
    glyph.page = slot->page;
    glyph.uvMin = Vec2(slot->rect.x, slot->rect.y) * texel;
    glyph.uvMax = Vec2(slot->rect.x + slot->rect.width, slot->rect.y + slot->rect.height) * texel;
    return glyph;
}

}  // namespace qz::engine::text
