#include "server/RankIndex.h"

#include <algorithm>
#include <unordered_map>

namespace qz::server {
namespace {

// Rank order: highest value first, then the earlier, then the lower player id, so that no two rows tie.
struct RankOrder {
    bool operator()(const RankIndex::Entry& a, const RankIndex::Entry& b) const {
        if (a.value != b.value) return a.value > b.value;
        if (a.seq != b.seq) return a.seq < b.seq;
        return a.player < b.player;
    }
};

// Rows live in blocks of consecutive ranks, each a sorted array: a position is a count of whole blocks
// (kept in a Fenwick tree) plus a search inside one block, and a window of rows is one or two copies.
// A board of a million rows then costs a read little more than one of ten thousand, where a tree of
// single rows walks twenty nodes scattered through memory.
constexpr size_t BlockRows = 512;  // a full block splits in two halves

}  // namespace

struct RankIndex::Rows {
    std::vector<std::vector<Entry>> blocks;  // in rank order; none empty
    std::vector<Entry> firsts;               // the first row of each block, for finding a row's block
    std::vector<size_t> counts;              // Fenwick tree over the blocks' sizes, from 1
    std::unordered_map<int64_t, Entry> byPlayer;

    // The block that holds `entry`, or where it belongs.
    size_t BlockOf(const Entry& entry) const {
        auto after = std::upper_bound(firsts.begin(), firsts.end(), entry, RankOrder{});
        return after == firsts.begin() ? 0 : size_t(after - firsts.begin()) - 1;
    }

    void Rebuild() {
        counts.assign(blocks.size() + 1, 0);
        for (size_t i = 1; i <= blocks.size(); ++i) {
            counts[i] += blocks[i - 1].size();
            if (size_t parent = i + (i & (~i + 1)); parent <= blocks.size()) counts[parent] += counts[i];
        }
    }
    void Add(size_t block, bool grow) {
        for (size_t i = block + 1; i < counts.size(); i += i & (~i + 1)) grow ? ++counts[i] : --counts[i];
    }
    // Rows in the blocks before `block`.
    size_t Before(size_t block) const {
        size_t sum = 0;
        for (size_t i = block; i > 0; i -= i & (~i + 1)) sum += counts[i];
        return sum;
    }
    // The block that holds position `at`, and the position of its first row.
    std::pair<size_t, size_t> BlockAt(size_t at) const {
        size_t block = 0, before = 0;
        size_t step = 1;
        while (step * 2 < counts.size()) step *= 2;
        for (; step > 0; step /= 2)
            if (block + step < counts.size() && before + counts[block + step] <= at) {
                block += step;
                before += counts[block];
            }
        return {block, before};
    }

    void Insert(const Entry& entry) {
        if (blocks.empty()) {
            blocks.push_back({entry});
            firsts.push_back(entry);
            Rebuild();
            return;
        }
        const size_t b = BlockOf(entry);
        std::vector<Entry>& rows = blocks[b];
        rows.insert(std::upper_bound(rows.begin(), rows.end(), entry, RankOrder{}), entry);
        firsts[b] = rows.front();
        if (rows.size() < BlockRows) {
            Add(b, true);
            return;
        }
        std::vector<Entry> upper(rows.begin() + BlockRows / 2, rows.end());
        rows.resize(BlockRows / 2);
        firsts.insert(firsts.begin() + long(b) + 1, upper.front());
        blocks.insert(blocks.begin() + long(b) + 1, std::move(upper));
        Rebuild();
    }

    void Remove(const Entry& entry) {
        const size_t b = BlockOf(entry);
        std::vector<Entry>& rows = blocks[b];
        auto at = std::lower_bound(rows.begin(), rows.end(), entry, RankOrder{});
        if (at == rows.end() || at->player != entry.player) return;
        rows.erase(at);
        if (!rows.empty()) {
            firsts[b] = rows.front();
            Add(b, false);
            return;
        }
        blocks.erase(blocks.begin() + long(b));
        firsts.erase(firsts.begin() + long(b));
        Rebuild();
    }
};

RankIndex::RankIndex() : rows(std::make_unique<Rows>()) {}
RankIndex::~RankIndex() = default;
RankIndex::RankIndex(RankIndex&&) noexcept = default;
RankIndex& RankIndex::operator=(RankIndex&&) noexcept = default;

void RankIndex::Set(const Entry& entry) {
    auto found = rows->byPlayer.find(entry.player);
    if (found != rows->byPlayer.end()) {
        rows->Remove(found->second);
        found->second = entry;
    } else {
        rows->byPlayer.emplace(entry.player, entry);
    }
    rows->Insert(entry);
}

void RankIndex::Erase(int64_t player) {
    auto found = rows->byPlayer.find(player);
    if (found == rows->byPlayer.end()) return;
    rows->Remove(found->second);
    rows->byPlayer.erase(found);
}

void RankIndex::Clear() {
    *rows = Rows{};
}

std::size_t RankIndex::Size() const {
    return rows->byPlayer.size();
}

std::optional<RankIndex::Entry> RankIndex::Find(int64_t player) const {
    auto found = rows->byPlayer.find(player);
    if (found == rows->byPlayer.end()) return std::nullopt;
    return found->second;
}

std::optional<std::size_t> RankIndex::PositionOf(int64_t player) const {
    auto found = rows->byPlayer.find(player);
    if (found == rows->byPlayer.end()) return std::nullopt;
    const size_t b = rows->BlockOf(found->second);
    const std::vector<Entry>& block = rows->blocks[b];
    auto at = std::lower_bound(block.begin(), block.end(), found->second, RankOrder{});
    return rows->Before(b) + size_t(at - block.begin());
}

std::vector<RankIndex::Entry> RankIndex::Range(std::size_t start, std::size_t count) const {
    std::vector<Entry> out;
    if (start >= Size() || count == 0) return out;
    out.reserve(std::min(count, Size() - start));
    auto [b, before] = rows->BlockAt(start);
    for (size_t offset = start - before; b < rows->blocks.size() && out.size() < count; ++b, offset = 0) {
        const std::vector<Entry>& block = rows->blocks[b];
        for (size_t i = offset; i < block.size() && out.size() < count; ++i) out.push_back(block[i]);
    }
    return out;
}

}  // namespace qz::server
