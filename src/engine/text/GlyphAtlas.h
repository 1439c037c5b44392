// Pages of single-channel texels that glyphs are packed into as they are first needed. The renderer
// uploads each page as a texture and, afterwards, only the region that changed since its last upload.
// Row 0 of a page is its bottom (texture v = 0), so a page uploads as it stands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qz::engine::text {

struct AtlasRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool operator==(const AtlasRect&) const = default;
    AtlasRect Union(const AtlasRect& other) const;
};

struct AtlasPage {
    int width = 0, height = 0;
    std::vector<uint8_t> texels;  // width x height, row 0 at the bottom
    // What changed since the renderer last took it; a new page is dirty all over.
    std::optional<AtlasRect> dirty;
    uint32_t version = 0;  // grows with every change, for renderers that compare rather than take
};

struct AtlasSlot {
    int page = 0;
    AtlasRect rect;
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int pageSize = 1024);

    // Copies an image (rows from the top down, as glyphs are drawn) into free space, a new page when
    // the others are full. Nothing when it is larger than a page.
    std::optional<AtlasSlot> Insert(int width, int height, std::span<const uint8_t> topDownTexels);

    int PageSize() const { return pageSize; }
    size_t PageCount() const { return pages.size(); }
    const AtlasPage& Page(size_t index) const { return pages[index]; }
    // The region to upload, which then counts as clean.
    std::optional<AtlasRect> TakeDirty(size_t page);

private:
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };
    struct Packer {
        std::vector<Shelf> shelves;
        int top = 0;  // the first row above every shelf
    };

    std::optional<AtlasRect> Place(Packer& packer, int width, int height) const;

    int pageSize;
    std::vector<AtlasPage> pages;
    std::vector<Packer> packers;
};

}  // namespace qz::engine::text
