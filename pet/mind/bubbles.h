#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/mind/dreams.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The thought cloud over a dreaming pet and the snot bubble at its nose: their
// timing, the cloud's geometry and how the pet wakes when the user pops one.
namespace pemmo {

// The thought cloud showing a dream as two or three emoji.
struct DreamBubble {
    // Seconds the cloud takes to fade in.
    static constexpr double fadeInS = 0.7;

    DreamKind kind = DreamKind::happy;
    std::vector<std::string> glyphs;
    double appearAt = 0; // seconds of age before it fades in
    double bobPeriod = 3; // seconds
    double phase = 0; // 0..1
    double sway = 0; // -1..1
    double age = 0; // seconds
    std::optional<double> endedAt;
    std::optional<double> poppedAt;

    bool operator==(const DreamBubble&) const = default;

    // Five draws: the line, the delay, the bob's period and phase, the sway.
    static DreamBubble roll(DreamKind kind, const std::function<double()>& next);

    double step(double dt);
    // Both happen once; later calls return the first time.
    double end();
    double pop();

    double alpha() const;
    // 0 until ended, then rising to 1 as the cloud drifts up and fades.
    double rise() const;
    double popAmount() const;
    bool tappable() const;
    // -1..1
    double bob() const;
};

// The bubble that swells and wobbles at a sleeping pet's nose until it bursts.
struct SnotBubble {
    double growFor = 5; // seconds to full size
    double peak = 0.5; // size when full, 0..1
    double period = 4; // seconds of one wobble
    double wobble = 0.1; // relative amplitude
    double phase = 0; // 0..1
    double burstAt = 10; // age at which it bursts by itself
    double age = 0;
    std::optional<double> poppedAt;

    bool operator==(const SnotBubble&) const = default;

    // Seven draws.
    static SnotBubble roll(const std::function<double()>& next);

    double step(double dt);
    double pop();

    // 0..1; 0 once popped.
    double size() const;
    double popAmount() const;
    bool due() const;
};

struct CloudCircle {
    QPointF centre;
    double radius = 0;

    bool operator==(const CloudCircle&) const = default;
};

// The geometry of one thought cloud, in the painter's points (y down).
struct DreamCloud {
    QRectF core; // the inner ellipse's rectangle
    double unit = 16;
    double spacing = 0; // glyph pitch
    double bodyHeight = 0;
    QPointF centre; // where the glyphs sit
    QRectF body; // bounds, and the area the user can tap
    std::vector<CloudCircle> puffs;
    std::array<CloudCircle, 2> tail;
    bool above = true;
};

// Where the pet is and how the cloud moves, for its geometry.
struct CloudPlacement {
    int glyphs = 2;
    double feet = 0; // the bottom of the pet
    double bob = 0;
    double unit = 16; // bubbles::cloudUnit of the pet's size
    double sway = 0;
    double rise = 0;
    double width = 0; // of the painted area
    double headTop = 0;
    double headX = 0;
    double size = 0; // of the pet
};

namespace bubbles {

// x clamped to 0..1, then x^2 (3 - 2x).
double ease(double x);
// The cloud's scale for a pet of this size.
double cloudUnit(double petSize);
// The glyphs of a dream's cloud: its line without the thought glyph, or a lone "💤".
std::vector<std::string> content(DreamKind kind, double r);
// Fills the cloud in place, reusing its puff list.
void dreamCloud(const CloudPlacement& placement, DreamCloud& cloud);
DreamCloud dreamCloud(const CloudPlacement& placement);

// How the pet wakes when the user pops its snot bubble or its thought cloud.
EyeGesture snotReaction(double bond, double r);
EyeGesture dreamPopReaction(DreamKind kind, double bond, double r);

}

}
