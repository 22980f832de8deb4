/*
 * Poses a custom pet's drawing for a moment in time by turning each shape about a hinge and
 * lifting the whole figure. The bob and the middle of the body come from the unposed document once
 * per pose; each shape is then copied, turned by its role's swing and moved by the shared lift.
 * Nothing carries over between calls, so times may be asked for in any order.
 */
#include "pet/custom/shape_rig.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace pemmo {

namespace {

// The whole figure rises by this share of the canvas and settles again every bobPeriod.
constexpr double bobLift = 0.018;
// Also scales every swing in angle, so changing it alters the speed of the limbs as well as the
// bob.
constexpr double bobPeriod = 1.8;

}

ShapeRig::Motion ShapeRig::motionOf(ShapeRole role)
{
    switch (role) {
    case ShapeRole::arm:
        return { 0.16, 1.0 };
    case ShapeRole::wing:
        return { 0.2, 0.8 };
    case ShapeRole::leg:
        return { 0.09, 1.0 };
    case ShapeRole::ear:
        return { 0.13, 1.4 };
    case ShapeRole::tail:
        return { 0.22, 0.9 };
    case ShapeRole::horn:
        return { 0.05, 1.6 };
    case ShapeRole::head:
        return { 0.03, 1.0 };
    // A zero swing leaves these unturned; they still rise with the bob.
    case ShapeRole::body:
    case ShapeRole::cheek:
    case ShapeRole::accent:
        return { 0.0, 1.0 };
    }
    return {};
}

double ShapeRig::bob(int canvas, double t)
{
    // Squaring the sine keeps the lift from ever pointing down and makes it repeat every 1.8 s: a
    // canvas of 100 gives 0 at t = 0, -1.8 at 0.9 s and 0 again at 1.8 s.
    const double wave = std::sin(std::numbers::pi * t / bobPeriod);
    return -canvas * bobLift * wave * wave;
}

ShapeDoc ShapeRig::pose(const ShapeDoc& doc, double t)
{
    ShapeDoc posed;
    poseInto(posed, doc, t);
    return posed;
}

// The target must not be doc itself, since each shape's points are assigned from the source's
// range while hinges and roles are still read from it.
void ShapeRig::poseInto(ShapeDoc& posed, const ShapeDoc& doc, double t)
{
    const double lift = bob(doc.canvas, t);
    const QPointF down(0.0, lift);
    const QPointF middle = bodyBounds(doc).center();
    posed.shapes.resize(doc.shapes.size());
    for (std::size_t i = 0; i < doc.shapes.size(); ++i)
        poseShape(posed.shapes[i], doc, i, t, lift, middle);
    posed.eyeLeft = doc.eyeLeft + down;
    posed.eyeRight = doc.eyeRight + down;
    posed.mouth = doc.mouth ? std::optional<QPointF>(*doc.mouth + down) : std::nullopt;
    posed.canvas = doc.canvas;
    if (posed.name != doc.name)
        posed.name = doc.name;
}

CustomShape ShapeRig::posed(const ShapeDoc& doc, std::size_t i, double t)
{
    CustomShape shape;
    poseShape(shape, doc, i, t, bob(doc.canvas, t), bodyBounds(doc).center());
    return shape;
}

void ShapeRig::poseShape(CustomShape& out, const ShapeDoc& doc, std::size_t i, double t, double lift, QPointF middle)
{
    const CustomShape& shape = doc.shapes[i];
    // Assigning keeps the target's storage when it is large enough.
    out.points.assign(shape.points.begin(), shape.points.end());
    out.style = shape.style;
    out.role = shape.role;
    out.fill = shape.fill;
    out.stroke = shape.stroke;
    out.strokeWidth = shape.strokeWidth;
    const double turn = angle(doc, i, t);
    if (turn != 0.0)
        out.rotate(turn, hingeAbout(shape, middle));
    // The lift comes after the turn because the hinge is in unposed coordinates; moving first
    // would turn the shape about a point off by the lift.
    out.move(QPointF(0.0, lift));
}

double ShapeRig::angle(const ShapeDoc& doc, std::size_t i, double t)
{
    const Motion motion = motionOf(doc.shapes[i].role);
    if (motion.swing == 0.0)
        return 0.0;
    // A full swing there and back takes twice rate * bobPeriod: an arm (rate 1.0) peaks at 0.16
    // rad at 0.9 s, passes rest at 1.8 s and repeats after 3.6 s.
    const double turn = std::sin(std::numbers::pi * t / (motion.rate * bobPeriod)) * motion.swing;
    return isSecond(doc, i) ? -turn : turn;
}

bool ShapeRig::isSecond(const ShapeDoc& doc, std::size_t i)
{
    const ShapeRole role = doc.shapes[i].role;
    std::size_t before = 0;
    for (std::size_t j = 0; j < i; ++j) {
        if (doc.shapes[j].role == role)
            ++before;
    }
    // Counting follows document order, so of four legs the second and fourth mirror; reordering
    // shapes of one role changes which way they swing.
    return before % 2 == 1;
}

QPointF ShapeRig::hinge(const ShapeDoc& doc, const CustomShape& shape)
{
    return hingeAbout(shape, bodyBounds(doc).center());
}

QPointF ShapeRig::hingeAbout(const CustomShape& shape, QPointF middle)
{
    if (shape.points.empty())
        return middle;
    QPointF nearest = shape.points.front();
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const QPointF& point : shape.points) {
        const double distance = std::hypot(point.x() - middle.x(), point.y() - middle.y());
        // Strictly nearer only, so on a tie the earlier point stays.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = point;
        }
    }
    return nearest;
}

QRectF ShapeRig::bodyBounds(const ShapeDoc& doc)
{
    // Stays empty until a body shape is met, so the union starts from real bounds, not from an
    // empty rectangle at the origin.
    std::optional<QRectF> body;
    for (const CustomShape& shape : doc.shapes) {
        if (shape.role != ShapeRole::body)
            continue;
        body = body ? unitedBounds(*body, shape.bounds()) : shape.bounds();
    }
    return body.value_or(doc.bounds());
}

}
