#pragma once

#include "pet/rig/part.h"

#include <QPainterPath>

#include <vector>

namespace pemmo {

struct HandSpec;

// Which of a style's vector limbs a hands part draws, and so which channels move them.
enum class LimbEnd : std::uint8_t { hands, feet };

// Vector hands or feet growing out of the outline of a painted body: a mitten laid out
// in a small design box at a root on the body's edge, turned, curled, grown and turned
// over as its arm (or leg) channel rises, and clipped so it seems to come out of the body.
class HandsPart final : public PartRenderer {
public:
    explicit HandsPart(LimbEnd end)
        : m_end(end)
    {
    }

    [[nodiscard]] LimbEnd end() const { return m_end; }

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;

private:
    [[nodiscard]] const HandSpec* specOf(const PartContext& context) const;

    LimbEnd m_end;
    // Scratch only, refilled for each hand: painting is on the UI thread.
    mutable std::vector<QPointF> m_points;
    mutable std::vector<QPointF> m_source;
    mutable std::vector<QPointF> m_edge;
    mutable std::vector<QPointF> m_stroke;
    mutable std::vector<QPointF> m_polygon;
    mutable QPainterPath m_fill;
    mutable QPainterPath m_line;
    mutable QPainterPath m_band;
    mutable QPainterPath m_mark;
    mutable QPainterPath m_clip;
};

}
