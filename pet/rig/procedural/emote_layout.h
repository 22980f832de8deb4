#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QPointF>

#include <array>
#include <span>

// Where an emote's symbols are at a moment of its play: pure functions of the progress p
// (0 to 1 over the play), the play's seed r, the face centre c and the face unit u. The
// seed only shifts the layout, through the jitter, so one play keeps its look throughout.
namespace pemmo::emote {

// Fades in over the first 15 % of the play and out linearly over the rest.
[[nodiscard]] double fade(double p);
// Fades at or below this draw nothing (but a tear keeps its own fade).
inline constexpr double fadeFloor = 0.01;
// A fixed number in -1..1 for the play's seed and the index k.
[[nodiscard]] double jitter(double r, int k);

// One symbol: where it is, how it is turned (radians), its size and alpha.
struct Mark {
    QPointF at;
    double turn = 0.0;
    double size = 0.0;
    double alpha = 0.0;
};

[[nodiscard]] int heartCount(double r);
[[nodiscard]] Mark heart(int i, int n, QPointF c, double u, double p, double r);

[[nodiscard]] int sparkleCount(double r);
// The mark's size is the star's outer radius; `points` its tips.
struct Sparkle {
    Mark mark;
    int points = 5;
};
[[nodiscard]] Sparkle sparkle(int i, int n, QPointF c, double u, double p, double r);
// The sparkles' valleys sit at this share of their tips' radius.
inline constexpr double sparkleInner = 0.32;

// A drop squeezed across and stretched along its fall by `stretch` (1 for none).
struct Drop {
    QPointF at;
    double size = 0.0;
    double stretch = 1.0;
    double alpha = 0.0;
};
[[nodiscard]] int sweatCount(double r);
[[nodiscard]] Drop sweat(int i, QPointF c, double u, double p, double r);

inline constexpr int zCount = 3;
[[nodiscard]] Mark sleepZ(int i, QPointF c, double u, double p, double r);
inline constexpr int noteCount = 2;
[[nodiscard]] Mark note(int i, QPointF c, double u, double p, double r);

struct Dot {
    QPointF centre;
    double radius = 0.0;
    double alpha = 0.0;
};
// A tear wells up under the left eye, falls leaving a faint trail and splashes.
struct Tear {
    bool hasDrop = false;
    Drop drop;
    // A trail alpha of 0 draws no trail.
    QLineF trail;
    double trailAlpha = 0.0;
    bool splashing = false;
    std::array<Dot, 5> splash {};
};
[[nodiscard]] Tear tear(QPointF c, double u, double p, double r);
// The trail's width in face units.
inline constexpr double tearTrailWidth = 0.055;

// The lightning bolt: how far it has grown along its spine, its flicker, and its level
// (fade times flicker) that lights all three passes.
struct Bolt {
    double grow = 0.0;
    double flicker = 0.0;
    double level = 0.0;
};
[[nodiscard]] Bolt bolt(double p);
inline constexpr int spinePointCount = 6;
[[nodiscard]] std::array<QPointF, spinePointCount> boltSpine(QPointF c, double u, double r);
// A branch leaves spine point 2, 3 or 4 and has three points, the last branch two.
struct Branch {
    std::array<QPointF, 3> points {};
    int count = 0;
    [[nodiscard]] std::span<const QPointF> span() const { return { points.data(), static_cast<std::size_t>(count) }; }
};
inline constexpr int branchCount = 3;
[[nodiscard]] Branch boltBranch(const std::array<QPointF, spinePointCount>& spine, int j, double u);
// Whether branch j shows once the bolt has grown to `grow`.
[[nodiscard]] bool branchShows(int j, double grow);
// How many leading points of a polyline of `count` a bolt grown to `grow` keeps: the first
// always, then every point whose share of the line is at most `grow`.
[[nodiscard]] int keptPoints(int count, double grow);
// A ribbon along the kept points of `points` that narrows from `width` at the start by the
// share `taper` toward the end; empty with fewer than two kept points.
void taperedRibbonInto(QPainterPath& out, std::span<const QPointF> points, double grow, double width, double taper);

inline constexpr int spiralPointCount = 47;

// The question mark's and exclamation mark's pop (overshooting, then 1) and their centre.
[[nodiscard]] double markPop(double p);
[[nodiscard]] QPointF markCentre(QPointF c, double u, double r);
[[nodiscard]] double markTurn(double p, double r);

inline constexpr int confettiCount = 14;
// Size is the piece's width (its height is 0.55 of it); alpha 0 means the piece is skipped.
[[nodiscard]] Mark confetti(int i, QPointF c, double u, double p);

}
