#pragma once

namespace pemmo {

// Work that must not be cut off by the end of its process: a token refresh whose answer
// replaces a stored secret the server has already retired. While one lives, an engine
// whose event loop has ended waits for it (see waitForRelease) before it goes.
// The count is process-wide, as the end of a process is; it only moves on the event
// loop's thread.
class ExitHold {
public:
    ExitHold();
    ~ExitHold();
    ExitHold(const ExitHold&) = delete;
    ExitHold& operator=(const ExitHold&) = delete;

    // How long an ending engine waits at most: a hold lasts one HTTP exchange, whose own
    // limits end it within a minute.
    static constexpr int longestWaitMs = 90'000;

    // Holds alive in this process.
    [[nodiscard]] static int count();
    // Runs the event loop until no hold is left or `limitMs` have passed; true when none
    // is left. Called once the engine's own loop has ended, before its views go.
    static bool waitForRelease(int limitMs);
};

}
