#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

namespace pemmo {

// Runs work once after a delay; tests pass a fake they step by hand.
class OneShotTimers {
public:
    virtual ~OneShotTimers() = default;
    virtual void after(std::int64_t delayMs, std::function<void()> work) = 0;
};

// Timers on the event loop. Work still pending when this is destroyed never runs.
class EventLoopTimers final : public OneShotTimers {
public:
    void after(std::int64_t delayMs, std::function<void()> work) override;

private:
    QObject m_context;
};

}
