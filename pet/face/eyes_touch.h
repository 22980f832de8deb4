#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/temperament.h"
#include "pet/mind/chatter.h"
#include "pet/mind/tap_streak.h"
#include "pet/core/channel.h"

#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The pieces of the face's touch handling that need no face: which face a stroke
// brings, which gestures a tap may bring, how a moving finger becomes a stroke, and
// which limbs a style can show for the lines the pet says.
namespace pemmo {

// The face a stroke brings, by how far the cuddle has got and how the pet is.
struct StrokeFaces {
    // n: strokes already in this cuddle; excluded: the face of the last stroke, left
    // out; r in 0..1.
    static EyeGesture pick(bool asleep, int n, Temperament temperament, bool cross,
        std::optional<EyeGesture> excluded, bool tired, double r);
};

// A finger rubbing back and forth across the face. Points are in the face box's pixels,
// times on the wall clock.
struct StrokeTracker {
    // A stroke that takes this long from its first point starts again.
    static constexpr std::int64_t restartAfterMs = 2601;
    // Moves shorter than this count nothing.
    static constexpr double minMove = 0.5;
    static constexpr int reversalsNeeded = 2;

    std::optional<QPointF> last;
    double length = 0;
    int reversals = 0;
    int direction = 0; // +1/-1 right/left, +2/-2 down/up, 0 none
    std::int64_t atMs = 0; // the stroke's first point

    bool operator==(const StrokeTracker&) const = default;

    // Takes a point of the moving finger; true when it completes a stroke, which also
    // resets the tracker.
    bool moved(QPointF point, std::int64_t wallMs, QSizeF box);
    void reset();
    // The path a stroke must cover: a little under half the shorter side of the box.
    [[nodiscard]] static double lengthNeeded(QSizeF box);
};

namespace touch {

// The gestures a tap may bring at a stage of the streak; the ending matters only once
// the streak is done.
std::span<const EyeGesture> tapCandidates(TapStage stage, std::optional<TapEnding> ending);
// The candidates the style can show (all of them without a channel set), into `out`.
void playable(std::span<const EyeGesture> candidates, const std::optional<ChannelSet>& channels,
    std::vector<EyeGesture>& out);
// Which limbs the style draws, for the pet's lines about bumps and landings.
BodyParts bodyPartsOf(const std::optional<ChannelSet>& channels);

}

}
