#pragma once

#include <QMouseEvent>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QWidget>

namespace pemmo::test {

// A window that counts the presses reaching it.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A left click at a screen point, as a user makes it. xdotool waits long for a pointer
// already where it is sent: do not click one point twice in a row, nor the screen's
// middle first, where the pointer starts.
inline bool click(QPoint at)
{
    return QProcess::execute("xdotool",
               { "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1" })
        == 0;
}

}
