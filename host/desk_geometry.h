#pragma once

#include "pet/host_link/host_protocol.h"

#include <QPointF>
#include <QRectF>
#include <vector>

namespace pemmo {

// One screen in global screen coordinates (y growing downwards).
struct ScreenArea {
    QRectF frame;
    // The frame without the desktop's panels.
    QRectF available;

    bool operator==(const ScreenArea&) const = default;
};

// The desk: the union of every screen from its bottom edge up to the bottom of
// its top panel. Desk coordinates measure from that union's top-left corner.
class DeskGeometry {
public:
    explicit DeskGeometry(std::vector<ScreenArea> screens = {});

    // The union, in screen coordinates.
    const QRectF& deskArea() const { return m_deskArea; }
    QRectF toScreen(const DeskRect& rect) const;
    DeskPoint toDesk(const QPointF& screenPoint) const;
    // One rectangle per screen, in desk coordinates: the screen below its top panel.
    std::vector<DeskRect> screenRects() const;

    bool operator==(const DeskGeometry&) const = default;

private:
    // A screen's part of the desk: its frame cut below the top panel.
    static QRectF deskPart(const ScreenArea& screen);

    std::vector<ScreenArea> m_screens;
    QRectF m_deskArea;
};

}
