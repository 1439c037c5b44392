// Extreme search over a sequence by a key: the first element whose key is the largest or the smallest.
#pragma once

#include <iterator>
#include <ranges>
#include <stdexcept>

namespace qz::IEnumerableExtensions {

namespace detail {
template <typename Range, typename Selector, typename Better>
auto FindExtreme(Range&& self, Selector selector, Better better) {
    auto it = std::ranges::begin(self), end = std::ranges::end(self);
    if (it == end) throw std::out_of_range("the sequence has no elements");
    auto best = it;
    auto bestKey = selector(*it);
    for (++it; it != end; ++it) {
        auto key = selector(*it);
        if (better(key, bestKey)) {
            best = it;
            bestKey = key;
        }
    }
    return *best;
}
}  // namespace detail

// Throws std::out_of_range for an empty sequence.
template <std::ranges::forward_range Range, typename Selector>
auto FindMax(Range&& self, Selector selector) {
    return detail::FindExtreme(self, selector, [](const auto& a, const auto& b) { return a > b; });
}

template <std::ranges::forward_range Range, typename Selector>
auto FindMin(Range&& self, Selector selector) {
    return detail::FindExtreme(self, selector, [](const auto& a, const auto& b) { return a < b; });
}

}  // namespace qz::IEnumerableExtensions
