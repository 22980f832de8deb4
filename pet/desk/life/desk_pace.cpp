/*
 * Works out when the pet steps next and runs that step from a single-shot timer. The free
 * functions do the arithmetic in microseconds and keep no state; DeskPacer holds the pace, the
 * deadline and the time of the last step. Each change of deadline goes through arm, and fire runs
 * the step once the clock has reached it.
 */
#include "pet/desk/life/desk_pace.h"

#include "toolkit/clock.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace desk_pace {

Pace paceFor(bool stopped, bool moving, bool asleep)
{
    if (stopped)
        return Pace::stopped;
    if (moving)
        return Pace::ticker;
    return asleep ? Pace::asleep : Pace::awake;
}

std::int64_t periodUs(Pace pace, double refreshHz)
{
    const auto of = [](double hz) { return static_cast<std::int64_t>(std::llround(1e6 / hz)); };
    switch (pace) {
    case Pace::stopped:
        return 0;
    case Pace::ticker:
        return of(std::isfinite(refreshHz) && refreshHz >= 1 ? refreshHz : defaultRefreshHz);
    case Pace::awake:
        return of(awakeHz);
    case Pace::asleep:
        return of(asleepHz);
    }
    return 0;
}

std::int64_t longestUs(Pace pace, double refreshHz)
{
    const auto us = [](double s) { return static_cast<std::int64_t>(std::llround(s * 1e6)); };
    switch (pace) {
    case Pace::awake:
        return us(awakeLongestS);
    case Pace::asleep:
        return us(asleepLongestS);
    case Pace::ticker:
        // A display slower than 20 Hz has a period above the 50 ms cap: at 10 Hz the period of
        // 100000 wins, so the longest wait never undercuts the shortest.
        return std::max(us(movingLongestS), periodUs(pace, refreshHz));
    case Pace::stopped:
        break;
    }
    return 0;
}

std::int64_t waitUs(Pace pace, double refreshHz, double dueS)
{
    const std::int64_t shortest = periodUs(pace, refreshHz);
    const std::int64_t longest = longestUs(pace, refreshHz);
    // Written as a negation so that a NaN due time also takes the longest wait, and llround below
    // sees only values under that cap.
    if (!(dueS * 1e6 < static_cast<double>(longest)))
        return longest;
    return std::max(shortest, static_cast<std::int64_t>(std::llround(std::max(dueS, 0.0) * 1e6)));
}

std::int64_t promptUs(Pace pace, double refreshHz, std::int64_t nowUs, std::int64_t lastUs)
{
    return std::max(nowUs + periodUs(Pace::ticker, refreshHz), lastUs + periodUs(pace, refreshHz));
}

std::int64_t nextDeadlineUs(std::int64_t deadlineUs, std::int64_t periodUs, std::int64_t nowUs)
{
    const std::int64_t next = deadlineUs + periodUs;
    // With a deadline of 100000 and a period of 16667, a step at 130000 keeps 116667 and so
    // follows at once, while one at 140000 restarts from there at 156667.
    return next + periodUs <= nowUs ? nowUs + periodUs : next;
}

int waitMs(std::int64_t deadlineUs, std::int64_t nowUs)
{
    const std::int64_t ahead = std::max<std::int64_t>(deadlineUs - nowUs, 0);
    return static_cast<int>((ahead + 999) / 1000);
}

}

DeskPacer::DeskPacer(const Clock& clock, std::function<void()> step, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_step(std::move(step))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DeskPacer::fire);
}

void DeskPacer::setRefreshHz(double hz)
{
    if (!std::isfinite(hz) || hz < 1 || hz == m_refreshHz)
        return;
    m_refreshHz = hz;
    // Only the ticker's period depends on the display, and without force setPace would ignore the
    // unchanged pace.
    if (m_pace == Pace::ticker)
        setPace(Pace::ticker, Force::yes);
}

void DeskPacer::wakeIn(double seconds)
{
    if (m_pace == Pace::stopped)
        return;
    m_lastStepUs = m_clock.monotonicUs();
    const std::int64_t waitUs = desk_pace::waitUs(m_pace, m_refreshHz, seconds);
    // The ticker's next beat stands for a change due sooner: its steps keep their period.
    if (m_pace == Pace::ticker && waitUs <= m_periodUs)
        return;
    m_deadlineUs = m_lastStepUs + waitUs;
    arm();
}

void DeskPacer::hurry()
{
    if (m_pace == Pace::stopped)
        return;
    const std::int64_t soon = desk_pace::promptUs(m_pace, m_refreshHz, m_clock.monotonicUs(), m_lastStepUs);
    // Acts from outside only ever bring the deadline forward.
    if (soon >= m_deadlineUs)
        return;
    m_deadlineUs = soon;
    arm();
}

void DeskPacer::setPace(Pace pace, Force force)
{
    if (pace == m_pace && force == Force::no)
        return;
    m_pace = pace;
    m_timer.stop();
    m_periodUs = desk_pace::periodUs(pace, m_refreshHz);
    if (pace == Pace::stopped)
        return;
    m_deadlineUs = desk_pace::promptUs(pace, m_refreshHz, m_clock.monotonicUs(), m_lastStepUs);
    arm();
}

void DeskPacer::arm()
{
    m_timer.start(desk_pace::waitMs(m_deadlineUs, m_clock.monotonicUs()));
}

void DeskPacer::fire()
{
    // The step is due by the pet's own clock, which the timer only stands for: one that ran
    // out first waits on for it.
    if (m_clock.monotonicUs() < m_deadlineUs) {
        arm();
        return;
    }
    const Pace before = m_pace;
    m_lastStepUs = m_clock.monotonicUs();
    // The deadline moves on before the step runs, so a wakeIn, hurry or setPace made inside the
    // step overrules it.
    m_deadlineUs = desk_pace::nextDeadlineUs(m_deadlineUs, m_periodUs, m_lastStepUs);
    if (m_step)
        m_step();
    // The step may have changed the pace, which re-armed the timer itself.
    if (m_pace == before && m_pace != Pace::stopped && !m_timer.isActive())
        arm();
}

}
