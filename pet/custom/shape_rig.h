#pragma once

#include "pet/custom/shape_doc.h"

#include <cstddef>

namespace pemmo {

// How a custom pet moves: the whole figure bobs, and limbs, wings, ears, tail, horns
// and head swing by their role. A pose depends only on the time, so nothing is kept.
class ShapeRig {
public:
    // How far (radians) and how slowly a role swings.
    struct Motion {
        double swing = 0.0;
        double rate = 1.0;
    };

    [[nodiscard]] static Motion motionOf(ShapeRole role);
    // The vertical lift at t seconds, in canvas units (negative is up).
    [[nodiscard]] static double bob(int canvas, double t);

    // The document posed at t: every shape swung and bobbed, eyes and mouth bobbed.
    [[nodiscard]] static ShapeDoc pose(const ShapeDoc& doc, double t);
    // The same into a document kept by the caller, reusing its storage.
    static void poseInto(ShapeDoc& posed, const ShapeDoc& doc, double t);
    // Shape i posed at t.
    [[nodiscard]] static CustomShape posed(const ShapeDoc& doc, std::size_t i, double t);
    // Shape i's swing at t; the second of each pair of a role swings in mirror.
    [[nodiscard]] static double angle(const ShapeDoc& doc, std::size_t i, double t);
    // Whether an odd number of shapes before i share its role.
    [[nodiscard]] static bool isSecond(const ShapeDoc& doc, std::size_t i);
    // Where a shape turns: its own point nearest the middle of the body.
    [[nodiscard]] static QPointF hinge(const ShapeDoc& doc, const CustomShape& shape);
    // The bounds of the body shapes; of all shapes when there is none.
    [[nodiscard]] static QRectF bodyBounds(const ShapeDoc& doc);

private:
    // `middle` is the middle of the body, which every shape's hinge is nearest to; a
    // pose finds it once for all its shapes.
    static void poseShape(CustomShape& out, const ShapeDoc& doc, std::size_t i, double t, double lift, QPointF middle);
    [[nodiscard]] static QPointF hingeAbout(const CustomShape& shape, QPointF middle);
};

}
