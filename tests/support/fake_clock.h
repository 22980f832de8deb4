#pragma once

#include "toolkit/clock.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <ctime>

namespace pemmo::test {

// A clock the test sets and moves; wall and monotonic time move together.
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

}
