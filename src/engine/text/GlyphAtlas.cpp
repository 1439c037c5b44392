/*
 * Packs glyph images into square pages by shelves, which are rows of a fixed height filled from
 * left to right. Insert tries the pages in order, adds one when none has room, copies the texels
 * with their rows flipped and widens the page's dirty region, which TakeDirty hands over and
 * clears. The lists of pages and packers grow together and share an index.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>
#include <utility>

namespace qz::engine::text {

namespace {

constexpr int Gap = 1;  // texels between neighbours, so that filtering never reads another glyph

}  // namespace

AtlasRect AtlasRect::Union(const AtlasRect& other) const {
    int left = std::min(x, other.x), bottom = std::min(y, other.y);
    int right = std::max(x + width, other.x + other.width);
    int top = std::max(y + height, other.y + other.height);
    return {left, bottom, right - left, top - bottom};
}

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize(std::max(pageSize, 16)) {}

std::optional<AtlasRect> GlyphAtlas::Place(Packer& packer, int width, int height) const {
    const int w = width + Gap, h = height + Gap;
    // The lowest shelf that is tall enough without wasting much of its height.
    Shelf* best = nullptr;
    for (Shelf& shelf : packer.shelves) {
        // For an image 20 high, h is 21 and shelves 21 to 28 high qualify; the least high of those
        // wins.
        if (shelf.height >= h && shelf.height <= h + h / 4 + 2 && shelf.used + w <= pageSize &&
            (!best || shelf.height < best->height))
            best = &shelf;
    }
    if (!best) {
        if (packer.top + h > pageSize || w > pageSize) return std::nullopt;
        packer.shelves.push_back({packer.top, h, 0});
        packer.top += h;
        best = &packer.shelves.back();
    }
    // The rect leaves out the gap while the shelf's used width counts it, so free texels remain to
    // the right and above.
    AtlasRect rect{best->used, best->y, width, height};
    best->used += w;
    return rect;
}

std::optional<AtlasSlot> GlyphAtlas::Insert(int width, int height, std::span<const uint8_t> texels) {
    // The gap counts against the page too, so a page of 1024 takes images up to 1023 a side. This
    // also ensures that Place succeeds on the empty page added below, where its result is used
    // without a check.
    if (width <= 0 || height <= 0 || width + Gap > pageSize || height + Gap > pageSize ||
        texels.size() < static_cast<size_t>(width) * height)
        return std::nullopt;
    std::optional<AtlasRect> rect;
    size_t page = 0;
    for (size_t p = 0; p < pages.size() && !rect; ++p) {
        rect = Place(packers[p], width, height);
        page = p;
    }
    if (!rect) {
        pages.push_back({pageSize, pageSize, std::vector<uint8_t>(static_cast<size_t>(pageSize) * pageSize),
                         AtlasRect{0, 0, pageSize, pageSize}, 0});
        packers.emplace_back();
        page = pages.size() - 1;
        rect = Place(packers[page], width, height);
    }

    AtlasPage& target = pages[page];
    for (int row = 0; row < height; ++row) {
        // The image's top row goes to the rect's highest row.
        const uint8_t* source = texels.data() + static_cast<size_t>(row) * width;
        // For a 3-row image placed at y 10, source row 0 lands in page row 12 and source row 2 in
        // page row 10.
        uint8_t* destination =
            target.texels.data() + static_cast<size_t>(rect->y + height - 1 - row) * pageSize + rect->x;
        std::copy(source, source + width, destination);
    }
    target.dirty = target.dirty ? target.dirty->Union(*rect) : *rect;
    ++target.version;
    return AtlasSlot{static_cast<int>(page), *rect};
}

std::optional<AtlasRect> GlyphAtlas::TakeDirty(size_t page) {
    if (page >= pages.size()) return std::nullopt;
    return std::exchange(pages[page].dirty, std::nullopt);
}

}  // namespace qz::engine::text
