#pragma once

namespace pemmo {

// Work that should not be cut off by the end of its process: a token refresh whose answer
// replaces a stored secret the server has already retired. While one lives, an engine
// whose event loop has ended waits a moment for it (see waitForRelease) before it goes.
// The count is process-wide, as the end of a process is; it only moves on the event
// loop's thread.
class ExitHold {
public:
    ExitHold();
    ~ExitHold();
    ExitHold(const ExitHold&) = delete;
    ExitHold& operator=(const ExitHold&) = delete;

    // How long an ending engine waits at most: for an answer already on its way, never
    // for a server that stopped answering. The server hands the unused successor of a
    // retired refresh token out again, so an answer lost to the end costs nothing.
    static constexpr int longestWaitMs = 2'000;

    // Holds alive in this process.
    [[nodiscard]] static int count();
    // Marks the process as ending (see isEnding), then runs the event loop until no hold is
    // left or `limitMs` have passed; true when none is left. Called once the engine's own
    // loop has ended, before its views go.
    static bool waitForRelease(int limitMs);
    // The end has begun: work that would take a new hold (a refresh) does not start.
    [[nodiscard]] static bool isEnding();
    // For tests: the process runs on as if no end had begun.
    static void resetEnding();
};

}
