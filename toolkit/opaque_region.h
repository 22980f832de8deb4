#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstddef>
#include <vector>

class QImage;
class QTransform;

namespace pemmo {

// The pixels of a premultiplied ARGB32 picture that are at least `leastAlpha` (of 255)
// opaque, laid with the picture's top-left at `at`. At least half opaque by default: all
// that shows of it where a translucent window cannot be composited (fainter edges would
// show black).
[[nodiscard]] QRegion opaqueRegion(const QImage& picture, QPoint at = {}, int leastAlpha = 128);

// A region's pixels kept as the runs of each of its rows, to be found again turned: laid by
// a transform, a window pixel shows what lies under its centre, as a turned picture is
// sampled there. Each window row is found from the runs its line crosses, not pixel by
// pixel, nor by turning the region's outline.
class CoveredPixels {
public:
    CoveredPixels() = default;
    explicit CoveredPixels(const QRegion& covered);

    // Whether no pixel is covered.
    [[nodiscard]] bool isEmpty() const { return m_bounds.isEmpty(); }

    // The window pixels whose centres `turn` (an affine transform from the region's pixels
    // to the window's) takes from a covered pixel; none where `turn` cannot be inverted.
    [[nodiscard]] QRegion turned(const QTransform& turn) const;

    // The same pixels covered.
    bool operator==(const CoveredPixels& other) const
    {
        return m_bounds == other.m_bounds && m_rows == other.m_rows && m_runs == other.m_runs;
    }

private:
    struct Run {
        int left = 0;
        int end = 0;

        bool operator==(const Run&) const = default;
    };

    QRect m_bounds;
    // Row y's runs (counted from the bounds' top-left) are m_runs[m_rows[y]] up to m_runs[m_rows[y + 1]].
    std::vector<std::size_t> m_rows;
    std::vector<Run> m_runs;
    mutable std::vector<Run> m_found;
};

}
