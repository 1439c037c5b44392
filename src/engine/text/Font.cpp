/*
 * Turns characters into cached glyphs: a face of the chain is chosen, its bitmap becomes a
 * distance field, and the field gets a slot in the atlas. GlyphFor does all of this at once on a
 * cache miss, while PrebakeAsync resolves and places on the caller's side and draws on a worker
 * from copied data. Both fill the same map and atlas, so the asynchronous path looks in the map
 * again before it places anything. PageTexture then uploads the pages whose version has changed.
 */
#include "engine/text/Font.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/core/Utf8.h"
#include "engine/render/Texture.h"
#include "engine/text/CharClass.h"
#include "engine/text/DistanceField.h"
#include "engine/text/FontFace.h"
#include "engine/text/FontLocator.h"

namespace qz::engine::text {

// Expects at least one face, which FromFaces checks, because the metrics and the missing box come
// from the first.
Font::Font(std::string name, std::vector<std::shared_ptr<FontFace>> faces, const FontOptions& options)
    : name(std::move(name)), faces(std::move(faces)), options(options), atlas(options.pageSize) {
    // The parameter hides the member, hence this->. The sample size is settled first because it
    // bounds the spread: 4 and 20 become 8 and 8.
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
            // Faces keep the order of the chain, which is their order of preference in FaceFor.
            faces.push_back(std::move(face));
        } else if (i == 0) {
            if (error) *error = fmt::format("font {}: {}", name, problem);
            return nullptr;
        } else {
            Log::Warning("[Font] {}: fallback left out: {}", name, problem);
        }
    }
    // Reached only with an empty chain, since a first source that fails has already returned.
    if (faces.empty()) {
        if (error) *error = fmt::format("font {}: no font named", name);
        return nullptr;
    }
    return FromFaces(std::move(name), std::move(faces), options);
}

std::shared_ptr<Font> Font::FromFaces(std::string name, std::vector<std::shared_ptr<FontFace>> faces,
                                      const FontOptions& options) {
    // Nulls go first, so the first face that remains becomes the primary one and later code can
    // dereference every entry.
    std::erase(faces, nullptr);
    if (faces.empty()) return nullptr;
    // The constructor is private, out of reach of std::make_shared.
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
        // Without a list to fill, the first absent character settles the answer.
        if (!missing) return false;
        if (missing->find(c) == std::u32string::npos) *missing += c;
    }
    return all;
}

// The reference stays valid as more glyphs are added, because an unordered_map does not move its
// elements when it rehashes. A glyph that could not be drawn or placed is cached as well, so it is
// neither tried nor logged again on each use.
const Glyph& Font::GlyphFor(char32_t codePoint) {
    auto found = glyphs.find(codePoint);
    if (found != glyphs.end()) return found->second;
    return glyphs.emplace(codePoint, Bake(codePoint)).first->second;
}

int Font::Prebake(std::string_view utf8) {
    // Counting by the growth of the map leaves out repeats and characters already cached, but
    // includes blanks.
    size_t before = glyphs.size();
    for (size_t offset = 0; offset < utf8.size();) GlyphFor(Utf8::Next(utf8, offset));
    return static_cast<int>(glyphs.size() - before);
}

// Call it after fetching the glyphs to be shown: a glyph baked later changes the page, and its
// texels reach the texture only at the next call.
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

// A glyph drawn and turned into a field, with where its bitmap sat.
struct Font::Drawn {
    // In pixels at the sample size, without the field's padding; top is the upper edge above the
    // baseline.
    int left = 0, top = 0, width = 0, height = 0;
    DistanceField field;
};

namespace {

// Blanks and invisible characters take room but need no place in the atlas.
bool HasInk(const Glyph& glyph) {
    return !CharClass::IsIgnorable(glyph.codePoint) && !CharClass::IsWhitespace(glyph.codePoint);
}

}  // namespace

// Has three outcomes: a drawing, nothing with `failed` set when rendering fails, and nothing with
// `failed` clear when the bitmap is empty. It is static and works from its arguments alone, so a
// worker can run it without touching a Font.
std::optional<Font::Drawn> Font::Draw(const FontFace& face, uint32_t index, const FontOptions& options,
                                      bool& failed) {
    failed = false;
    std::optional<GlyphBitmap> bitmap = face.Render(index, options.samplePixels);
    if (!bitmap) {
        failed = true;
        return std::nullopt;
    }
    if (bitmap->Empty()) return std::nullopt;
    return Drawn{bitmap->left, bitmap->top, bitmap->width, bitmap->height,
                 MakeDistanceField(bitmap->coverage, bitmap->width, bitmap->height, options.spread)};
}

Glyph Font::Resolve(char32_t codePoint) const {
    Glyph glyph;
    glyph.codePoint = codePoint;
    if (CharClass::IsIgnorable(codePoint)) return glyph;  // no room, no ink
    glyph.face = FaceFor(codePoint);
    // With no face for the character, the first face supplies the box and its advance, while
    // glyph.face stays -1 to record the absence.
    const FontFace& face = *faces[glyph.face >= 0 ? glyph.face : 0];
    glyph.index = glyph.face >= 0 ? face.GlyphIndex(codePoint) : 0;  // glyph 0 is the face's missing box
    glyph.advance = face.Advance(glyph.index);
    return glyph;
}

void Font::Place(Glyph& glyph, const Drawn& drawn) {
    std::optional<AtlasSlot> slot = atlas.Insert(drawn.field.width, drawn.field.height, drawn.field.values);
    // The glyph stays invisible but keeps its advance, so the text around it does not shift.
    if (!slot) {
        Log::Warning("[Font] {}: U+{:04X} does not fit an atlas page", name,
                     static_cast<uint32_t>(glyph.codePoint));
        return;
    }
    // Converts pixels to em. With 48 sample pixels and a spread of 10, a bitmap with left 2, top
    // 30, width 20 and height 30 has ink from (2/48, 0) to (22/48, 30/48), and the quad reaches
    // 10/48 further on each side.
    const float px = 1.0f / static_cast<float>(options.samplePixels);
    const float spread = static_cast<float>(options.spread) * px;
    glyph.visible = true;
    glyph.inkMin = Vec2(drawn.left, drawn.top - drawn.height) * px;
    glyph.inkMax = Vec2(drawn.left + drawn.width, drawn.top) * px;
    glyph.quadMin = glyph.inkMin - Vec2(spread);
    glyph.quadMax = glyph.inkMax + Vec2(spread);
    // The slot holds the padded field, so these corners belong to the quad and not to the ink.
    const float texel = 1.0f / static_cast<float>(atlas.PageSize());
    glyph.page = slot->page;
    glyph.uvMin = Vec2(slot->rect.x, slot->rect.y) * texel;
    glyph.uvMax = Vec2(slot->rect.x + slot->rect.width, slot->rect.y + slot->rect.height) * texel;
}

Glyph Font::Bake(char32_t codePoint) {
    Glyph glyph = Resolve(codePoint);
    if (!HasInk(glyph)) return glyph;
    bool failed = false;
    // Face -1 maps to the first face, matching the index 0 that Resolve gave for the box.
    std::optional<Drawn> drawn = Draw(*faces[std::max(glyph.face, 0)], glyph.index, options, failed);
    if (failed)
        Log::Warning("[Font] {}: U+{:04X} could not be drawn", name, static_cast<uint32_t>(codePoint));
    if (drawn) Place(glyph, *drawn);
    return glyph;
}

// Takes the font and the text by value, so that the coroutine itself keeps both alive while it is
// suspended.
Task<int> Font::PrebakeAsync(std::shared_ptr<Font> font, std::string utf8) {
    // Characters to draw, resolved here; the drawing happens on a worker with faces of its own.
    std::vector<Glyph> pending;
    std::unordered_set<char32_t> seen;
    int added = 0;
    for (size_t offset = 0; offset < utf8.size();) {
        char32_t c = Utf8::Next(utf8, offset);
        // The cache alone would not catch repeats, as characters waiting to be drawn are not in it
        // yet.
        if (font->glyphs.contains(c) || !seen.insert(c).second) continue;
        Glyph glyph = font->Resolve(c);
        if (HasInk(glyph)) {
            pending.push_back(glyph);
        } else {
            // Needs no drawing, so it is cached at once and counted even if nothing else is
            // pending.
            font->glyphs.emplace(c, glyph);
            ++added;
        }
    }
    if (pending.empty()) co_return added;

    struct Work {
        std::vector<FontFile> files;
        std::vector<std::pair<int, uint32_t>> glyphs;  // face, index
        FontOptions options;
    };
    // Paths, indices and options are copied so that the worker reads nothing of the font, which
    // may go on baking meanwhile.
    Work work{{}, {}, font->options};
    for (const auto& face : font->faces) work.files.push_back({face->Path(), face->FaceIndex()});
    // Keeps the order of `pending`, and the worker pushes one result per entry, so drawn[i]
    // belongs to pending[i].
    for (const Glyph& glyph : pending) work.glyphs.emplace_back(std::max(glyph.face, 0), glyph.index);

    std::vector<std::optional<Drawn>> drawn = co_await RunInBackground([work = std::move(work)] {
        std::vector<std::shared_ptr<FontFace>> faces(work.files.size());
        std::vector<std::optional<Drawn>> out;
        out.reserve(work.glyphs.size());
        for (auto [face, index] : work.glyphs) {
            // Opened on first use, so a fallback that no pending character needs is never opened
            // here.
            if (!faces[face])
                faces[face] = FontFace::OpenIsolated(work.files[face].path, work.files[face].faceIndex);
            bool failed = false;
            out.push_back(faces[face] ? Draw(*faces[face], index, work.options, failed) : std::nullopt);
        }
        return out;
    });

    // Back on the main thread: what was baked meanwhile by a label that needed it stays as it is.
    for (size_t i = 0; i < pending.size(); ++i) {
        Glyph& glyph = pending[i];
        // Skipping it also avoids a second atlas slot for the same character, and leaves it out of
        // the count.
        if (font->glyphs.contains(glyph.codePoint)) continue;
        // Without a drawing the glyph is still cached, invisible but with its advance.
        if (drawn[i]) font->Place(glyph, *drawn[i]);
        font->glyphs.emplace(glyph.codePoint, glyph);
        ++added;
    }
    co_return added;
}

}  // namespace qz::engine::text
