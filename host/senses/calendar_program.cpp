/*
 * Runs a calendar program as a child process for each question and turns its output into events. A
 * question passes the cancel and rest checks, starts the program with the span on its command
 * line, waits for a limited time and decodes what it printed. Failures and unreadable calendars
 * set a rest period during which questions return none without starting anything. Only the cancel
 * flag and the running process id are shared between threads.
 */
#include "host/senses/calendar_program.h"

#include "toolkit/clock.h"
#include "toolkit/module_library.h"

#include <QProcess>
#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace pemmo {

namespace {

// How long a program may take to start at all.
constexpr int startWaitMs = 5000;

}

CalendarProgram::CalendarProgram(QString program, std::function<std::optional<QStringList>()> arguments, const Clock& clock,
    Limits limits, std::function<void(const CalendarRead&)> onRead)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_clock(clock)
    , m_limits(limits)
    , m_onRead(std::move(onRead))
{
}

QString CalendarProgram::ownProgram(const char* name)
{
    return moduleLibrary::folder() + QLatin1Char('/') + QString::fromLatin1(name);
}

// The flag is set before the id is read, while eventsBetween() stores the id before it reads the
// flag. Whichever thread comes second therefore sees the other's write, and a program that is just
// starting is still killed. The flag is not reset, so later questions end at once.
void CalendarProgram::cancel()
{
    m_cancelled = true;
    if (const qint64 pid = m_running.load(); pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// Zero or less clears the rest. Monotonic time keeps a change of the wall clock from stretching or
// cutting it.
void CalendarProgram::rest(std::int64_t ms)
{
    m_restUntilMs = ms > 0 ? m_clock.monotonicMs() + ms : 0;
}

std::optional<std::vector<CalendarEvent>> CalendarProgram::eventsBetween(std::int64_t fromMs, std::int64_t toMs)
{
    if (m_cancelled || (m_restUntilMs != 0 && m_clock.monotonicMs() < m_restUntilMs))
        return std::nullopt;
    // Without a function the program still runs, with the span alone; a function that returns none
    // skips the read, with no warning and no rest.
    const std::optional<QStringList> more = m_arguments ? m_arguments() : QStringList {};
    if (!more)
        return std::nullopt;

    QProcess process;
    // What the program says goes to the pet's own log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(m_program, calendarArguments({ fromMs, toMs, *more }));
    if (!process.waitForStarted(startWaitMs)) {
        if (!std::exchange(m_saidFailure, true))
            qWarning("Calendar: %s cannot be started: %s", qUtf8Printable(m_program), qUtf8Printable(process.errorString()));
        rest(m_limits.restAfterFailureMs);
        return std::nullopt;
    }
    m_running = process.processId();
    // A cancel that came while the program started: the kill above found nothing to end.
    if (m_cancelled)
        process.kill();
    const bool finished = process.waitForFinished(m_limits.mostTimeMs);
    if (!finished) {
        process.kill();
        // Waits again so that the killed child is collected before its id is cleared.
        process.waitForFinished(startWaitMs);
    }
    m_running = 0;
    // Checked before the result is judged: a cancelled read is no failure and must cause neither a
    // warning nor a rest.
    if (m_cancelled)
        return std::nullopt;
    const std::optional<CalendarRead> read = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        ? decodeCalendarRead(process.readAllStandardOutput().toStdString())
        : std::nullopt;
    if (!read) {
        // Only the first of a run of failures is logged, until a decoded read resets the flag.
        // With the default limits the message says 900,000 / 60,000 = 15 minutes.
        if (!std::exchange(m_saidFailure, true)) {
            qWarning("Calendar: %s %s; the calendar is left alone for %lld minutes", qUtf8Printable(m_program),
                finished ? "failed" : "took too long", static_cast<long long>(m_limits.restAfterFailureMs / 60'000));
        }
        rest(m_limits.restAfterFailureMs);
        return std::nullopt;
    }
    m_saidFailure = false;
    if (m_onRead)
        m_onRead(*read);
    // An unreadable calendar has still been decoded properly, so onRead has heard it and its rest
    // has its own limit; a readable one clears the rest.
    rest(read->readable ? 0 : m_limits.restAfterUnreadableMs);
    if (!read->readable)
        return std::nullopt;
    return read->events;
}

}
