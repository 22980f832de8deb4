#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace pemmo::test {

// How long a test waits for what another process does (a program starting, a window
// taking its shape, a sound reaching a recorder) before it calls it missing. It comes
// within a second on a quiet machine; one busy with builds can take many times that, and
// a wait that holds ends as soon as it holds.
inline constexpr int patientMs = 60000;

// Runs the event loop until the condition holds or the time is up; true when it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for a while, so posted work gets its chance.
inline void spinEvents(int ms = 20)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Asks with a reply callback (`ask(reply)`) and runs the event loop until the reply
// comes: the reply, or `none` and a failed test when none came in time.
template<typename T, typename Ask>
T awaitReply(Ask ask, T none = T {}, int timeoutMs = 5000)
{
    std::optional<T> answer;
    ask([&](T value) { answer = std::move(value); });
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, timeoutMs));
    return answer ? std::move(*answer) : std::move(none);
}

}
