/*
 * Keeps a short list of hits and draws each as flying dust and, for hard ones, cracks. No puff or
 * crack is stored: their places follow from the mark's numbers, its age and its seed, so painting
 * again without `advance` gives the same picture. `advance` ages the marks and drops the spent
 * ones, while `paint` turns each age into a share of the dust's and of the cracks' life.
 */
#include "pet/desk/painting/marks.h"

#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

constexpr double golden = 0.6180339887;
constexpr double seedStep = 0.7548776662;
constexpr int puffCount = 14;
constexpr int crackCount = 8;
constexpr double crackGrowth = 0.1; // share of a crack's life it takes to reach full length
constexpr Argb puffShadow = 0xFF2A2A2A;
constexpr Argb puffColor = 0xFFE8E4DC;

double frac(double v)
{
    return v - std::floor(v);
}

}

Marks::Marks()
{
    m_marks.reserve(maxMarks + 1);
}

void Marks::add(double x, double y, double nx, double ny, double strength, double size)
{
    for (double v : { x, y, nx, ny, strength, size })
        if (!std::isfinite(v))
            return;
    // New marks go to the back, so the front one is the oldest and makes room.
    if (static_cast<int>(m_marks.size()) >= maxMarks)
        m_marks.erase(m_marks.begin());
    ++m_count;
    // The count goes on rising after marks are dropped, so successive marks get different seeds:
    // about 0.755, then 0.510.
    m_marks.push_back({ x, y, nx, ny, strength, size, frac(m_count * seedStep), 0.0 });
}

void Marks::advance(double dt)
{
    // A NaN age would never reach the end of its life and the mark would stay.
    if (!std::isfinite(dt))
        return;
    for (Mark& m : m_marks)
        m.age += dt;
    // Cracks outlive dust, so nothing of the mark is visible any more by then.
    std::erase_if(m_marks, [](const Mark& m) { return m.age >= crackLife; });
}

void Marks::paint(Canvas& canvas, QPointF origin)
{
    m_puffsDrawn = 0;
    m_cracksDrawn = 0;
    if (m_marks.empty())
        return;
    CanvasSave saved(canvas);
    canvas.translate(-origin.x(), -origin.y());
    for (const Mark& m : m_marks) {
        dust(canvas, m, clampTo(m.age / dustLife, 0.0, 1.0));
        cracks(canvas, m, clampTo(m.age / crackLife, 0.0, 1.0));
    }
}

void Marks::dust(Canvas& canvas, const Mark& mark, double u)
{
    if (u >= 1)
        return;
    const double o = (1 - u) * mark.strength * 0.78;
    if (o * 255 <= 2)
        return;
    // Fast at first, then slowing: half way through its life a puff has flown 75 % of its way.
    const double fly = 1 - (1 - u) * (1 - u);
    for (int i = 0; i < puffCount; ++i) {
        // Multiples of the golden ratio scatter the puffs without random numbers, so each keeps
        // its course from frame to frame.
        const double m = i * golden;
        const double q = frac(m);
        const double q5 = frac(5 * m);
        const double q3 = frac(3 * m);
        const double spread = (q3 + 0.45) * mark.size * 2.1 * mark.strength * fly;
        const double s = 2 * q - 1;
        // 1 in the middle of the spray and 0.6 at its sides, which rounds its front.
        const double r = (1 - s * s) * 0.4 + 0.6;
        // (-ny, nx) is the direction along the wall. The last term of `cy` pulls puffs down the
        // screen whichever wall was hit.
        const double cx = mark.x + mark.nx * spread * r - mark.ny * s * spread * 0.85;
        const double cy = mark.y + mark.ny * spread * r + mark.nx * s * spread * 0.85 + mark.size * 1.4 * mark.strength * u * u;
        const double radius = mark.size * 0.15 * (q5 + 0.5) * (1 - 0.4 * u);
        m_fill.color = withOpacity(puffShadow, 0.6 * o);
        canvas.drawCircle({ cx + 1, cy + 1 }, radius, m_fill);
        m_fill.color = withOpacity(puffColor, o);
        canvas.drawCircle({ cx, cy }, radius, m_fill);
        ++m_puffsDrawn;
    }
}

void Marks::cracks(Canvas& canvas, const Mark& mark, double v)
{
    if (mark.strength < crackStrength || v >= 1)
        return;
    const double a = clampTo((1 - v) * mark.strength, 0.0, 1.0);
    if (a * 255 <= 2)
        return;
    const double grow = clampTo(v / crackGrowth, 0.0, 1.0);
    const double w = mark.size * 0.07;
    const double reach = mark.size * 1.5 * mark.strength;
    struct Pass {
        Argb color;
        double opacity;
        double width;
    };
    // The wide dark pass covers every crack before the light one starts, so no dark edge crosses a
    // light line.
    const Pass passes[] = { { 0xFF000000, 0.7 * a, 2.2 * w }, { 0xFFFFFFFF, a, w } };
    for (const Pass& pass : passes) {
        m_fill.color = withOpacity(pass.color, pass.opacity);
        for (int j = 0; j < crackCount; ++j) {
            const double q = frac(mark.seed + j * golden);
            const double angle = (2 * q - 1) * 1.15;
            const double length = reach * (frac(3 * q) * 0.55 + 0.45) * grow;
            const double B = 37 * q;
            // The sine runs along the wall and the cosine away from it; cutting the latter to 0.35
            // leans the cracks towards the wall.
            double dx = -mark.ny * std::sin(angle) + mark.nx * std::cos(angle) * 0.35;
            double dy = mark.nx * std::sin(angle) + mark.ny * std::cos(angle) * 0.35;
            const double dl = std::max(std::hypot(dx, dy), 0.001);
            dx /= dl;
            dy /= dl;
            if (length < 1)
                continue;
            for (int k = 0; k < 5; ++k) {
                const double g = k / 4.0;
                // The sideways kink is a share of the length and zero at the first point, so all
                // cracks start at the impact.
                const double h = k == 0 ? 0.0 : std::sin(B + 2.9 * k) * 0.5 * (1 - 0.5 * g) * 0.22;
                m_ribbonXs[k] = mark.x + dx * length * g - dy * length * h;
                m_ribbonYs[k] = mark.y + dy * length * g + dx * length * h;
            }
            ribbon(m_path, m_ribbonXs, m_ribbonYs, pass.width);
            canvas.drawPath(m_path, m_fill);

            // B + 5.8 is the phase of the kink at point 2, where the branch starts; the branch
            // leaves on the side opposite to that kink.
            const double side = std::sin(B + 5.8) < 0 ? 1.0 : -1.0;
            double bx = dx * 0.75 - dy * 0.65 * side;
            double by = dy * 0.75 + dx * 0.65 * side;
            const double bl = std::max(std::hypot(bx, by), 0.001);
            const double branchLength = length * (frac(7 * q) * 0.15 + 0.3);
            bx = bx / bl * branchLength;
            by = by / bl * branchLength;
            const double mx = m_ribbonXs[2];
            const double my = m_ribbonYs[2];
            for (int k = 0; k < 3; ++k) {
                const double g = k / 2.0;
                const double h = k == 0 ? 0.0 : std::sin(19 * q + 3.3 * k) * 0.12;
                m_branchXs[k] = mx + bx * g - by * h;
                m_branchYs[k] = my + by * g + bx * h;
            }
            ribbon(m_path, m_branchXs, m_branchYs, 0.7 * pass.width);
            canvas.drawPath(m_path, m_fill);
            // Counted in the light pass alone, so a crack drawn twice counts once.
            if (&pass == &passes[1])
                ++m_cracksDrawn;
        }
    }
}

}
