#pragma once

#include "pet/rig/part.h"
#include "pet/style/eye_style_specs.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <optional>

namespace pemmo {

class Canvas;
class Pose;
struct EyeConfig;
struct EyeStyleSpec;

// Straight strokes over both eyes for styles that draw no brows with their eyes.
class BrowsPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    [[nodiscard]] std::optional<QRectF> reach(const PartContext& context) const override;
};

// Two soft pink ovals on the cheeks, or at a body picture's cheek anchors.
class BlushPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    [[nodiscard]] bool shows(const PartContext& context) const override;
    [[nodiscard]] std::optional<QRectF> reach(const PartContext& context) const override;

private:
    [[nodiscard]] static std::array<QRectF, 2> cheeks(const FaceFrame& frame, const EyeStyleSpec& spec);
};

// A body picture's whisker strokes, their tips lifted together.
class WhiskersPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    [[nodiscard]] std::optional<QRectF> reach(const PartContext& context) const override;
};

// The fixed cheek colour.
inline constexpr Argb blushColour = 0xFFFF9DB0;

// A tapered arched brow over one eye of half-width a and half-height b centred at
// `centre`, for styles with a brow style; nothing for the others. The eye renderers
// call it in their own layer.
void drawStyledBrow(Canvas& canvas, QPointF centre, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose, bool left, double a, double b);

// The outline of a brow along the quadratic curve from `start` through `control` to
// `end`, `thickness` wide where full: rounded at the start, tapering to a fifth at the
// end. Written into `out` (cleared first).
// Where a styled brow reaches over its eye at rest, in the eye's half-width (along) and
// half-height (up): its half-length, its lift above the eye's centre and the arch above
// that. None for `BrowStyle::none`.
struct BrowReach {
    double halfLength = 0.0;
    double lift = 0.0;
    double arch = 0.0;
};
[[nodiscard]] std::optional<BrowReach> browReach(BrowStyle style);

void browPathInto(QPainterPath& out, QPointF start, QPointF control, QPointF end, double thickness);

}
