#pragma once

#include "pet/rig/face_ink.h"
#include "toolkit/gradient.h"
#include "toolkit/paint.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <optional>
#include <span>

namespace pemmo {

class Canvas;

// A quadratic stroke of a body's finish or details, in body radii from the body's
// centre, y down.
struct Curve {
    QPointF from;
    QPointF bend;
    QPointF to;
};

// Paints a plain body as the painted pictures are: its colour lit from the upper left,
// a soft sheen on the lit side and a line of the body colour darkened, as heavy for its
// width as the pictures' lines; a body too dark for a dark desktop has a light keyline
// outside its line. It keeps the shading of the last colours it drew, so a steady frame
// builds nothing.
class PlainBody {
public:
    // The line's width as a share of the body's radius.
    static constexpr double lineShare = 0.04;
    // The keyline's width outside the line, as a share of the body's radius.
    static constexpr double keylineShare = 0.04;

    PlainBody();

    // Fills and outlines `outline`, a body of colour `face` laid about `centre` with its
    // farthest reach `radius`, keylined in `keyline` (0: the body's own keyline, if any).
    void paint(Canvas& canvas, const QPainterPath& outline, Argb face, QPointF centre, double radius,
        Argb keyline = 0) const;

    // A limb of the body about `centre` with radius `radius`, in two passes so that limbs
    // built of several shapes (a leg and its foot) show one outline: first each shape's
    // line (and keyline), laid under where the fills go, then each shape's fill, lit as the
    // body is. Whether a limb takes the body's line or draws its own.
    enum class Line { body, own };
    void paintLimbs(Canvas& canvas, std::span<const QPainterPath> shapes, Argb face, QPointF centre, double radius,
        Line line = Line::body) const;

    // The body's tones for its colour.
    [[nodiscard]] const face_ink::BodyTones& tones(Argb face, QPointF centre, double radius) const
    {
        return shadingFor(face, centre, radius).tones;
    }

    // The fill of something lying on the body that should read as the body itself (a lid in
    // the body's colour): lit as the body is. Holds until the next call.
    [[nodiscard]] Paint skin(Argb face, QPointF centre, double radius) const;

private:
    struct Shading {
        Argb face = 0;
        face_ink::BodyTones tones;
        std::optional<Gradient> light;
        QPointF centre;
        double radius = 0.0;
    };

    Shading& shadingFor(Argb face, QPointF centre, double radius) const;

    // Bodies of different colours (a pet and its visitor, a nut and its cap) each keep
    // their own.
    mutable std::array<Shading, 4> m_shadings;
    mutable std::size_t m_next = 0;
    Gradient m_sheen;
};

}
