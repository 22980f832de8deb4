#pragma once

#include "toolkit/argb.h"

#include <QBrush>
#include <QPointF>

#include <span>

// Linear, radial and sweep gradients, built once (when a style, size or colour changes)
// and handed to paints by pointer every frame. All clamp their end colours beyond the ends.
namespace pemmo {

struct GradientStop {
    double position = 0.0; // 0..1
    Argb color = 0;

    bool operator==(const GradientStop&) const = default;
};

class Gradient {
public:
    // Stops are taken as given (positions clamped to 0..1); with no stops the gradient is
    // transparent. `evenly` spreads colours at equal steps from 0 to 1.
    [[nodiscard]] static Gradient linear(QPointF from, QPointF to, std::span<const GradientStop> stops);
    [[nodiscard]] static Gradient radial(QPointF centre, double radius, std::span<const GradientStop> stops);
    // A two-point radial gradient: from the circle of `focalRadius` about `focal` out to the
    // circle of `radius` about `centre`.
    [[nodiscard]] static Gradient radial(QPointF centre, double radius, QPointF focal, double focalRadius,
        std::span<const GradientStop> stops);
    // Runs clockwise on screen (y down) from `startAngleRad`, 0 pointing right, a full turn.
    [[nodiscard]] static Gradient sweep(QPointF centre, std::span<const GradientStop> stops, double startAngleRad = 0.0);

    [[nodiscard]] static Gradient linear(QPointF from, QPointF to, std::span<const Argb> evenly);
    [[nodiscard]] static Gradient radial(QPointF centre, double radius, std::span<const Argb> evenly);
    [[nodiscard]] static Gradient sweep(QPointF centre, std::span<const Argb> evenly, double startAngleRad = 0.0);

    [[nodiscard]] const QBrush& brush() const { return m_brush; }

    // Moves a radial gradient with one centre to a new centre and radius in place, which
    // allocates nothing; false (and unchanged) when it is of another kind or a painter
    // still holds it, and the caller builds a new one.
    bool moveRadial(QPointF centre, double radius);

private:
    explicit Gradient(QBrush brush)
        : m_brush(std::move(brush))
    {
    }

    QBrush m_brush;
};

}
