/*
 * Moves, turns and measures outlines, and builds documents with their ids. Turning defaults to the
 * centre computed from the same points, and a document's bounds are folded from its shapes' bounds
 * through unitedBounds. Ids come either from the clock and a generator shared by all calls, or
 * from the stored text alone.
 */
#include "pet/custom/shape_doc.h"

#include "toolkit/random.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pemmo {

void CustomShape::move(QPointF offset)
{
    for (QPointF& point : points)
        point += offset;
}

void CustomShape::rotate(double radians, std::optional<QPointF> pivot)
{
    // Fixed before the loop, because centre() reads the points the loop changes. With y downwards,
    // a positive angle turns clockwise on screen: a quarter turn about the origin takes (1, 0) to
    // (0, 1).
    const QPointF about = pivot.value_or(centre());
    const double cosA = std::cos(radians);
    const double sinA = std::sin(radians);
    for (QPointF& point : points) {
        const double dx = point.x() - about.x();
        const double dy = point.y() - about.y();
        point = QPointF(about.x() + dx * cosA - dy * sinA, about.y() + dx * sinA + dy * cosA);
    }
}

QPointF CustomShape::centre() const
{
    if (points.empty())
        return {};
    double x = 0.0;
    double y = 0.0;
    for (const QPointF& point : points) {
        x += point.x();
        y += point.y();
    }
    const auto count = static_cast<double>(points.size());
    return { x / count, y / count };
}

QRectF CustomShape::bounds() const
{
    if (points.empty())
        return {};
    // Starts from a real point rather than zero, so an outline away from the origin is not
    // stretched to reach it.
    double left = points.front().x();
    double top = points.front().y();
    double right = left;
    double bottom = top;
    for (const QPointF& point : points) {
        left = std::min(left, point.x());
        top = std::min(top, point.y());
        right = std::max(right, point.x());
        bottom = std::max(bottom, point.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF unitedBounds(const QRectF& a, const QRectF& b)
{
    // QRectF::united skips null rectangles, but a one-point shape's bounds still count.
    const double left = std::min(a.left(), b.left());
    const double top = std::min(a.top(), b.top());
    const double right = std::max(a.right(), b.right());
    const double bottom = std::max(a.bottom(), b.bottom());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

ShapeDoc ShapeDoc::make(int canvas, QPointF eyeLeft, QPointF eyeRight, std::optional<QPointF> mouth, std::string name,
    std::vector<CustomShape> shapes, std::uint32_t flatEyeColor, std::optional<FlatPupil> flatPupil,
    std::uint32_t flatPupilColor, std::optional<std::string> petId)
{
    ShapeDoc doc;
    doc.shapes = std::move(shapes);
    doc.eyeLeft = eyeLeft;
    doc.eyeRight = eyeRight;
    doc.mouth = mouth;
    doc.flatPupil = flatPupil;
    doc.flatEyeColor = flatEyeColor;
    doc.flatPupilColor = flatPupilColor;
    doc.canvas = canvas;
    // Only an absent id is replaced; an empty string passed in is kept.
    doc.petId = petId ? std::move(*petId) : newPetId();
    doc.name = std::move(name);
    return doc;
}

std::string ShapeDoc::newPetId()
{
    static Random random = Random::unseeded();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The random part separates ids made within the same microsecond.
    return std::to_string(micros) + "-" + std::to_string(random.nextInt(0x7FFFFFFF));
}

std::string ShapeDoc::legacyPetId(std::string_view text)
{
    const QString units = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::int64_t hash = 0;
    // The mask keeps the hash within 31 bits after each step, so the next multiplication cannot
    // overflow 64. The text "ab" gives 97 * 31 + 98 = 3105, hence "legacy-3105". Documents stored
    // without an id rely on this result staying the same.
    for (const QChar unit : units)
        hash = (hash * 31 + unit.unicode()) & 0x7FFFFFFF;
    return "legacy-" + std::to_string(hash);
}

QRectF ShapeDoc::bounds() const
{
    if (shapes.empty())
        return {};
    QRectF all = shapes.front().bounds();
    for (const CustomShape& shape : shapes)
        all = unitedBounds(all, shape.bounds());
    return all;
}

}
