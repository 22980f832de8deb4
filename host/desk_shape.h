#pragma once

#include "host/compositor_watch.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace pemmo {

// Without a compositing manager a translucent window paints black where it is clear: then
// only the area the pet covers may show (an X bounding shape, which the view sets along
// with each frame's pixels, so that the two reach the screen together), and the whole
// window again once a compositing manager runs.
class DeskShape : public QObject {
    Q_OBJECT
public:
    // `shape` is told whether the view shapes the window from now on: at once, and each
    // time a compositing manager starts or stops.
    DeskShape(QWidget& window, std::function<void(bool shaped)> shape, QObject* parent = nullptr);

    [[nodiscard]] bool isCompositing() const { return m_watch.isCompositing(); }
    [[nodiscard]] bool isShaped() const { return !m_watch.isCompositing(); }

private:
    void apply();

    QPointer<QWidget> m_window;
    std::function<void(bool)> m_shape;
    CompositorWatch m_watch;
};

}
