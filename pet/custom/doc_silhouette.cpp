/*
 * Paints a document once into a small grid and answers questions about its ink from the alpha of
 * the cells. `of` measures the outlines, fits the grid to them, paints, and then narrows the
 * bounds to the inked cells. The queries turn document coordinates into cells with the same origin
 * and cell size, and answer in document units. Without ink the grid stays empty and they find
 * nothing.
 */
#include "pet/custom/doc_silhouette.h"

#include "pet/custom/shape_painter.h"
#include "toolkit/canvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// A cell counts as ink from this alpha: at least half covered by an antialiased edge.
constexpr int inkedAlpha = 128;

}

DocSilhouette DocSilhouette::of(const ShapeDoc& doc)
{
    DocSilhouette silhouette;
    QPainterPath scratch;
    const QRectF whole(0, 0, doc.canvas, doc.canvas);
    const std::optional<QRectF> ink = ShapePainter::inkBounds(whole, doc, scratch);
    if (!ink)
        return silhouette;
    // The longer side sets the cell size: ink of 512 by 100 units gives cells of 2 units, 256
    // columns and 50 rows. The 1.0 keeps the cell above zero for ink without extent.
    const double cell = std::max({ ink->width(), ink->height(), 1.0 }) / cellsAcross;
    const int columns = std::max(1, static_cast<int>(std::ceil(ink->width() / cell)));
    const int rows = std::max(1, static_cast<int>(std::ceil(ink->height() / cell)));
    silhouette.m_origin = ink->topLeft();
    silhouette.m_cell = cell;
    silhouette.m_grid = QImage(columns, rows, QImage::Format_ARGB32_Premultiplied);
    silhouette.m_grid.fill(Qt::transparent);
    {
        // The inner block ends the painter before the grid is read and returned.
        QPainter painter(&silhouette.m_grid);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        canvas.scale(1 / cell, 1 / cell);
        canvas.translate(-ink->topLeft());
        ShapePainter::paint(canvas, whole, doc, scratch);
    }
    // What the grid shows inked, which lies within the outlines' bounds.
    QRect inked;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (silhouette.inked(column, row))
                inked |= QRect(column, row, 1, 1);
        }
    }
    if (!inked.isEmpty())
        silhouette.m_bounds
            = QRectF(silhouette.m_origin + QPointF(inked.topLeft()) * cell, QSizeF(inked.size()) * cell);
    return silhouette;
}

bool DocSilhouette::inked(int column, int row) const
{
    // The range test comes first, so a cell off the grid counts as empty; `runFrom` relies on this
    // to stop at the border.
    return m_grid.valid(column, row)
        && qAlpha(reinterpret_cast<const QRgb*>(m_grid.constScanLine(row))[column]) >= inkedAlpha;
}

std::optional<double> DocSilhouette::topAt(double x) const
{
    const double at = std::floor((x - m_origin.x()) / m_cell);
    // Negated so that NaN fails too, and tested before the cast, since converting an out-of-range
    // double to int is undefined.
    if (!(at >= 0 && at < m_grid.width()))
        return std::nullopt;
    const int column = static_cast<int>(at);
    for (int row = 0; row < m_grid.height(); ++row) {
        if (inked(column, row))
            return m_origin.y() + row * m_cell;
    }
    return std::nullopt;
}

double DocSilhouette::runFrom(QPointF from, int side) const
{
    const double atColumn = std::floor((from.x() - m_origin.x()) / m_cell);
    const double atRow = std::floor((from.y() - m_origin.y()) / m_cell);
    if (!(atColumn >= 0 && atColumn < m_grid.width() && atRow >= 0 && atRow < m_grid.height()))
        return 0.0;
    const int row = static_cast<int>(atRow);
    const int step = side < 0 ? -1 : 1;
    int column = static_cast<int>(atColumn);
    if (!inked(column, row))
        return 0.0;
    // With origin 10 and cells of 2, x = 15 falls in column 2. If columns 2 to 4 are inked, the
    // right edge is 10 + 5 * 2 = 20 and the run is 5.
    while (inked(column + step, row))
        column += step;
    // To the far edge of the last inked cell.
    const double edge = m_origin.x() + (step < 0 ? column : column + 1) * m_cell;
    return std::abs(edge - from.x());
}

}
