#pragma once

#include "toolkit/paint.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <vector>

namespace pemmo {

class Canvas;

// One hit against a screen edge, in desktop points.
struct Mark {
    double x = 0.0;
    double y = 0.0;
    // Unit normal of the wall, pointing away from it into the screen.
    double nx = 0.0;
    double ny = 0.0;
    double strength = 0.0; // 0..1
    double size = 0.0; // points
    double seed = 0.0; // 0..1, varies the cracks
    double age = 0.0; // seconds
    bool operator==(const Mark&) const = default;
};

// Short-lived impact marks where the pet hits an edge, lands or kicks up dust: a spray
// of dust puffs that fly off the wall and settle, and for hard hits cracks that shoot
// along the wall, branch and fade. Marks stay where they happened while the pet moves on.
class Marks {
public:
    static constexpr int maxMarks = 6;
    static constexpr double dustLife = 1.5;
    static constexpr double crackLife = 2.8;
    static constexpr double crackStrength = 0.35;

    Marks();

    // A mark with a bad number is not recorded.
    void add(double x, double y, double nx, double ny, double strength, double size);
    void advance(double dt);
    // Draws in window points; `origin` is the top-left of the covered screen in desktop points.
    void paint(Canvas& canvas, QPointF origin);

    [[nodiscard]] bool empty() const { return m_marks.empty(); }
    [[nodiscard]] const std::vector<Mark>& marks() const { return m_marks; }
    [[nodiscard]] int count() const { return m_count; }

    // What the last paint drew, for tests.
    [[nodiscard]] int puffsDrawn() const { return m_puffsDrawn; }
    [[nodiscard]] int cracksDrawn() const { return m_cracksDrawn; }

    // A closed ribbon tapering from `width` at the first point to nothing at the last.
    template<std::size_t N>
    static void ribbon(QPainterPath& out, const std::array<double, N>& xs, const std::array<double, N>& ys,
        double width);

private:
    void dust(Canvas& canvas, const Mark& mark, double u);
    void cracks(Canvas& canvas, const Mark& mark, double v);

    std::vector<Mark> m_marks;
    int m_count = 0;
    Paint m_fill = Paint::fill(0xFF000000);
    std::array<double, 5> m_ribbonXs {};
    std::array<double, 5> m_ribbonYs {};
    std::array<double, 3> m_branchXs {};
    std::array<double, 3> m_branchYs {};
    QPainterPath m_path;
    int m_puffsDrawn = 0;
    int m_cracksDrawn = 0;
};

template<std::size_t N>
void Marks::ribbon(QPainterPath& out, const std::array<double, N>& xs, const std::array<double, N>& ys,
    double width)
{
    static_assert(N >= 2);
    std::array<QPointF, N> left;
    std::array<QPointF, N> right;
    for (std::size_t i = 0; i < N; ++i) {
        double tx = 0.0;
        double ty = 0.0;
        if (i >= 1) {
            tx += xs[i] - xs[i - 1];
            ty += ys[i] - ys[i - 1];
        }
        if (i + 1 < N) {
            tx += xs[i + 1] - xs[i];
            ty += ys[i + 1] - ys[i];
        }
        const double u = static_cast<double>(i) / (N - 1);
        const double hw = width * (1 - u) * (1 - 0.5 * u) * 0.5;
        const double t = std::sqrt(tx * tx + ty * ty);
        if (t >= 0.000001) {
            left[i] = { xs[i] - ty / t * hw, ys[i] + tx / t * hw };
            right[i] = { xs[i] + ty / t * hw, ys[i] - tx / t * hw };
        } else {
            left[i] = { xs[i] - hw, ys[i] };
            right[i] = { xs[i] + hw, ys[i] };
        }
    }
    out.clear();
    out.moveTo(left[0]);
    for (std::size_t i = 1; i < N; ++i)
        out.lineTo(left[i]);
    for (std::size_t i = N; i-- > 0;)
        out.lineTo(right[i]);
    out.closeSubpath();
}

}
