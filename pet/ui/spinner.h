#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace pemmo {

// A turning arc that says "wait": a widget of its own, or painted into another view.
class Spinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 36;

    explicit Spinner(QWidget* parent = nullptr);

    // Paints the arc in `box` at the turn `elapsedMs` into its cycle.
    static void paint(QPainter& painter, const QRectF& box, qint64 elapsedMs, const QColor& colour);

    QSize sizeHint() const override { return { side, side }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_ticker;
    QElapsedTimer m_clock;
};

}
