#pragma once

#include "pet/core/emote.h"
#include "pet/core/eye_swap.h"
#include "pet/core/mouth_shape.h"
#include "pet/core/pose.h"
#include "pet/core/want.h"
#include "pet/style/iris_outline.h"

#include <optional>

namespace pemmo {

// What renderers read of a pose, by name: each side's eye values, and the motif channels'
// ids as the values they name. An id outside its list reads like no motif.
class PoseFigures {
public:
    explicit PoseFigures(const Pose& pose)
        : m_pose(pose)
    {
    }

    [[nodiscard]] double eyeClose(Side side) const { return sided(side, Channel::eyeCloseLeft, Channel::eyeCloseRight); }
    [[nodiscard]] double eyeWidth(Side side) const { return sided(side, Channel::eyeWidthLeft, Channel::eyeWidthRight); }
    [[nodiscard]] double eyeHeight(Side side) const
    {
        return sided(side, Channel::eyeHeightLeft, Channel::eyeHeightRight);
    }
    [[nodiscard]] double eyeCaret(Side side) const { return sided(side, Channel::eyeCaretLeft, Channel::eyeCaretRight); }

    [[nodiscard]] EyeSwap eyeFigure() const
    {
        return figure<EyeSwap>(Channel::eyeMotif, eyeSwapCount).value_or(EyeSwap::none);
    }
    [[nodiscard]] IrisShape irisFigure() const
    {
        return figure<IrisShape>(Channel::irisMotif, irisShapeCount).value_or(IrisShape::circle);
    }
    // None when no mouth motif shows: the style's own mouth is drawn.
    [[nodiscard]] std::optional<MouthShape> mouthFigure() const
    {
        return figure<MouthShape>(Channel::mouthShape, mouthShapeCount);
    }
    [[nodiscard]] Emote emoteFigure() const { return figure<Emote>(Channel::emote, emoteCount).value_or(Emote::none); }
    [[nodiscard]] std::optional<Want> wishFigure() const { return figure<Want>(Channel::wish, wantCount); }

private:
    double sided(Side side, Channel left, Channel right) const
    {
        switch (side) {
        case Side::left:
            return m_pose[left];
        case Side::right:
            return m_pose[right];
        }
        return m_pose[left];
    }

    template<typename E>
    std::optional<E> figure(Channel channel, int count) const
    {
        const std::int32_t id = m_pose.motif(channel);
        if (id < 0 || id >= count)
            return std::nullopt;
        return static_cast<E>(id);
    }

    const Pose& m_pose;
};

}
