#pragma once

#include "pet/core/want.h"

#include <cstdint>
#include <optional>

namespace pemmo {

// What the pet wants, and the wish it shows for it: when it was shown and whether it
// waits for an answer, so that a wish is shown once per want and answered or let go.
class Wish {
public:
    // A shown wish, and a want that goes unshown, last this long.
    static constexpr std::int64_t askLastsMs = 720'000;
    // A wish for rest or quiet is granted by leaving the pet alone this long.
    static constexpr std::int64_t quietGrantedAfterMs = 119'999;
    // A wish the interruption budget refused waits this long.
    static constexpr std::int64_t askRetryMs = 59'999;

    // The want of this check, noting since when it holds.
    void hold(std::optional<Want> want, std::int64_t nowMs);
    void drop() { m_want.reset(); }
    // The user answered the want at nowMs: it is gone.
    void answered(std::int64_t nowMs);
    // Shows the current want.
    void ask(std::int64_t nowMs);
    // The interruption budget refused the wish at nowMs.
    void refused(std::int64_t nowMs) { m_retryFromMs = nowMs; }
    // Ends the shown wish; the want it showed, none when none was open.
    std::optional<Want> close();

    // The wish's own timing lets it be shown now.
    [[nodiscard]] bool mayAsk(std::int64_t nowMs) const;
    // A shown wish that a touch answers (attention, play).
    [[nodiscard]] bool isAnswerable() const;
    // A shown wish for rest or quiet that the user granted by not touching the pet since.
    [[nodiscard]] bool quietGranted(std::int64_t nowMs, std::int64_t touchedMs) const;
    [[nodiscard]] bool hasExpired(std::int64_t nowMs) const { return nowMs - m_askedAtMs > askLastsMs; }

    [[nodiscard]] const std::optional<Want>& want() const { return m_want; }
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] const std::optional<Want>& askedWant() const { return m_asked; }
    [[nodiscard]] std::int64_t askedAtMs() const { return m_askedAtMs; }

private:
    std::optional<Want> m_want;
    std::optional<Want> m_lastWant;
    std::int64_t m_sinceMs = 0;
    bool m_open = false;
    std::optional<Want> m_asked;
    std::int64_t m_askedAtMs = 0;
    std::int64_t m_retryFromMs = 0;
};

}
