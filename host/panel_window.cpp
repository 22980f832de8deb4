#include "host/panel_window.h"

#include "host/panel_host.h"
#include "pet/app/share_app.h"
#include "toolkit/engine.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace pemmo {

namespace {

// How a framed window is sized: its width, its height where the screen allows, and the
// least height it keeps on a small screen, where a window manager may push it off.
struct Fit {
    int width = 0;
    int tallest = 0;
    int shortest = 0;
    // A fixed window cannot be resized by the user.
    bool fixed = false;
    // The window is no taller than its content asks at its width, nor less tall than
    // this; it follows its content as that changes.
    std::optional<int> toContentFrom;
};

constexpr Fit panelFit { .width = panelWidth, .tallest = panelHeight, .shortest = panelShortest, .fixed = true };
// The treasure hunt shows a card of a few lines until a friend's pet buries a patch.
constexpr Fit huntFit = [] {
    Fit fit = panelFit;
    fit.toContentFrom = huntLeast;
    return fit;
}();
// The share window only needs what its sheet shows.
constexpr Fit shareFit { .width = ShareApp::width, .tallest = ShareApp::height, .shortest = 0, .fixed = false };

QSize fittedSize(const QRect& area, const QMargins& frame, const Fit& fit)
{
    const int freeHeight = area.height() - frame.top() - frame.bottom();
    return { fit.width, std::clamp(freeHeight, fit.shortest, fit.tallest) };
}

// The size of a window of that fit in the free area, in a frame of these margins.
QSize sizeFor(const QWidget& window, const QRect& area, const QMargins& frame, const Fit& fit)
{
    QSize size = fittedSize(area, frame, fit);
    if (fit.toContentFrom) {
        const int content = window.hasHeightForWidth() ? window.heightForWidth(fit.width) : window.sizeHint().height();
        size.setHeight(std::min(size.height(), std::max(content, *fit.toContentFrom)));
    }
    return size;
}

void setSize(QWidget& window, QSize size, const Fit& fit)
{
    if (fit.fixed)
        window.setFixedSize(size);
    else
        window.resize(size);
}

// Keeps the window's whole frame in the free area. The window manager's frame (title
// bar, borders) is known only once the window is mapped: then the window is made less
// high by the frame's height and moved so its title bar shows. A window sized to its
// content follows it, its top kept where it is while the whole frame fits.
class FrameFit final : public QObject {
public:
    FrameFit(QWidget& window, QRect area, Fit fit)
        : QObject(&window)
        , m_window(window)
        , m_area(area)
        , m_fit(fit)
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
        if (watched == &m_window && type == QEvent::LayoutRequest && m_fit.toContentFrom)
            followContent();
        return false;
    }

private:
    [[nodiscard]] QMargins margins() const
    {
        const QRect frame = m_window.frameGeometry();
        const QRect client = m_window.geometry();
        return { client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom() };
    }

    void followContent()
    {
        const QMargins margins = this->margins();
        const QSize size = sizeFor(m_window, m_area, margins, m_fit);
        if (size == m_window.size())
            return;
        setSize(m_window, size, m_fit);
        if (!m_area.contains(QRect(m_window.pos(), size.grownBy(margins))))
            m_window.move(panelPlacement(size.grownBy(margins), m_area).topLeft());
    }

    void fit()
    {
        const QMargins margins = this->margins();
        if (margins.isNull() || m_area.contains(m_window.frameGeometry()))
            return;
        const QSize size = sizeFor(m_window, m_area, margins, m_fit);
        if (size != m_window.size())
            setSize(m_window, size, m_fit);
        // move() places the frame, not the client area, of a top-level window; a window
        // its content keeps taller than asked is placed as it is.
        m_window.move(panelPlacement(m_window.size().grownBy(margins), m_area).topLeft());
    }

    QWidget& m_window;
    QRect m_area;
    Fit m_fit;
};

// Sizes the window for the primary screen's free area and puts it in its middle.
void fitToScreen(QWidget& window, const Fit& fit)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        setSize(window, QSize(fit.width, fit.tallest), fit);
        return;
    }
    const QRect area = primary->availableGeometry();
    const QSize size = sizeFor(window, area, {}, fit);
    setSize(window, size, fit);
    window.setGeometry(panelPlacement(size, area));
    new FrameFit(window, area, fit);
}

// The window's own ways to close, beside the window manager's close button.
void addCloseKeys(QWidget& window)
{
    for (const QKeySequence& keys : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) }) {
        auto* close = new QShortcut(keys, &window);
        QObject::connect(close, &QShortcut::activated, &window, &QWidget::close);
    }
}

}

void framePanelWindow(QWidget& window, const Engine& engine)
{
    switch (engine.entryPoint()) {
    case EntryPoint::main:
        return;
    case EntryPoint::gifMain:
        addCloseKeys(window);
        fitToScreen(window, shareFit);
        return;
    case EntryPoint::panelMain:
        break;
    }
    const std::vector<std::string>& arguments = engine.arguments();
    const std::optional<PanelScreen> screen
        = arguments.empty() ? std::optional<PanelScreen>(PanelScreen::room) : panelScreenNamed(arguments.front());
    window.setWindowTitle(PanelHost::titleOf(screen.value_or(PanelScreen::room)));
    const auto& fit = screen == PanelScreen::hunt ? huntFit : panelFit;
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    addCloseKeys(window);
    fitToScreen(window, fit);
}

QSize panelSize(const QRect& area, const QMargins& frame)
{
    return fittedSize(area, frame, panelFit);
}

QRect panelPlacement(QSize size, const QRect& area)
{
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area);
    placed.moveTopLeft(QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
    return placed;
}

}
