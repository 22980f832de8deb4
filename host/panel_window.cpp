#include "host/panel_window.h"

#include "host/panel_host.h"
#include "toolkit/engine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace pemmo {

void framePanelWindow(QWidget& window, const Engine& engine)
{
    if (engine.entryPoint() != EntryPoint::panelMain)
        return;
    const std::vector<std::string>& arguments = engine.arguments();
    const std::optional<PanelScreen> screen
        = arguments.empty() ? std::optional<PanelScreen>(PanelScreen::room) : panelScreenNamed(arguments.front());
    window.setWindowTitle(PanelHost::titleOf(screen.value_or(PanelScreen::room)));
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        window.setFixedSize(panelWidth, panelHeight);
        return;
    }
    const QRect area = primary->availableGeometry();
    window.setFixedSize(panelSize(area));
    window.setGeometry(panelPlacement(window.size(), area));
}

QSize panelSize(const QRect& area)
{
    return { panelWidth, std::clamp(area.height(), panelShortest, panelHeight) };
}

QRect panelPlacement(QSize size, const QRect& area)
{
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area);
    placed.moveTopLeft(QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
    return placed;
}

}
