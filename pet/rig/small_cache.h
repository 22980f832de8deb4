#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pemmo {

// A handful of values built from their keys and kept: a lookup finds the entry with an
// equal key or rebuilds the least recently used one. Painters keep their gradients and
// palettes in one, so a steady frame builds nothing, and faces with different colours
// drawn in the same frame each keep their own entry instead of evicting each other.
template<typename Key, typename Value, int capacity>
class SmallCache {
public:
    // The value for `key`, made by `build()` when no entry holds it. The reference holds
    // until the next lookup.
    template<typename Build>
    const Value& get(const Key& key, Build build)
    {
        ++m_clock;
        Entry* victim = &m_entries[0];
        for (Entry& entry : m_entries) {
            if (entry.value && entry.key == key) {
                entry.usedAt = m_clock;
                return *entry.value;
            }
            if (victim->value && (!entry.value || entry.usedAt < victim->usedAt))
                victim = &entry;
        }
        victim->key = key;
        victim->value.emplace(build());
        victim->usedAt = m_clock;
        ++m_builds;
        return *victim->value;
    }

    // How many values have been built so far.
    [[nodiscard]] std::int64_t builds() const { return m_builds; }

private:
    struct Entry {
        Key key {};
        std::optional<Value> value;
        std::uint64_t usedAt = 0;
    };

    std::array<Entry, capacity> m_entries {};
    std::uint64_t m_clock = 0;
    std::int64_t m_builds = 0;
};

}
