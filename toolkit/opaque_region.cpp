#include "toolkit/opaque_region.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace pemmo {

namespace {

// A region gathered from its runs row by row, a row with the same runs as the band above
// joining that band, as a region keeps its rectangles: bands top to bottom, runs left to
// right.
class RunBands {
public:
    void startRow() { m_row = m_runs.size(); }
    // The pixels from `left` up to `end` (not included) of row `y`, left of the row's later runs.
    void add(int left, int end, int y) { m_runs.emplace_back(left, y, end - left, 1); }
    void endRow(int y)
    {
        const auto band = static_cast<std::ptrdiff_t>(m_band);
        const auto row = static_cast<std::ptrdiff_t>(m_row);
        const bool same = m_row > m_band && m_row - m_band == m_runs.size() - m_row && m_runs[m_band].bottom() == y - 1
            && std::equal(m_runs.begin() + band, m_runs.begin() + row, m_runs.begin() + row,
                [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.right() == b.right(); });
        if (same) {
            for (std::size_t i = m_band; i < m_row; ++i)
                m_runs[i].setBottom(y);
            m_runs.resize(m_row);
        } else if (m_runs.size() > m_row) {
            m_band = m_row;
        }
    }
    [[nodiscard]] QRegion region() const
    {
        QRegion region;
        region.setRects(m_runs.data(), static_cast<int>(m_runs.size()));
        return region;
    }

private:
    std::vector<QRect> m_runs;
    std::size_t m_band = 0;
    std::size_t m_row = 0;
};

}

QRegion opaqueRegion(const QImage& picture, QPoint at, int leastAlpha)
{
    if (picture.isNull() || picture.depth() != 32)
        return {};
    RunBands bands;
    for (int y = 0; y < picture.height(); ++y) {
        bands.startRow();
        const auto* pixel = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(pixel[x]) < leastAlpha)
                continue;
            const int first = x;
            while (x < picture.width() && qAlpha(pixel[x]) >= leastAlpha)
                ++x;
            bands.add(at.x() + first, at.x() + x, at.y() + y);
        }
        bands.endRow(at.y() + y);
    }
    return bands.region();
}

namespace {

// The steps t = 0, 1, ... for which `from + by * t` lies from a value on up to another
// (not included): t from `first` up to `end`, within `count` steps, `inverse` being 1 / by.
struct Steps {
    double from = 0;
    double by = 0;
    double inverse = 0;
    int count = 0;

    // The smallest whole step at or past `t`, within the steps (the line's own rounding
    // with std::ceil would be a call here, for every run of every row).
    [[nodiscard]] int atOrPast(double t) const
    {
        const double within = std::clamp(t, 0.0, static_cast<double>(count));
        const auto whole = static_cast<int>(within);
        return whole + (within > whole ? 1 : 0);
    }
    // The smallest whole step past `t`, within the steps.
    [[nodiscard]] int past(double t) const
    {
        const double within = std::clamp(t, -1.0, static_cast<double>(count));
        return std::min(static_cast<int>(within + 1.0), count);
    }
    [[nodiscard]] std::pair<int, int> within(double low, double high) const
    {
        if (by > 0)
            return { atOrPast((low - from) * inverse), atOrPast((high - from) * inverse) };
        if (by < 0)
            return { past((high - from) * inverse), past((low - from) * inverse) };
        return from >= low && from < high ? std::pair { 0, count } : std::pair { 0, 0 };
    }
};

}

CoveredPixels::CoveredPixels(const QRegion& covered)
    : m_bounds(covered.boundingRect())
    , m_rows(static_cast<std::size_t>(std::max(m_bounds.height(), 0)) + 1)
{
    // Counted first, then laid out: the rectangles of a band come left to right.
    for (const QRect& rect : covered) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            ++m_rows[static_cast<std::size_t>(y - m_bounds.top()) + 1];
    }
    for (std::size_t y = 1; y < m_rows.size(); ++y)
        m_rows[y] += m_rows[y - 1];
    m_runs.resize(m_rows.back());
    std::vector<std::size_t> next(m_rows.begin(), m_rows.end() - 1);
    for (const QRect& rect : covered) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            m_runs[next[static_cast<std::size_t>(y - m_bounds.top())]++]
                = { rect.left() - m_bounds.left(), rect.right() + 1 - m_bounds.left() };
    }
}

QRegion CoveredPixels::turned(const QTransform& turn) const
{
    if (m_bounds.isEmpty() || !turn.isAffine() || !turn.isInvertible())
        return {};
    // Taken back to the region's own pixels, counted from its bounds' top-left.
    const QTransform back = turn.inverted() * QTransform::fromTranslate(-m_bounds.left(), -m_bounds.top());
    const QRect reach = turn.mapRect(QRectF(m_bounds)).toAlignedRect();
    const int width = reach.width();
    const int rows = m_bounds.height();
    RunBands bands;
    for (int y = reach.top(); y <= reach.bottom(); ++y) {
        bands.startRow();
        // Where the centre of the row's first pixel comes from; each pixel further right
        // comes from (m11, m12) further.
        const double fromX = back.m11() * (reach.left() + 0.5) + back.m21() * (y + 0.5) + back.dx();
        const double fromY = back.m12() * (reach.left() + 0.5) + back.m22() * (y + 0.5) + back.dy();
        const double lastY = fromY + back.m12() * (width - 1);
        const Steps across { fromX, back.m11(), back.m11() != 0 ? 1 / back.m11() : 0, width };
        const Steps down { fromY, back.m12(), back.m12() != 0 ? 1 / back.m12() : 0, width };
        const int top = std::max(0, static_cast<int>(std::floor(std::min(fromY, lastY))));
        const int bottom = std::min(rows - 1, static_cast<int>(std::floor(std::max(fromY, lastY))));
        m_found.clear();
        for (int row = top; row <= bottom; ++row) {
            const auto [rowFirst, rowEnd] = down.within(row, row + 1);
            if (rowFirst >= rowEnd)
                continue;
            const auto r = static_cast<std::size_t>(row);
            for (std::size_t i = m_rows[r]; i < m_rows[r + 1]; ++i) {
                const auto [first, end] = across.within(m_runs[i].left, m_runs[i].end);
                if (std::max(first, rowFirst) < std::min(end, rowEnd))
                    m_found.push_back({ std::max(first, rowFirst), std::min(end, rowEnd) });
            }
        }
        std::ranges::sort(m_found, {}, &Run::left);
        int runLeft = 0;
        int runEnd = -1;
        for (const Run& found : m_found) {
            if (found.left <= runEnd) {
                runEnd = std::max(runEnd, found.end);
                continue;
            }
            if (runEnd > runLeft)
                bands.add(reach.left() + runLeft, reach.left() + runEnd, y);
            runLeft = found.left;
            runEnd = found.end;
        }
        if (runEnd > runLeft)
            bands.add(reach.left() + runLeft, reach.left() + runEnd, y);
        bands.endRow(y);
    }
    return bands.region();
}

}
