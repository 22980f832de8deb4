#include "host/panel_window.h"

#include "host/panel_host.h"
#include "toolkit/engine.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace pemmo {

namespace {

// Keeps the panel's whole frame in the free area. The window manager's frame (title
// bar, borders) is known only once the window is mapped: then the panel is made less
// high by the frame's height and moved so its title bar shows.
class FrameFit final : public QObject {
public:
    FrameFit(QWidget& window, QRect area)
        : QObject(&window)
        , m_window(window)
        , m_area(area)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The window manager frames the window after it shows, often without moving its
        // client area: its first paint comes after that.
        if (watched == &m_window
            && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint))
            fit();
        return false;
    }

private:
    void fit()
    {
        const QRect frame = m_window.frameGeometry();
        const QRect client = m_window.geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom());
        if (margins.isNull() || m_area.contains(frame))
            return;
        const QSize size = panelSize(m_area, margins);
        if (size != m_window.size())
            m_window.setFixedSize(size);
        // move() places the frame, not the client area, of a top-level window.
        m_window.move(panelPlacement(size.grownBy(margins), m_area).topLeft());
    }

    QWidget& m_window;
    QRect m_area;
};

}

void framePanelWindow(QWidget& window, const Engine& engine)
{
    if (engine.entryPoint() != EntryPoint::panelMain)
        return;
    const std::vector<std::string>& arguments = engine.arguments();
    const std::optional<PanelScreen> screen
        = arguments.empty() ? std::optional<PanelScreen>(PanelScreen::room) : panelScreenNamed(arguments.front());
    window.setWindowTitle(PanelHost::titleOf(screen.value_or(PanelScreen::room)));
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // The panel's own ways to close, beside the window manager's close button.
    for (const QKeySequence& keys : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) }) {
        auto* close = new QShortcut(keys, &window);
        QObject::connect(close, &QShortcut::activated, &window, &QWidget::close);
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        window.setFixedSize(panelWidth, panelHeight);
        return;
    }
    const QRect area = primary->availableGeometry();
    window.setFixedSize(panelSize(area));
    window.setGeometry(panelPlacement(window.size(), area));
    new FrameFit(window, area);
}

QSize panelSize(const QRect& area, const QMargins& frame)
{
    const int freeHeight = area.height() - frame.top() - frame.bottom();
    return { panelWidth, std::clamp(freeHeight, panelShortest, panelHeight) };
}

QRect panelPlacement(QSize size, const QRect& area)
{
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area);
    placed.moveTopLeft(QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
    return placed;
}

}
