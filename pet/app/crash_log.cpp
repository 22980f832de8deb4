/*
 * Catches errors that escape the application's event handling and those that end the program, and
 * passes each to a local log and, if diagnostics are allowed, to a report. Installing it puts a
 * hook in the application and a terminate handler in the runtime, both of which go on to whatever
 * was set before. Reports are limited in number and sent once per distinct error. Failures inside
 * this code are swallowed, so that reporting an error does not raise another.
 */
#include "pet/app/crash_log.h"

#include "pet/app/guarded_application.h"
#include "pet/host_link/native_bridge.h"
#include "pet/services/pipe.h"
#include "toolkit/stack_trace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace pemmo {

namespace {

// The texts where + " " + message already reported in this run.
std::vector<std::string> g_sentMac;
// Guards against a second install, which would save onTerminate as its own predecessor.
bool g_isInstalled = false;
std::terminate_handler g_previousTerminate = nullptr;

// How long a dying program waits for its last entry and report to go out.
constexpr int lastWordsMs = 3000;

std::string messageOf(const std::exception_ptr& error)
{
    // Null when std::terminate was called directly rather than because of an exception.
    if (!error)
        return "terminate called without an active exception";
    try {
        // Rethrowing is how the type behind the pointer is found, so that the text can be read
        // from it.
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

[[noreturn]] void onTerminate()
{
    // A second entry, from another thread or from a failure while handling the first, aborts at
    // once instead of starting over.
    static std::atomic<bool> isDying = false;
    if (isDying.exchange(true))
        std::abort();
    try {
        const std::string message = messageOf(std::current_exception());
        const std::string stack = currentStack(1);
        const std::string entry = crashEntry(CrashSource::runtime, message, stack, QDateTime::currentDateTime());
        // Written to stderr first, so the text is out even if the event loop can no longer deliver
        // anything.
        std::fprintf(stderr, "CrashLog: %s\n", entry.c_str());

        // The entry and the report travel through the event loop; on its own thread
        // the dying program runs it a little longer so they can leave.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            // Shared with the callback, which may be kept by a pending request after the wait
            // below gives up.
            auto isReported = std::make_shared<bool>(false);
            CrashLog::record(CrashSource::runtime, message, stack);
            CrashLog::macReport(CrashSource::runtime, message, stack, true, [isReported] { *isReported = true; });
            QElapsedTimer waited;
            waited.start();
            // Ends as soon as the report settles. Each turn handles events for up to 20 ms, so the
            // limit can be overrun a little.
            while (!*isReported && waited.elapsed() < lastWordsMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // One more turn delivers an entry sent just now.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    } catch (...) {
    }
    if (g_previousTerminate)
        g_previousTerminate();
    // A terminate handler must not return, so this covers a previous one that is absent or comes
    // back.
    std::abort();
}

}

void CrashLog::install()
{
    if (g_isInstalled)
        return;
    g_isInstalled = true;

    // The new hook must call the old one, which is known only once setEscapeHook returns; the
    // shared holder lets it be filled in afterwards.
    auto kept = std::make_shared<GuardedApplication::EscapeHook>();
    *kept = GuardedApplication::setEscapeHook([kept](const std::string& error, const std::string& stack) {
        record(CrashSource::view, error, stack);
        macReport(CrashSource::view, error, stack, false);
        if (*kept)
            (*kept)(error, stack);
    });
    g_previousTerminate = std::set_terminate(onTerminate);
}

void CrashLog::record(CrashSource where, const std::string& error, const std::string& stack)
{
    try {
        NativeBridge::crashLogAppend(crashEntry(where, error, stack, QDateTime::currentDateTime()));
    } catch (...) {
    }
}

void CrashLog::macReport(CrashSource where, const std::string& error, const std::string& stack, bool fatal,
    std::function<void()> done)
{
    // Every way out of macReport goes through this, because onTerminate waits for `done`. An
    // exception thrown by `done` stops here.
    const auto settle = [done] {
        if (!done)
            return;
        try {
            done();
        } catch (...) {
        }
    };
    try {
        // Checked and filled before anything waits, so the same error cannot be sent
        // twice, not even when the user allows reports only later.
        if (g_sentMac.size() >= maxReports) {
            settle();
            return;
        }
        // The stack is not part of the key: the same message from two places counts once, while
        // the same message from two sources counts twice.
        std::string key(crashSourceTag(where));
        key += ' ';
        key += error;
        if (std::find(g_sentMac.begin(), g_sentMac.end(), key) != g_sentMac.end()) {
            settle();
            return;
        }
        // Uses up one of the allowed reports even if the user's setting then refuses it.
        g_sentMac.push_back(std::move(key));

        // Captured by copy, since the answer may come after the caller's strings are gone.
        NativeBridge::diagnostics([=](bool isAllowed) {
            // The outer try no longer covers a callback that runs later, so each one needs its
            // own.
            try {
                if (!isAllowed) {
                    settle();
                    return;
                }
                NativeBridge::appVersion([=](const std::string& build) {
                    try {
                        // Settles whatever the result is, so a failed send does not hold up a
                        // dying program.
                        Pipe::mark(crashReport(where, error, stack, fatal, build),
                            [settle](std::optional<std::int64_t>) { settle(); });
                    } catch (...) {
                        settle();
                    }
                });
            } catch (...) {
                settle();
            }
        });
    } catch (...) {
        settle();
    }
}

void CrashLog::reset()
{
    // Earlier errors can be reported again and the count starts from zero; the installed handlers
    // stay in place.
    g_sentMac.clear();
}

}
