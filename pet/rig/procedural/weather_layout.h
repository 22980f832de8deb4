#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QRectF>
#include <QPointF>
#include <QSizeF>

// Where the ambient effects put their marks at a moment: pure functions of the time, the
// strength and the canvas, with every mark placed by unitHash of fixed indexes, so the same
// moment always gives the same picture. The painters draw what these return.
namespace pemmo::weather {

// The rectangle three times the canvas each way, centred on it: washes fill it so that
// nothing of a transformed canvas stays bare.
[[nodiscard]] QRectF washRect(QSizeF size);

// A soft fog bank: a glow over an oval, brightest in its middle at `alpha`.
struct FogBank {
    QPointF oval;
    double width = 0.0;
    double height = 0.0;
    double alpha = 0.0;
};
inline constexpr int fogBankCount = 9;
[[nodiscard]] FogBank fogBank(int i, double t, double k, QSizeF size);
// Top and bottom alphas of the fog's white wash.
[[nodiscard]] double fogWashTop(double k);
[[nodiscard]] double fogWashBottom(double k);

inline constexpr int starCount = 26;
// Stars keep this radius whatever the face size.
inline constexpr double starRadius = 1.6;
struct Dot {
    QPointF centre;
    double radius = 0.0;
    double alpha = 0.0;
};
[[nodiscard]] Dot star(int i, double t, QSizeF size);

// One of the two layers of rain, back (farther, thinner) or front.
struct RainLayer {
    int count = 0;
    double width = 0.0;
    double alpha = 0.0;
    double wind = 0.0;
    double length = 0.0;
    double speed = 0.0;
    int salt = 0;
};
// Rain strength: a storm always pours at full strength.
[[nodiscard]] double rainStrength(bool storm, double k);
[[nodiscard]] RainLayer rainLayer(bool front, double t, double strength);
[[nodiscard]] QLineF rainDrop(const RainLayer& layer, int j, double t, double strength, QSizeF size);
// The alpha of a storm's white flash at `t`: 0.3 fading to 0 over the first 0.18 s of every 7 s.
[[nodiscard]] double stormFlash(double t);

[[nodiscard]] int snowFlakeCount(double k);
[[nodiscard]] Dot snowFlake(int i, double t, double k, QSizeF size);

// A drifting cloud: its middle, flat base line, alpha, width and puff scale.
struct Cloud {
    double x = 0.0;
    double base = 0.0;
    double alpha = 0.0;
    double width = 0.0;
    double puff = 0.0;
};
inline constexpr int cloudCount = 4;
inline constexpr int cloudPuffCount = 28;
[[nodiscard]] Cloud cloud(int h, double t, double k, QSizeF size);
// Puff j of cloud h: its centre and radius.
struct Puff {
    QPointF centre;
    double radius = 0.0;
};
[[nodiscard]] Puff cloudPuff(const Cloud& cloud, int h, int j, double t);
// The outline of the cloud's puffs and flat base together, every shape grown by `grow`,
// traced as one simple outline: its top edge from left to right, its bottom edge back,
// sampled `step` canvas units apart (between 16 and 240 samples). One plain outline fills
// many times faster than the 29 overlapping shapes it covers. Added to `out` as a new
// closed subpath.
void addCloudOutline(QPainterPath& out, const Cloud& cloud, int h, double t, double step, double grow = 0.0);

// A floating symbol: where it is, how it is turned (radians), its size and alpha.
struct Glyph {
    QPointF at;
    double turn = 0.0;
    double size = 0.0;
    double alpha = 0.0;
};
// Energies at or below this hide the Z's, notes and speech bubbles.
inline constexpr double energyFloor = 0.01;
inline constexpr int zCount = 3;
// Z number i beside a sleeping face at `centre`, rising toward the wider side of a canvas
// `width` across.
[[nodiscard]] Glyph sleepZ(int i, double t, double e, QPointF centre, double unit, double width);
inline constexpr int soundGlyphCount = 5;
[[nodiscard]] Glyph soundGlyph(int i, double t, double e, QPointF centre, double unit);

}
