#pragma once

#include "tests/support/fake_clock.h"
#include "toolkit/one_shot_timers.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace pemmo::test {

// One-shot timers on a fake clock: work runs when the test moves the clock to its time,
// in the order of those times (and of their starting for equal times).
class ClockTimers final : public OneShotTimers {
public:
    explicit ClockTimers(FakeClock& clock)
        : m_clock(clock)
    {
    }

    void after(std::int64_t delayMs, std::function<void()> work) override
    {
        m_pending.push_back({ m_clock.nowMs() + std::max<std::int64_t>(delayMs, 0), m_serial++, std::move(work) });
    }

    // Moves the clock by ms, running every timer that falls due on the way at its own time,
    // also those started by the work that runs.
    void advance(std::int64_t ms)
    {
        const std::int64_t end = m_clock.nowMs() + ms;
        for (;;) {
            const auto next = std::min_element(m_pending.begin(), m_pending.end(),
                [](const Pending& a, const Pending& b) { return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.serial < b.serial; });
            if (next == m_pending.end() || next->dueMs > end)
                break;
            Pending due = std::move(*next);
            m_pending.erase(next);
            m_clock.set(std::max(due.dueMs, m_clock.nowMs()));
            due.work();
        }
        m_clock.set(end);
    }

    [[nodiscard]] std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        std::int64_t dueMs;
        std::uint64_t serial;
        std::function<void()> work;
    };
    FakeClock& m_clock;
    std::vector<Pending> m_pending;
    std::uint64_t m_serial = 0;
};

}
