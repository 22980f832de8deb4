// The least a Qt program does to show what the pet shows: a translucent, frameless window
// that stays on top, draws a round body with a limb, and repaints the limb's small area
// `rate` times a second as the limb turns. tools/measure-rest-cpu runs it beside the pet
// and the classic pets, so that the pet's figures can be read against what any Qt program
// showing the same motion costs on the same display.
//
// Usage: floor-window [RATE]    (repaints a second; 0, the default, draws once)

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {

class FloorWindow : public QWidget {
public:
    FloorWindow()
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        resize(260, 260);
    }

    void turn()
    {
        m_turns += 1;
        update(limbArea);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 140, 40));
        painter.translate(80, 200);
        painter.rotate(20 * std::sin(0.3 * m_turns));
        painter.drawRoundedRect(QRectF(-60, -10, 60, 20), 10, 10);
        painter.resetTransform();
        painter.drawEllipse(QRectF(60, 40, 160, 160));
    }

private:
    static constexpr QRect limbArea { 10, 150, 120, 100 };
    int m_turns = 0;
};

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const double rate = argc > 1 ? std::atof(argv[1]) : 0.0;
    FloorWindow window;
    window.show();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &window, &FloorWindow::turn);
    if (rate > 0)
        timer.start(static_cast<int>(std::lround(1000 / rate)));
    return app.exec();
}
