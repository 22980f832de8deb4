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
    window.setFixedSize(panelWidth, panelHeight);
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        window.setGeometry(panelPlacement(window.size(), primary->availableGeometry()));
}

QRect panelPlacement(QSize size, const QRect& area)
{
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area);
    placed.moveTopLeft(QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
    return placed;
}

}
