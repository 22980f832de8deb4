/*
 * Follows a flight from its start to its landing and keeps short histories of throws and impacts.
 * A throw or a bounce opens the flight, a reaction marks it, and stepLanding hands it out once the
 * pet has rested.
 */
#include "pet/face/throws.h"

#include <algorithm>
#include <utility>

namespace pemmo {

namespace {

void dropOlder(std::vector<std::int64_t>& times, std::int64_t nowMs, std::int64_t keepMs)
{
    std::erase_if(times, [&](std::int64_t t) { return nowMs - t > keepMs; });
}

}

void Throws::thrown(std::int64_t nowMs, double strength)
{
    dropOlder(m_throwTimes, nowMs, throwMemoryMs);
    m_throwTimes.push_back(nowMs);
    // A throw during a flight replaces it, with its bounces and its reaction.
    m_flight = Flight { .strength = strength };
    m_landingWaitS = 0;
}

int Throws::hit(std::int64_t nowMs)
{
    dropOlder(m_impactTimes, nowMs, impactMemoryMs);
    m_impactTimes.push_back(nowMs);
    return static_cast<int>(m_impactTimes.size());
}

void Throws::bounce(Wall wall, double strength)
{
    if (!m_flight)
        m_flight = Flight {};
    m_flight->bounce(wall, strength);
}

void Throws::react()
{
    if (m_flight)
        m_flight->reacted = true;
}

std::optional<Flight> Throws::stepLanding(bool moving, double dt)
{
    if (!m_flight)
        return std::nullopt;
    // Movement restarts the rest, so with frames of 0.1 s the landing comes on the fourth still
    // frame, at 0.4 s.
    m_landingWaitS = moving ? 0.0 : m_landingWaitS + dt;
    if (m_landingWaitS < landingRestS)
        return std::nullopt;
    // Emptying the flight here makes each landing come out once.
    return std::exchange(m_flight, std::nullopt);
}

int Throws::recentThrows(std::int64_t nowMs)
{
    dropOlder(m_throwTimes, nowMs, throwMemoryMs);
    return static_cast<int>(m_throwTimes.size());
}

void Throws::spoke(std::vector<std::string> words)
{
    m_landingWords.push_back(std::move(words));
    while (m_landingWords.size() > landingLinesKept)
        m_landingWords.erase(m_landingWords.begin());
}

bool Throws::takeSkillLanding()
{
    return std::exchange(m_skillLanding, false);
}

}
