#pragma once

#include <QObject>

namespace pemmo {

// The desktop session's turns that matter to work done in the background: the machine
// going to sleep and waking (logind's PrepareForSleep on the system bus), and the
// screen locking and unlocking (the session's Lock and Unlock from logind, and the
// screen saver's ActiveChanged on the session bus). Buses that are not there are skipped.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    explicit SessionEvents(QObject* parent = nullptr);

signals:
    // Going to sleep, or the screen locked.
    void paused();
    // Woken from sleep, or the screen unlocked.
    void resumed();

private slots:
    void onPrepareForSleep(bool sleeping);
    void onScreenSaverActive(bool active);
    void onLock();
    void onUnlock();
};

}
