#pragma once

#include "pet/custom/shape_doc.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace pemmo {

// Where a custom pet's still drawing has ink, kept on a grid over its outlines: measured
// once for a document, so that what rests on the drawing or stands over it (a crown, a
// saying) finds its top every frame without drawing it again.
class DocSilhouette {
public:
    // The grid's cells across the drawing's longer side: finer than the pixels of the
    // largest pet.
    static constexpr int cellsAcross = 256;

    // The document's shapes as drawn, unposed.
    [[nodiscard]] static DocSilhouette of(const ShapeDoc& doc);

    // Where the drawing inks, in the document's units; none when nothing inks.
    [[nodiscard]] std::optional<QRectF> bounds() const { return m_bounds; }
    // The highest ink straight above or below `x`, in the document's units; none where
    // the column holds none.
    [[nodiscard]] std::optional<double> topAt(double x) const;
    // How far ink runs from `from` toward `side` (-1 left, 1 right) without a gap, in the
    // document's units; 0 where `from` holds none.
    [[nodiscard]] double runFrom(QPointF from, int side) const;

private:
    [[nodiscard]] bool inked(int column, int row) const;

    // The grid's cell (0, 0) lies at `m_origin` in the document, each `m_cell` units wide.
    QImage m_grid;
    QPointF m_origin;
    double m_cell = 1.0;
    std::optional<QRectF> m_bounds;
};

}
