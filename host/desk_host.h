#pragma once

#include "host/desk_channels.h"
#include "host/desk_window.h"
#include "host/screen_source.h"
#include "toolkit/in_process_engine.h"

#include <QTimer>
#include <memory>

namespace pemmo {

class EntryPoints;

// The host around the desk engine: the desk window with the engine's root view,
// the window's channel handlers and the cursor reports.
class DeskHost : public QObject {
    Q_OBJECT
public:
    explicit DeskHost(QObject* parent = nullptr);
    ~DeskHost() override;

    // Starts the desk engine and shows the window; false when the engine could not start.
    [[nodiscard]] bool start(const EntryPoints& entryPoints);

    DeskWindow& window() { return m_window; }

private:
    void pollCursor();

    QtScreenSource m_screens;
    InProcessEngine m_engine;
    DeskWindow m_window;
    std::unique_ptr<DeskChannels> m_channels;
    QTimer m_cursorTimer;
};

}
