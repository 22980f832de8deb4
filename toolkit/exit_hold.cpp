/*
 * Counts the live holds in a plain process-wide integer and lets an ending process run events
 * until the count drops to zero or time runs out.
 */
#include "toolkit/exit_hold.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace pemmo {

namespace {

int held = 0;
bool ending = false;
// The wait wakes this often to look at the count and the time.
constexpr int wakeEveryMs = 20;

}

ExitHold::ExitHold()
{
    ++held;
}

ExitHold::~ExitHold()
{
    --held;
}

int ExitHold::count()
{
    return held;
}

bool ExitHold::isEnding()
{
    return ending;
}

void ExitHold::resetEnding()
{
    ending = false;
}

bool ExitHold::waitForRelease(int limitMs)
{
    // Set before the early return, so the end is marked even when nothing is held.
    ending = true;
    if (held == 0)
        return true;
    qInfo("waiting up to %d ms for %d unfinished exchange(s) before ending", limitMs, held);
    const QDeadlineTimer deadline(limitMs);
    QEventLoop loop;
    QTimer wake;
    // WaitForMoreEvents blocks until something happens; this repeating timer guarantees a wake-up,
    // so the deadline is noticed.
    wake.start(wakeEveryMs);
    while (held > 0 && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    return held == 0;
}

}
