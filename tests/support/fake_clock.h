#pragma once

#include "toolkit/clock.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <ctime>

namespace pemmo::test {

// A clock the test sets and moves; wall and monotonic time move together, unless the
// wall clock is set wrong.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::int64_t nowMs = 0)
        : m_nowMs(nowMs)
    {
    }
    std::int64_t nowMs() const override { return m_nowMs + m_wrongByMs; }
    std::int64_t monotonicMs() const override { return m_nowMs; }
    // Sets the wall clock.
    void set(std::int64_t ms) { m_nowMs = ms - m_wrongByMs; }
    void advance(std::int64_t ms) { m_nowMs += ms; }
    // The wall clock jumps to this far from the right time, the monotonic clock goes on:
    // a clock set wrong, or put right (0).
    void setWrongBy(std::int64_t ms) { m_wrongByMs = ms; }

private:
    std::int64_t m_nowMs;
    std::int64_t m_wrongByMs = 0;
};

// Puts the process in a fixed time zone for the life of the guard.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone)
        : m_old(qgetenv("TZ"))
        , m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    QByteArray m_old;
    bool m_hadOld;
};

}
