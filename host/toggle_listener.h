#pragma once

#include "host/call_budget.h"

#include <QDBusConnection>
#include <QObject>

namespace pemmo {

class Clock;

// Hears the desktop widget's "show or hide the pet" signal on the session bus. Anyone on
// the bus can send it, so a flood of them is cut to the pace of a hand on a button.
class ToggleListener : public QObject {
    Q_OBJECT
public:
    // The clock is borrowed.
    explicit ToggleListener(const Clock& clock, QObject* parent = nullptr);

    // False (with one log line) when the bus is not there.
    [[nodiscard]] bool listen(QDBusConnection bus);

    // A few toggles at once, then one a second.
    static constexpr int burst = 4;
    static constexpr std::int64_t refillMs = 1000;

signals:
    void toggled();

private slots:
    void onToggle();

private:
    const Clock& m_clock;
    CallBudget m_toggles { burst, refillMs };
    bool m_saidSpent = false;
};

}
