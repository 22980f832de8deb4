#pragma once

#include "pet/mind/chatter.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pemmo {

// What the pet says: the emoji line on show, the wait until it muses again unprompted,
// and when it last spoke a reaction line.
class Speech {
public:
    // A line the pet says keeps it from musing for at least this long.
    static constexpr double quietAfterLineS = 25;

    // Shows a line and holds off the next musing.
    void say(std::string text);
    // Shows a musing or dream line; the musing wait is the caller's.
    void muse(std::string text);
    // One frame: ages the line on show and drops it when done, or else counts down the
    // musing wait; true when a musing is due (the caller sets the next wait).
    bool stepDue(double dt);
    void waitFor(double seconds) { m_waitS = seconds; }
    // Whether a reaction line of this strength is spoken now (roll 0..1); a spoken line's
    // time is noted.
    bool reacts(std::int64_t nowMs, double strength, double roll);

    [[nodiscard]] const std::optional<Saying>& saying() const { return m_saying; }
    [[nodiscard]] double waitS() const { return m_waitS; }
    // Seconds until what is said next changes of its own accord: the line on show begins
    // to fade out or is gone, or else a musing is due.
    [[nodiscard]] double dueInS() const;
    [[nodiscard]] std::int64_t lastLineMs() const { return m_lastLineMs; }

private:
    std::optional<Saying> m_saying;
    double m_waitS = 60;
    std::int64_t m_lastLineMs = 0;
};

}
