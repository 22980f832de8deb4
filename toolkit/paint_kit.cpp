/*
 * Turns a Paint into the QBrush or QPen a painter needs, from rings of eight slots. A request
 * first looks for a slot that already fits, then for one whose data nothing else shares, to change
 * in place, and replaces the slot next in turn only when all are held. The references returned
 * point into the slots or at the gradient's brush, so a later call may change what they show
 * unless the caller holds a copy.
 */
#include "toolkit/paint_kit.h"

#include "toolkit/gradient.h"
#include "toolkit/numbers.h"

#include <algorithm>

namespace pemmo {

namespace {

Qt::PenCapStyle capOf(StrokeCap cap)
{
    switch (cap) {
    case StrokeCap::butt: return Qt::FlatCap;
    case StrokeCap::round: return Qt::RoundCap;
    case StrokeCap::square: return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

Qt::PenJoinStyle joinOf(StrokeJoin join)
{
    switch (join) {
    case StrokeJoin::miter: return Qt::MiterJoin;
    case StrokeJoin::round: return Qt::RoundJoin;
    case StrokeJoin::bevel: return Qt::BevelJoin;
    }
    return Qt::MiterJoin;
}

}

PaintKit::PaintKit()
    : m_none(Qt::NoBrush)
{
    // Gives each slot data of its own; slots sharing one brush's data would not count as detached
    // and could not be recoloured in place.
    for (QBrush& brush : m_brushes)
        brush = QBrush(Qt::black, Qt::SolidPattern);
    for (QBrush& brush : m_penBrushes)
        brush = QBrush(Qt::black, Qt::SolidPattern);
    for (QPen& pen : m_pens)
        pen = QPen(m_none, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

const QBrush& PaintKit::brush(const Paint& paint)
{
    return paint.shader ? paint.shader->brush() : solid(paint.color);
}

const QBrush& PaintKit::solid(Argb color)
{
    const QColor wanted = toQColor(color);
    for (const QBrush& brush : m_brushes) {
        if (brush.color() == wanted)
            return brush;
    }
    for (std::size_t i = 0; i < kept; ++i) {
        // The search wraps round: from slot 6 with i = 3 it tests slot 1, as 9 % 8 = 1, and a hit
        // leaves 2 as the next start.
        QBrush& brush = m_brushes[(m_nextBrush + i) % kept];
        if (brush.isDetached()) {
            brush.setColor(wanted);
            m_nextBrush = (m_nextBrush + i + 1) % kept;
            return brush;
        }
    }
    QBrush& oldest = m_brushes[m_nextBrush];
    m_nextBrush = (m_nextBrush + 1) % kept;
    // The old data stays with whoever still holds it, so their colour does not change.
    oldest = QBrush(wanted, Qt::SolidPattern);
    return oldest;
}

const QPen& PaintKit::pen(const Paint& paint)
{
    const double width = std::max(0.0, finiteOr(paint.strokeWidth, 0.0));
    const Qt::PenCapStyle cap = capOf(paint.cap);
    const Qt::PenJoinStyle join = joinOf(paint.join);
    // QPen measures the miter from the join point, the usual ratio from the inner corner.
    const double miter = std::max(0.0, paint.miterLimit) / 2.0;
    const QColor colour = toQColor(paint.color);
    const auto fits = [&](const QPen& pen) {
        const QBrush& b = pen.brush();
        const bool sameBrush = paint.shader ? b == paint.shader->brush()
                                            : b.style() == Qt::SolidPattern && b.color() == colour;
        return sameBrush && pen.widthF() == width && pen.capStyle() == cap && pen.joinStyle() == join
            && pen.miterLimit() == miter;
    };
    for (const QPen& pen : m_pens) {
        if (fits(pen))
            return pen;
    }
    std::size_t chosen = m_nextPen;
    for (std::size_t i = 0; i < kept; ++i) {
        if (m_pens[(m_nextPen + i) % kept].isDetached()) {
            chosen = (m_nextPen + i) % kept;
            break;
        }
    }
    m_nextPen = (chosen + 1) % kept;
    QPen& pen = m_pens[chosen];
    // Only when no pen was free is the chosen one still shared; its holder keeps the old settings.
    if (!pen.isDetached())
        pen = QPen(m_none, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (paint.shader) {
        pen.setBrush(paint.shader->brush());
    } else {
        // Let go of the pen's brush first, so that recolouring it changes it in place.
        QBrush& own = m_penBrushes[chosen];
        pen.setBrush(m_none);
        // Still shared here means something outside this slot holds the brush, so the slot takes a
        // new one.
        if (!own.isDetached())
            own = QBrush(colour, Qt::SolidPattern);
        own.setColor(colour);
        pen.setBrush(own);
    }
    pen.setWidthF(width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    pen.setMiterLimit(miter);
    return pen;
}

}
