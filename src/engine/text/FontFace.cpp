/*
 * Opens a font file through FreeType and answers queries about characters, advances and glyph
 * pixels from that face. Both ways of opening choose a library, shared or private, and then go
 * through OpenWith, which checks the face and stores its names and metrics. Later queries use the
 * FreeType face held in Impl, whose size and glyph slot Render changes even though it is const.
 */
#include "engine/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <fmt/format.h>

namespace qz::engine::text {

namespace {

// One FreeType library for the process. Faces hold it, so it outlives every face however they are freed.
class Library {
public:
    Library() {
        // A failed start is kept as null, which OpenWith turns into an error before it touches the
        // font file.
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~Library() {
        if (library) FT_Done_FreeType(library);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    FT_Library Get() const { return library; }

    static std::shared_ptr<Library> Shared() {
        // The weak pointer lets the library go with its last face; a later call then starts a new
        // one.
        static std::weak_ptr<Library> shared;
        auto library = shared.lock();
        // The local strong pointer is filled first, since the weak one alone would expire at once.
        if (!library) shared = library = std::make_shared<Library>();
        return library;
    }

private:
    FT_Library library = nullptr;
};

}  // namespace

struct FontFace::Impl {
    std::shared_ptr<Library> library;
    FT_Face face = nullptr;
    int sizedTo = 0;  // the pixel size last set on the face

    // The body runs before the members are destroyed, so the face is released while its library
    // still exists.
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
FontFace::~FontFace() = default;

std::shared_ptr<FontFace> FontFace::Open(const std::filesystem::path& path, int faceIndex,
                                         std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->library = Library::Shared();
    return OpenWith(std::move(impl), path, faceIndex, error);
}

std::shared_ptr<FontFace> FontFace::OpenIsolated(const std::filesystem::path& path, int faceIndex,
                                                 std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->library = std::make_shared<Library>();
    return OpenWith(std::move(impl), path, faceIndex, error);
}

std::shared_ptr<FontFace> FontFace::OpenWith(std::unique_ptr<Impl> impl, const std::filesystem::path& path,
                                             int faceIndex, std::string* error) {
    auto fail = [&](std::string message) -> std::shared_ptr<FontFace> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (!impl->library->Get()) return fail("the font renderer could not start");
    if (FT_New_Face(impl->library->Get(), path.c_str(), faceIndex, &impl->face) != 0) {
        // The null keeps the destructor of Impl from releasing a face that was not opened.
        impl->face = nullptr;
        return fail(fmt::format("{} (face {}) is not a readable font", path.string(), faceIndex));
    }
    FT_Face face = impl->face;
    // Metrics and advances are divided by units_per_EM, so a face with zero there must not get
    // through.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        return fail(fmt::format("{} (face {}) has no outlines", path.string(), faceIndex));
    }
    // GlyphIndex looks characters up in the charmap that is active on the face, and passes Unicode
    // code points.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    std::shared_ptr<FontFace> result(new FontFace(std::move(impl)));
    result->family = face->family_name ? face->family_name : "";
    result->style = face->style_name ? face->style_name : "";
    result->path = path;
    result->faceIndex = faceIndex;
    // With 2048 units per em, an ascender of 1638 becomes about 0.8.
    float em = static_cast<float>(face->units_per_EM);
    result->ascender = static_cast<float>(face->ascender) / em;
    result->descender = static_cast<float>(face->descender) / em;
    result->lineHeight = static_cast<float>(face->height) / em;
    // A font may give no usable height; an ascender of 0.8 and a descender of -0.2 then make a
    // line height of 1.0.
    if (result->lineHeight <= 0) result->lineHeight = result->ascender - result->descender;
    return result;
}

uint32_t FontFace::GlyphIndex(char32_t codePoint) const {
    return FT_Get_Char_Index(impl->face, codePoint);
}

float FontFace::Advance(uint32_t glyphIndex) const {
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE gives font units whatever size Render last set: 1024 units of 2048 are 0.5
    // em.
    if (FT_Get_Advance(impl->face, glyphIndex, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
    return static_cast<float>(advance) / static_cast<float>(impl->face->units_per_EM);
}

std::optional<GlyphBitmap> FontFace::Render(uint32_t glyphIndex, int pixelsPerEm) const {
    FT_Face face = impl->face;
    if (impl->sizedTo != pixelsPerEm) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelsPerEm)) != 0) return std::nullopt;
        // Recorded only after success, so a size that failed is tried again on the next call.
        impl->sizedTo = pixelsPerEm;
    }
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
    GlyphBitmap out;
    // Only an outline with contours has anything to draw; a space has none.
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours == 0) return out;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return std::nullopt;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0) return out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    // A negative pitch means the rows are stored from the bottom up.
    const unsigned char* top = bitmap.pitch >= 0
                                   ? bitmap.buffer
                                   : bitmap.buffer - static_cast<ptrdiff_t>(out.height - 1) * bitmap.pitch;
    for (int y = 0; y < out.height; ++y) {
        // Rows in FreeType's bitmap can be padded, so the source steps by pitch while the output
        // is packed tightly. With a pitch of -8 and three rows, top is buffer + 16 and the next
        // row down is buffer + 8.
        const unsigned char* row = top + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return out;
}

}  // namespace qz::engine::text
