#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pemmo {

// A friend's face passing by.
struct Visit {
    // A visit shows this long, sliding in and out over its first and last stretch.
    static constexpr std::int64_t lastsMs = 16'000;
    static constexpr std::int64_t slideMs = 900;

    std::string styleId;
    bool fromLeft = true; // the friend appears on the left
    std::int64_t startMs = 0;

    bool operator==(const Visit&) const = default;

    // How far the friend's face has slid in, 0..1.
    [[nodiscard]] double reach(std::int64_t nowMs) const;
    [[nodiscard]] bool isShowing(std::int64_t nowMs) const { return nowMs - startMs < lastsMs; }
};

// The friend passing by, if any, and when a new visit was last considered.
class Visits {
public:
    static constexpr std::int64_t checkEveryMs = 29'999;

    [[nodiscard]] const std::optional<Visit>& current() const { return m_visit; }
    void start(Visit visit) { m_visit = std::move(visit); }
    void end() { m_visit.reset(); }
    // True when a new visit may be considered; the check is then noted.
    bool checkDue(std::int64_t nowMs);

private:
    std::optional<Visit> m_visit;
    std::int64_t m_checkMs = 0;
};

}
