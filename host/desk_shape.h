#pragma once

#include "host/compositor_watch.h"

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace pemmo {

// Without a compositing manager a translucent window paints black where it is clear:
// then only the area the pet covers is shown (an X bounding shape), and the whole window
// again once a compositing manager runs.
class DeskShape : public QObject {
    Q_OBJECT
public:
    // `coverage` answers the covered area in the window's coordinates.
    DeskShape(QWidget& window, std::function<QRegion()> coverage, QObject* parent = nullptr);

    // The covered area may have changed.
    void coverageChanged();
    [[nodiscard]] bool isCompositing() const { return m_watch.isCompositing(); }
    [[nodiscard]] bool isShaped() const { return m_shaped; }

private:
    void apply();

    QPointer<QWidget> m_window;
    std::function<QRegion()> m_coverage;
    CompositorWatch m_watch;
    QRegion m_applied;
    bool m_shaped = false;
};

}
