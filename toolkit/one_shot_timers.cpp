/*
 * Hands the work to Qt's event loop as a single-shot timer; a negative delay counts as 0 ms.
 */
#include "toolkit/one_shot_timers.h"

#include "toolkit/numbers.h"

#include <QTimer>

#include <limits>

namespace pemmo {

void EventLoopTimers::after(std::int64_t delayMs, std::function<void()> work)
{
    if (!work)
        return;
    const auto ms = static_cast<int>(clampTo<std::int64_t>(delayMs, 0, std::numeric_limits<int>::max()));
    QTimer::singleShot(ms, &m_context, std::move(work));
}

}
