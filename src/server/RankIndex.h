// One board's rows in rank order, kept in memory so that a position is found in logarithmic time
// rather than by counting rows: highest value first, and on a tie the row that reached its value first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qz::server {

class RankIndex {
public:
    struct Entry {
        int64_t player = 0;
        int32_t value = 0;
        int64_t seq = 0;  // when the value was reached; smaller is earlier
    };

    RankIndex();
    ~RankIndex();
    RankIndex(RankIndex&&) noexcept;
    RankIndex& operator=(RankIndex&&) noexcept;

    void Set(const Entry& entry);  // inserts or replaces the player's row
    void Erase(int64_t player);
    void Clear();

    std::size_t Size() const;
    std::optional<Entry> Find(int64_t player) const;
    std::optional<std::size_t> PositionOf(int64_t player) const;  // from 0
    std::vector<Entry> Range(std::size_t start, std::size_t count) const;

private:
    struct Rows;
    std::unique_ptr<Rows> rows;
};

}  // namespace qz::server
