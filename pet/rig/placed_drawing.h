#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

namespace pemmo {

class DocSilhouette;
struct FaceFrame;

// The open custom document's still drawing where the rig places it on a frame, for what
// rests on it or stands over it, in the frame's units. It borrows the custom store's
// measure of the drawing: keep it no longer than the call that asked for it.
class PlacedDrawing {
public:
    // None without an open document that inks, or with one whose eye marks cannot place it.
    [[nodiscard]] static std::optional<PlacedDrawing> of(const FaceFrame& frame);

    // Where the drawing inks.
    [[nodiscard]] QRectF bounds() const { return m_bounds; }
    // The highest ink straight above or below `x`; none where there is none.
    [[nodiscard]] std::optional<double> topAt(double x) const;
    // How far ink runs from `from` toward `side` (-1 left, 1 right) without a gap; 0 where
    // `from` holds none.
    [[nodiscard]] double runFrom(QPointF from, int side) const;

private:
    PlacedDrawing(const DocSilhouette& silhouette, QPointF topLeft, double scale, QRectF bounds);

    const DocSilhouette* m_silhouette;
    // Where the document's origin lies, and the frame's units a document unit.
    QPointF m_topLeft;
    double m_scale;
    QRectF m_bounds;
};

}
