/*
 * Combines the user's stored hide settings with the call state into one shown flag, and calls the
 * stage when that flag flips. The call timer, the one-shot re-check and the user's requests all
 * end in apply(), which reads the settings again each time. The periodic call check runs only
 * after start().
 */
#include "host/desk_visibility.h"

#include "host/host_settings.h"
#include "host/senses/desk_senses.h"
#include "toolkit/clock.h"
#include "toolkit/post_later.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// The re-check waits half a second past the end, and at least a second.
constexpr double recheckGraceSeconds = .5;
constexpr double recheckMinSeconds = 1;
// A far-off end is re-checked hourly; the timer could not hold it anyway.
constexpr double recheckMaxSeconds = 3600;

}

DeskVisibility::DeskVisibility(HostSettings& settings, DeskSenses& senses, const Clock& clock, Stage stage, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_senses(senses)
    , m_clock(clock)
    , m_stage(std::move(stage))
{
    m_callTimer.setInterval(callCheckMs);
    connect(&m_callTimer, &QTimer::timeout, this, &DeskVisibility::checkCall);
    m_recheck.setSingleShot(true);
    // The pet comes back when the user was told it would, not up to 5 % later.
    m_recheck.setTimerType(Qt::PreciseTimer);
    connect(&m_recheck, &QTimer::timeout, this, &DeskVisibility::apply);
}

void DeskVisibility::start()
{
    m_callTimer.start();
    if (isHiddenByUser()) {
        QPointer<DeskVisibility> self(this);
        postLater([self] {
            if (self) {
                // Setting the flag makes apply() see a change, so the window is ordered out even
                // if an earlier apply() had already cleared it.
                self->m_shown = true;
                self->apply();
            }
        });
    }
}

double DeskVisibility::nowSeconds() const
{
    return static_cast<double>(m_clock.nowMs()) / 1000.0;
}

bool DeskVisibility::isHiddenByUser() const
{
    return m_settings.hidden() || m_settings.hiddenUntil() > nowSeconds();
}

void DeskVisibility::apply()
{
    const double until = m_settings.hiddenUntil();
    const double now = nowSeconds();
    if (until > now) {
        // An end 10 s away waits 10.5 s; one 0.2 s away gives 0.7 s, raised to 1 s; one two hours
        // away is cut to an hour, after which apply() arms the timer again.
        const double wait = std::clamp(until - now + recheckGraceSeconds, recheckMinSeconds, recheckMaxSeconds);
        m_recheck.start(static_cast<int>(std::ceil(wait * 1000)));
    } else {
        m_recheck.stop();
        if (until != 0)
            m_settings.setHiddenUntil(0);
    }

    // This comes after the timer part, so a passed "hidden until" is cleared even while the
    // lasting switch keeps the pet hidden.
    if (m_settings.hidden()) {
        if (!m_shown)
            return;
        m_shown = false;
        if (m_stage.orderOut)
            m_stage.orderOut();
        if (m_stage.tellShown)
            m_stage.tellShown(false);
        return;
    }

    const bool hide = m_hiddenForCall || now < until;
    // The two flags are opposites when the window is already right: hide true with m_shown false
    // means it is hidden as wanted.
    if (hide != m_shown)
        return;
    m_shown = !hide;
    if (m_shown) {
        if (m_stage.orderFront)
            m_stage.orderFront();
    } else if (m_stage.orderOut) {
        m_stage.orderOut();
    }
    if (m_stage.tellShown)
        m_stage.tellShown(m_shown);
}

void DeskVisibility::checkCall()
{
    m_inCall = m_senses.inCall(m_clock.nowMs());
    m_hiddenForCall = m_inCall && m_settings.hideInCalls();
    apply();
}

void DeskVisibility::toggleHidden()
{
    if (isHiddenByUser()) {
        // Both settings are cleared, as either one left over would keep the pet hidden.
        m_settings.setHidden(false);
        m_settings.setHiddenUntil(0);
    } else {
        m_settings.setHidden(true);
    }
    apply();
}

void DeskVisibility::fetch()
{
    if (isHiddenByUser())
        toggleHidden();
}

void DeskVisibility::hideUntil(std::int64_t untilMs)
{
    // A positive time that has already passed does not hide the pet: apply() resets it to 0.
    if (untilMs > 0)
        m_settings.setHiddenUntil(static_cast<double>(untilMs) / 1000.0);
    else
        m_settings.setHidden(true);
    apply();
}

std::optional<int> DeskVisibility::recheckInMs() const
{
    if (!m_recheck.isActive())
        return std::nullopt;
    return m_recheck.remainingTime();
}

}
