#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>
#include <vector>

namespace pemmo {

// Merges the entries of a key-value list whose keys repeat, the way setting them
// one after another would: each key keeps the place of its first entry and the
// value of its last. O(n log n), where setting each entry by searching the ones
// before it would be quadratic. Entries is a vector of pairs whose first is the key.
template<typename Entries>
void mergeRepeatedKeys(Entries& entries)
{
    if (entries.size() < 2)
        return;
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return entries[a].first < entries[b].first; });
    // For each entry: the entry whose value it takes; none for a later repeat.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> source(entries.size(), none);
    bool repeated = false;
    for (std::size_t run = 0; run < order.size();) {
        std::size_t end = run + 1;
        while (end < order.size() && entries[order[end]].first == entries[order[run]].first)
            ++end;
        source[order[run]] = order[end - 1];
        repeated = repeated || end - run > 1;
        run = end;
    }
    if (!repeated)
        return;
    Entries merged;
    merged.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (source[i] != none)
            merged.emplace_back(entries[i].first, std::move(entries[source[i]].second));
    }
    entries = std::move(merged);
}

}
