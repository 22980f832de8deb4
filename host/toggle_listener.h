#pragma once

#include <QDBusConnection>
#include <QObject>

namespace pemmo {

// Hears the desktop widget's "show or hide the pet" signal on the session bus.
class ToggleListener : public QObject {
    Q_OBJECT
public:
    explicit ToggleListener(QObject* parent = nullptr);

    // False (with one log line) when the bus is not there.
    [[nodiscard]] bool listen(QDBusConnection bus);

signals:
    void toggled();

private slots:
    void onToggle();
};

}
