#include "pet/rig/procedural/flash_part.h"

#include "pet/core/pose.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <array>

namespace pemmo {
namespace {

// White, strongest in the middle and gone at the rim; the paint's alpha scales it by the
// flash.
constexpr std::array<GradientStop, 3> glowStops { {
    { 0.0, withOpacity(0xFFFFFFFF, 0.48) },
    { 0.45, withOpacity(0xFFFFFFFF, 0.264) },
    { 1.0, 0x00FFFFFF },
} };

// A flash this faint is not drawn.
constexpr double flashShows = 0.001;

}

FlashPart::FlashPart()
    : m_glow(Gradient::radial(QPointF(0, 0), 1.0, glowStops))
{
}

ChannelSet FlashPart::channels() const
{
    ChannelSet set;
    set.set(indexOf(Channel::flash));
    return set;
}

bool FlashPart::shows(const PartContext& context) const
{
    return finiteOr(context.pose[Channel::flash], 0.0) > flashShows && context.frame.bodyRadius > 0;
}

void FlashPart::paint(const PartContext& context) const
{
    if (!shows(context))
        return;
    const double f = clampTo(context.pose[Channel::flash], 0.0, 1.0);
    const FaceFrame& frame = context.frame;
    // 1.9 times the body circle, about its centre.
    const QPointF centre = frame.headCentre() + QPointF(0, 0.62 * frame.unit);
    const double radius = 1.9 * frame.bodyRadius;
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    canvas.translate(centre);
    canvas.scale(radius);
    canvas.drawCircle(QPointF(0, 0), 1.0, Paint { .color = withOpacity(0xFFFFFFFF, f), .shader = &m_glow });
}

}
