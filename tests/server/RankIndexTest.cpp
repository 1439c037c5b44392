// The rank index against the plainest model of a board, a sorted set, through many thousands of
// changes: enough rows to split blocks many times over, ties on value, raised and lowered scores, and
// players leaving until whole blocks empty.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <unordered_map>

#include "server/RankIndex.h"

namespace qz::server {
namespace {

using Entry = RankIndex::Entry;

struct Order {
    bool operator()(const Entry& a, const Entry& b) const {
        if (a.value != b.value) return a.value > b.value;
        if (a.seq != b.seq) return a.seq < b.seq;
        return a.player < b.player;
    }
};

class Model {
public:
    void Set(const Entry& e) {
        Erase(e.player);
        rows.insert(e);
        byPlayer[e.player] = e;
    }
    void Erase(int64_t player) {
        auto found = byPlayer.find(player);
        if (found == byPlayer.end()) return;
        rows.erase(found->second);
        byPlayer.erase(found);
    }
    std::vector<Entry> All() const { return {rows.begin(), rows.end()}; }
    std::set<Entry, Order> rows;
    std::unordered_map<int64_t, Entry> byPlayer;
};

void ExpectSame(const RankIndex& index, const Model& model, std::mt19937_64& random) {
    const std::vector<Entry> all = model.All();
    ASSERT_EQ(index.Size(), all.size());
    // Every position, and windows of the sizes the boards read, at the edges and at random.
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(index.PositionOf(all[i].player), i) << "row " << i;
    std::vector<size_t> starts{0, all.size(), all.size() + 5};
    if (!all.empty()) starts.push_back(all.size() - 1);
    for (int i = 0; i < 40 && !all.empty(); ++i) starts.push_back(random() % all.size());
    for (size_t start : starts)
        for (size_t count : {size_t{1}, size_t{11}, size_t{100}, size_t{700}}) {
            std::vector<Entry> got = index.Range(start, count);
            size_t expected = start >= all.size() ? 0 : std::min(count, all.size() - start);
            ASSERT_EQ(got.size(), expected) << start << "+" << count;
            for (size_t k = 0; k < got.size(); ++k) {
                ASSERT_EQ(got[k].player, all[start + k].player) << start << "+" << k;
                ASSERT_EQ(got[k].value, all[start + k].value);
                ASSERT_EQ(got[k].seq, all[start + k].seq);
            }
        }
}

TEST(RankIndexTest, PositionsAndWindowsMatchASortedBoardThroughEveryChange) {
    RankIndex index;
    Model model;
    std::mt19937_64 random(2024);
    int64_t seq = 1;
    // Fill with ties (few distinct values), in no order.
    for (int64_t p = 1; p <= 6000; ++p) {
        Entry e{p, int32_t(random() % 50), seq++};
        index.Set(e);
        model.Set(e);
    }
    ExpectSame(index, model, random);
    // Raise, lower and replace scores; a player who is absent reads as absent.
    for (int i = 0; i < 8000; ++i) {
        int64_t p = int64_t(1 + random() % 7000);
        Entry e{p, int32_t(random() % 2 ? random() % 50 : random() % 100000), seq++};
        index.Set(e);
        model.Set(e);
    }
    ExpectSame(index, model, random);
    EXPECT_FALSE(index.PositionOf(999999).has_value());
    EXPECT_FALSE(index.Find(999999).has_value());
    EXPECT_EQ(index.Find(1)->value, model.byPlayer.at(1).value);
    // Players leave until a few remain, emptying whole blocks; leaving twice changes nothing.
    std::vector<int64_t> players;
    for (auto& [p, e] : model.byPlayer) players.push_back(p);
    std::shuffle(players.begin(), players.end(), random);
    for (size_t i = 0; i + 7 < players.size(); ++i) {
        index.Erase(players[i]);
        index.Erase(players[i]);
        model.Erase(players[i]);
        if (i % 1500 == 0) ExpectSame(index, model, random);
    }
    ExpectSame(index, model, random);
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_TRUE(index.Range(0, 11).empty());
    index.Set({5, 10, seq++});
    EXPECT_EQ(index.PositionOf(5), 0u);
}

}  // namespace
}  // namespace qz::server
