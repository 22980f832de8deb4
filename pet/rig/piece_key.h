#pragma once

#include "pet/core/channel.h"
#include "pet/rig/part.h"

#include <QPointF>
#include <QTransform>

#include <array>
#include <bitset>
#include <cstdint>

namespace pemmo {

struct FaceFrame;

// The changes below which a piece of a pet's drawing counts as unchanged: each moves the
// drawing by about `pixel` device pixels. A piece's picture drawn once then stands for
// every frame whose values fall in the same steps.
struct PieceSteps {
    // The most rig parts a drawing has.
    static constexpr std::size_t maxParts = 64;

    // Of each channel's value, and of the pupils and the scene's offset (eye units). None
    // (zero) keys a value exactly.
    std::array<double, channelCount> channels {};
    double pupil = 0;
    // Device pixels: places and offsets move by at most this within a step.
    double pixel = 0.25;
    // The farthest a piece reaches from its place's origin, device pixels: a turn or a
    // stretch within a step moves no point further than `pixel` within it.
    double reachPx = 100;
    // The parts (by index) whose drawing changes with the scene's clock by itself: their
    // pieces are keyed by the moment, and so drawn anew at every one.
    std::bitset<maxParts> timed;
    // The parts (by index) whose drawing moves as a whole with the body's offset: their
    // pieces are keyed by where they lie within a device pixel, not by the offset.
    std::bitset<maxParts> shifted;

    bool operator==(const PieceSteps&) const = default;
};

// Folds the values a piece's picture depends on into its key, each in its step.
class PieceKey {
public:
    explicit PieceKey(const PieceSteps& steps)
        : m_steps(steps)
    {
    }

    PieceKey& add(std::uint64_t value)
    {
        m_key.add(value);
        return *this;
    }
    // A value in steps of `step`; exactly where the step is zero or the value not finite.
    PieceKey& add(double value, double step);
    PieceKey& add(QPointF value, double step) { return add(value.x(), step).add(value.y(), step); }
    // A device transform: its linear part in steps that move the piece's far end by a step
    // of `pixel`, its translation in steps of `pixel`.
    PieceKey& add(const QTransform& toDevice) { return addLinear(toDevice).add(QPointF(toDevice.dx(), toDevice.dy()), m_steps.pixel); }
    // Only the linear part of a device transform, in those steps.
    PieceKey& addLinear(const QTransform& toDevice);
    // Where a device point lies within its pixel, in steps of `pixel`: a drawing moved by
    // whole pixels is the same drawing.
    PieceKey& addPhase(QPointF device);
    // The face's layout: its centre and offsets, device pixels at `pixelsPerUnit`.
    PieceKey& add(const FaceFrame& frame, double pixelsPerUnit);
    // The values of `channels` in their steps, their motifs, and the props worn when the
    // props are among them.
    PieceKey& add(const Pose& pose, const ChannelSet& channels);

    [[nodiscard]] std::uint64_t value() const { return m_key.value(); }

private:
    const PieceSteps& m_steps;
    SpriteKey m_key;
};

}
