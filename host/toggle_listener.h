#pragma once

#include <QObject>

namespace pemmo {

// Hears the desktop widget's "show or hide the pet" signal on the session bus.
class ToggleListener : public QObject {
    Q_OBJECT
public:
    explicit ToggleListener(QObject* parent = nullptr);

    // False (with one log line) when there is no session bus.
    [[nodiscard]] bool listen();

signals:
    void toggled();

private slots:
    void onToggle();
};

}
