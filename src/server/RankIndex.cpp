#include "server/RankIndex.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ranked_index.hpp>
#include <boost/multi_index_container.hpp>

namespace qz::server {
namespace {

namespace mi = boost::multi_index;

struct RankOrder {
    bool operator()(const RankIndex::Entry& a, const RankIndex::Entry& b) const {
        if (a.value != b.value) return a.value > b.value;
        if (a.seq != b.seq) return a.seq < b.seq;
        return a.player < b.player;
    }
};

struct ByRank {};
struct ByPlayer {};

using Container = mi::multi_index_container<
    RankIndex::Entry,
    mi::indexed_by<mi::ranked_unique<mi::tag<ByRank>, mi::identity<RankIndex::Entry>, RankOrder>,
                   mi::hashed_unique<mi::tag<ByPlayer>,
                                     mi::member<RankIndex::Entry, int64_t, &RankIndex::Entry::player>>>>;

}  // namespace

struct RankIndex::Rows {
    Container container;
};

RankIndex::RankIndex() : rows(std::make_unique<Rows>()) {}
RankIndex::~RankIndex() = default;
RankIndex::RankIndex(RankIndex&&) noexcept = default;
RankIndex& RankIndex::operator=(RankIndex&&) noexcept = default;

void RankIndex::Set(const Entry& entry) {
    auto& byPlayer = rows->container.get<ByPlayer>();
    auto found = byPlayer.find(entry.player);
    if (found == byPlayer.end()) {
        rows->container.insert(entry);
    } else {
        byPlayer.replace(found, entry);
    }
}

void RankIndex::Erase(int64_t player) {
    rows->container.get<ByPlayer>().erase(player);
}

void RankIndex::Clear() {
    rows->container.clear();
}

std::size_t RankIndex::Size() const {
    return rows->container.size();
}

std::optional<RankIndex::Entry> RankIndex::Find(int64_t player) const {
    const auto& byPlayer = rows->container.get<ByPlayer>();
    auto found = byPlayer.find(player);
    if (found == byPlayer.end()) return std::nullopt;
    return *found;
}

std::optional<std::size_t> RankIndex::PositionOf(int64_t player) const {
    const auto& byPlayer = rows->container.get<ByPlayer>();
    auto found = byPlayer.find(player);
    if (found == byPlayer.end()) return std::nullopt;
    const auto& byRank = rows->container.get<ByRank>();
    return byRank.rank(rows->container.project<ByRank>(found));
}

std::vector<RankIndex::Entry> RankIndex::Range(std::size_t start, std::size_t count) const {
    std::vector<Entry> out;
    const auto& byRank = rows->container.get<ByRank>();
    if (start >= byRank.size()) return out;
    auto it = byRank.nth(start);
    for (; it != byRank.end() && out.size() < count; ++it) out.push_back(*it);
    return out;
}

}  // namespace qz::server
