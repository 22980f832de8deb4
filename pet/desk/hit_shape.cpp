#include "pet/desk/hit_shape.h"

#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pemmo {

namespace {

// Below this many degrees the drawing is laid unturned.
constexpr double straightDeg = 0.01;

// A run of inked cells in a row: its first column and the one past its last.
using Run = std::pair<int, int>;

}

HitShape HitShape::measure(const Painter& paint, double size, double reach)
{
    HitShape shape;
    if (!paint || !std::isfinite(size) || !std::isfinite(reach) || !(size > 0) || !(reach > 0))
        return shape;
    const double cell = std::max(cellPt, 2 * reach / mostCells);
    // Even, so that the square's centre lies on a cell's corner and an upright shape is laid
    // cell for cell.
    const int across = 2 * std::clamp(static_cast<int>(std::ceil(reach / cell)), 1, mostCells / 2);
    QImage image(across, across, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return shape;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        canvas.scale(1 / cell);
        const double half = across * cell / 2;
        canvas.translate(half - size / 2, half - size / 2);
        paint(canvas);
        canvas.end();
    }
    shape.m_across = across;
    shape.m_cell = cell;
    shape.m_size = size;
    shape.m_cells.assign(static_cast<std::size_t>(across) * static_cast<std::size_t>(across), 0);
    for (int row = 0; row < across; ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int column = 0; column < across; ++column) {
            if (qAlpha(pixels[column]) >= inkedAlpha) {
                shape.m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(across) + column] = 1;
                shape.m_inkedCells |= QRect(column, row, 1, 1);
                ++shape.m_inked;
            }
        }
    }
    return shape;
}

bool HitShape::inked(int column, int row) const
{
    return column >= 0 && row >= 0 && column < m_across && row < m_across
        && m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_across) + column] != 0;
}

void HitShape::lay(double tiltDeg, std::vector<QRectF>& out) const
{
    out.clear();
    if (isEmpty())
        return;
    const bool straight = !std::isfinite(tiltDeg) || std::abs(tiltDeg) < straightDeg;
    const double turn = straight ? 0.0 : tiltDeg * std::numbers::pi / 180;
    const double cosTurn = straight ? 1.0 : std::cos(turn);
    const double sinTurn = straight ? 0.0 : std::sin(turn);
    // Cells are counted from the square's centre, which lies on a cell's corner. The laid
    // grid covers the inked cells' box turned.
    const int middle = m_across / 2;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    bool first = true;
    for (const double x : { double(m_inkedCells.left() - middle), double(m_inkedCells.right() + 1 - middle) }) {
        for (const double y : { double(m_inkedCells.top() - middle), double(m_inkedCells.bottom() + 1 - middle) }) {
            const double laidX = x * cosTurn - y * sinTurn;
            const double laidY = x * sinTurn + y * cosTurn;
            left = first ? laidX : std::min(left, laidX);
            right = first ? laidX : std::max(right, laidX);
            top = first ? laidY : std::min(top, laidY);
            bottom = first ? laidY : std::max(bottom, laidY);
            first = false;
        }
    }
    const int fromColumn = static_cast<int>(std::floor(left));
    const int toColumn = static_cast<int>(std::ceil(right));
    const QPointF centre(m_size / 2, m_size / 2);
    // Each laid cell is inked where its centre, turned back, falls on an inked cell of the
    // drawing; a band of rows with the same runs is one rectangle a run.
    std::vector<Run> runs;
    std::vector<Run> band;
    std::size_t bandFirst = 0;
    for (int row = static_cast<int>(std::floor(top)); row < static_cast<int>(std::ceil(bottom)); ++row) {
        runs.clear();
        const double y = row + 0.5;
        double sourceX = (fromColumn + 0.5) * cosTurn + y * sinTurn + middle;
        double sourceY = -(fromColumn + 0.5) * sinTurn + y * cosTurn + middle;
        // The first column of the run that goes on; none (below `fromColumn`) between runs.
        const int none = fromColumn - 1;
        int from = none;
        for (int column = fromColumn; column <= toColumn; ++column) {
            const bool isInked = column < toColumn
                && inked(static_cast<int>(std::floor(sourceX)), static_cast<int>(std::floor(sourceY)));
            sourceX += cosTurn;
            sourceY -= sinTurn;
            if (isInked && from == none)
                from = column;
            if (!isInked && from != none) {
                runs.emplace_back(from, column);
                from = none;
            }
        }
        if (!runs.empty() && runs == band) {
            for (std::size_t i = bandFirst; i < out.size(); ++i)
                out[i].setBottom(out[i].bottom() + m_cell);
            continue;
        }
        band = runs;
        bandFirst = out.size();
        for (const Run& run : runs)
            out.emplace_back(centre.x() + run.first * m_cell, centre.y() + row * m_cell, (run.second - run.first) * m_cell,
                m_cell);
        if (out.size() > mostRects) {
            out.clear();
            return;
        }
    }
}

const std::vector<QRectF>& KeptHitShape::rects(const Look& look, double tiltDeg, const std::function<HitShape()>& measure)
{
    const double tilt = std::isfinite(tiltDeg) ? tiltDeg : 0.0;
    if (m_look != look) {
        m_look = look;
        m_shape = measure ? measure() : HitShape();
        m_tiltDeg = tilt;
        m_shape.lay(tilt, m_rects);
    } else if (std::abs(tilt - m_tiltDeg) >= turnStepDeg || (tilt == 0 && m_tiltDeg != 0)) {
        // Back upright, it is laid upright, cell for cell.
        m_tiltDeg = tilt;
        m_shape.lay(tilt, m_rects);
    }
    return m_rects;
}

}
