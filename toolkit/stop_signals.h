#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace pemmo {

// Turns SIGINT and SIGTERM into a Qt signal on the event loop, where the program
// can end through its normal shutdown instead of being cut off. A second signal
// (the shutdown hangs, or the user insists) ends the program at once. One instance
// per process; it puts the previous handlers back when destroyed.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A stop signal came, whether or not the event loop has heard it yet: for waits
    // before the loop runs.
    [[nodiscard]] static bool hasReceived();

signals:
    // Once, with the number of the first signal.
    void received(int signal);

private:
    void onReadable();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

}
