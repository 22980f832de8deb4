#pragma once

#include "pet/core/want.h"
#include "pet/rig/part.h"

#include <QPointF>
#include <QSizeF>

#include <array>

namespace pemmo {

// Where the thought bubble and its two trail dots are at one amount of the wish.
struct WishLayout {
    // The amount clamped to 0..1.
    double amount = 0.0;
    // How far the cloud has popped open: eased with an overshoot, 0 until the amount
    // passes .32, exactly 1 from .7 on.
    double pop = 0.0;
    // The cloud's full size.
    double size = 0.0;
    QPointF centre;
    // The cloud's current scale (size x pop).
    double scale = 0.0;
    std::array<QPointF, 2> dots {};
    // 0 while a dot has not appeared.
    std::array<double, 2> dotRadii {};

    bool operator==(const WishLayout&) const = default;
};

// The bubble up and to the right of the head at (hx, hy), kept inside the view, for a
// face of unit u and eye spacing s.
[[nodiscard]] WishLayout wishLayout(QSizeF view, QPointF head, double unit, double spacing, double amount);

// The thought bubble of a want: two dots trailing from the head up to a white cloud that
// pops open with the want's icon; nothing at an amount of .01 or less. The desk window
// calls it with its own head point and sizes.
void paintWish(Canvas& canvas, QSizeF view, QPointF head, Want want, double unit, double spacing, double amount);

// The want's icon centred on `centre`, about `size` across.
void paintWishIcon(Canvas& canvas, QPointF centre, Want want, double size);

// The wish bubble over the pet while its pose shows a want; never on the floating surface.
class WishPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::scene; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
};

}
