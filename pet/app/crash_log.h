#pragma once

#include "pet/services/crash_entry.h"

#include <cstddef>
#include <functional>
#include <string>

namespace pemmo {

// Catches the errors that escape the UI program: each goes to the host's crash log
// and, when the user allows crash reports, to the maker's backend once per run.
class CrashLog {
public:
    // Hooks the application's event dispatch (a GuardedApplication) and the
    // terminate handler; later calls change nothing.
    static void install();

    // Sends the error's entry to the host's crash log.
    static void record(CrashSource where, const std::string& error, const std::string& stack);
    // Reports an error to the backend unless it was reported in this run, 10 were,
    // or the user does not allow it. `done` runs when it is settled either way.
    static void macReport(CrashSource where, const std::string& error, const std::string& stack, bool fatal,
        std::function<void()> done = {});

    static constexpr std::size_t maxReports = 10;

    // Forgets what was reported; for tests.
    static void reset();
};

}
