#include "host/desk_host.h"

#include "toolkit/clock.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace pemmo {

namespace {

// The cursor is polled: X11 tells a window of the pointer only while it is over it.
constexpr int cursorPollMs = 40;

}

DeskHost::DeskHost(QObject* parent)
    : QObject(parent)
    , m_engine(EntryPoint::main)
{
    m_cursorTimer.setInterval(cursorPollMs);
    connect(&m_cursorTimer, &QTimer::timeout, this, &DeskHost::pollCursor);
}

DeskHost::~DeskHost() = default;

bool DeskHost::start(const EntryPoints& entryPoints)
{
    DeskChannels::WindowHooks hooks;
    hooks.setHotRect = [this](const QRectF& rect) { m_window.setHotRect(rect); };
    hooks.setFrame = [this](const QRectF& rect) { m_window.setFrame(rect.toAlignedRect()); };
    hooks.quit = [] { QCoreApplication::quit(); };
    hooks.cursor = [] { return std::optional<QPointF>(QCursor::pos()); };
    // The handlers are in place before the engine runs, so its first calls find them.
    m_channels = std::make_unique<DeskChannels>(m_engine.hostMessenger(), m_screens, SystemClock::instance(), std::move(hooks));

    Result<QWidget*> view = m_engine.start(entryPoints);
    if (!view) {
        qWarning("Host: the desk engine did not start: %s", view.failure().message.c_str());
        return false;
    }
    m_window.setRootView(*view);

    // Until the pet places the window, it covers the first screen and lets every click through.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_window.setFrame(screen->availableGeometry());
    m_window.show();

    connect(qApp, &QGuiApplication::screenAdded, this, [this] { m_channels->sendScreens(); });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { m_channels->sendScreens(); });
    m_cursorTimer.start();
    return true;
}

void DeskHost::pollCursor()
{
    m_channels->cursorMoved(QCursor::pos());
}

}
