/*
 * Translates questions about the drawing's ink from the frame's units into the document's, puts
 * them to the silhouette, and turns the answers back with the origin and scale taken from the
 * placed square.
 */
#include "pet/rig/placed_drawing.h"

#include "pet/custom/custom_store.h"
#include "pet/rig/custom_body_part.h"

namespace pemmo {

PlacedDrawing::PlacedDrawing(const DocSilhouette& silhouette, QPointF topLeft, double scale, QRectF bounds)
    : m_silhouette(&silhouette)
    , m_topLeft(topLeft)
    , m_scale(scale)
    , m_bounds(bounds)
{
}

std::optional<PlacedDrawing> PlacedDrawing::of(const FaceFrame& frame)
{
    CustomStore& store = CustomStore::instance();
    const ShapeDoc* doc = store.doc();
    const DocSilhouette* silhouette = store.silhouette();
    if (!doc || !silhouette || !silhouette->bounds())
        return std::nullopt;
    const std::optional<QRectF> square = CustomBodyPart::placement(*doc, frame);
    if (!square)
        return std::nullopt;
    // Frame units per document unit: a square 50 wide for a canvas of 100 gives 0.5, so ink 20 in
    // lies 10 from its edge.
    const double scale = square->width() / doc->canvas;
    const QRectF ink = *silhouette->bounds();
    return PlacedDrawing(*silhouette, square->topLeft(), scale,
        QRectF(square->topLeft() + ink.topLeft() * scale, ink.size() * scale));
}

std::optional<double> PlacedDrawing::topAt(double x) const
{
    const std::optional<double> top = m_silhouette->topAt((x - m_topLeft.x()) / m_scale);
    if (!top)
        return std::nullopt;
    return m_topLeft.y() + *top * m_scale;
}

double PlacedDrawing::runFrom(QPointF from, int side) const
{
    // A length, unlike a top, is only scaled back, without the origin.
    return m_silhouette->runFrom((from - m_topLeft) / m_scale, side) * m_scale;
}

}
