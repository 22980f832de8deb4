#pragma once

#include "toolkit/clock.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <ctime>
#include <string>

namespace pemmo::test {

// A wall clock the test sets and moves.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::int64_t nowMs = 0)
        : m_nowMs(nowMs)
    {
    }
    std::int64_t nowMs() const override { return m_nowMs; }
    std::int64_t monotonicMs() const override { return m_nowMs; }
    void set(std::int64_t ms) { m_nowMs = ms; }
    void advance(std::int64_t ms) { m_nowMs += ms; }

private:
    std::int64_t m_nowMs;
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

inline constexpr std::int64_t hourMs = 3'600'000;
inline constexpr std::int64_t dayMs = 86'400'000;
// Noon UTC of 14 November 2023 (a Tuesday): a local day well clear of the epoch.
inline constexpr std::int64_t baseMs = 1'699'963'200'000;

}
