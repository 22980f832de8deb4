#pragma once

#include "pet/mind/bubbles.h"
#include "toolkit/gradient.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace pemmo {

class Canvas;
class TextImages;
struct Saying;

// Where the pet stands in window coordinates, for what is drawn around it.
struct BubbleAnchor {
    double headX = 0; // the pet centre's x
    double headTop = 0; // the top of its drawing
    double feet = 0; // the bottom of its drawing
    double size = 0; // the pet square's side
    double viewWidth = 0;
};

// Where a speech bubble goes: its box, above the head or below the feet.
struct SayingPlace {
    QRectF box;
    bool above = true;

    bool operator==(const SayingPlace&) const = default;
};

// What a speech bubble looks like apart from where it stands: a key of its drawing, the
// same wherever it is moved to, and where its box's top-left lies.
struct SayingLook {
    std::uint64_t key = 0;
    QPointF at;
};

// The speech bubble over the pet: a rounded box with a tail toward the head, its emoji
// popping in one after another.
class SayingPainter {
public:
    // Glyph size for a pet: a fifth of the pet, at least 16 points.
    [[nodiscard]] static double glyphSize(double petSize);
    // The head's top a bubble is placed from while the pet wears something on its head that
    // reaches up to `wornTop`: the tail, which reaches a little way into a bare head, stops
    // short of what is worn.
    [[nodiscard]] static double headTopWearing(double headTop, double wornTop, double petSize);
    // None without a line or while it is (nearly) invisible.
    [[nodiscard]] static std::optional<SayingPlace> place(const Saying* saying, const BubbleAnchor& anchor);
    // The area the bubble may draw on, tail and stroke included; empty when nothing shows.
    [[nodiscard]] static QRectF bounds(const Saying* saying, const BubbleAnchor& anchor);
    // A glyph's scale `age` seconds into the line: 0 before it starts popping, then an ease
    // out with overshoot to 1.
    [[nodiscard]] static double glyphScale(int index, double age);
    // Whether the bubble shows as it will until it fades: wholly opaque, every glyph popped.
    [[nodiscard]] static bool settled(const Saying& saying);
    // None while nothing shows.
    [[nodiscard]] static std::optional<SayingLook> look(const Saying* saying, const BubbleAnchor& anchor);

    void paint(Canvas& canvas, TextImages& glyphs, const Saying* saying, const BubbleAnchor& anchor);

private:
    // Where the tail meets the box (its middle, x) and where its tip lies, x.
    struct Tail {
        double baseX = 0;
        double tipX = 0;
    };
    [[nodiscard]] static Tail tailOf(const SayingPlace& placed, const BubbleAnchor& anchor);

    QPainterPath m_tail;
};

// The thought cloud over a sleeping pet with its dream glyphs and twinkles; when popped,
// its puffs burst outward.
class DreamBubblePainter {
public:
    // None without a bubble or while it shows neither fading cloud nor pop.
    [[nodiscard]] static std::optional<DreamCloud> cloudFor(const DreamBubble* bubble, const BubbleAnchor& anchor);
    // The area the cloud may draw on; empty when nothing shows.
    [[nodiscard]] static QRectF bounds(const DreamBubble* bubble, const BubbleAnchor& anchor);
    // Three twinkles beside the cloud: where and how strong (0..1).
    [[nodiscard]] static std::array<std::pair<QPointF, double>, 3> twinkles(const DreamCloud& cloud, double bob);
    // A four-pointed star of half-size `size` at `p`; nothing at 0.3 or below.
    static void twinkle(Canvas& canvas, QPainterPath& scratch, QPointF p, Argb colour, double size);

    void paint(Canvas& canvas, TextImages& glyphs, const DreamBubble* bubble, const BubbleAnchor& anchor);

private:
    void paintCloud(Canvas& canvas, TextImages& glyphs, const DreamBubble& bubble, const DreamCloud& cloud);
    void paintPop(Canvas& canvas, const DreamBubble& bubble, const DreamCloud& cloud);
    // The glow and fill gradients, made in the body's own frame, so a bobbing cloud keeps them.
    void fitGradients(QSizeF body);

    DreamCloud m_cloud;
    QPainterPath m_star;
    QSizeF m_gradientBody;
    std::optional<Gradient> m_glow;
    std::optional<Gradient> m_fill;
};

}
