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

// A finger on the face: where it is, whether it was lifted, how strongly the eyes follow
// it, and the stroke it may be drawing. Points are in the face box's pixels.
class FingerTouch {
public:
    // The finger lands or moves; true when the move completes a stroke.
    bool press(QPointF point, std::int64_t wallMs, QSizeF box);
    // The finger is lifted: the eyes let go of its point, and a stroke starts over.
    void release();
    // Forgets the finger at once, as a new pet does.
    void drop();
    // Eases the following in or out; a let-go point is forgotten once the eyes are free.
    void step(bool enabled, double dt);

    // A finger that lands now is a new touch, not a move.
    [[nodiscard]] bool isNew() const { return !m_point || m_released; }
    [[nodiscard]] const std::optional<QPointF>& point() const { return m_point; }
    [[nodiscard]] bool isReleased() const { return m_released; }
    // 0..1
    [[nodiscard]] double follow() const { return m_follow; }
    [[nodiscard]] const StrokeTracker& stroke() const { return m_stroke; }

private:
    std::optional<QPointF> m_point;
    bool m_released = false;
    double m_follow = 0;
    StrokeTracker m_stroke;
};

// The strokes of one cuddle and the face the last one brought.
class CuddleCount {
public:
    // A new cuddle starts this long after the last stroke reaction.
    static constexpr std::int64_t freshAfterMs = 3501;
    // A stroke within this long of the last is let be.
    static constexpr std::int64_t soonestMs = 1800;

    enum class Start : std::uint8_t { refused, fresh, continued };

    // Whether a stroke at nowMs brings a face; a fresh cuddle counts from 0. A stroke
    // that is not refused is noted at nowMs.
    Start begin(std::int64_t nowMs, bool idle);
    // The stroke brought this face.
    void shown(EyeGesture face);

    [[nodiscard]] int strokes() const { return m_strokes; }
    [[nodiscard]] std::int64_t lastMs() const { return m_lastMs; }
    [[nodiscard]] std::optional<EyeGesture> lastFace() const { return m_lastFace; }

private:
    int m_strokes = 0;
    std::int64_t m_lastMs = 0;
    std::optional<EyeGesture> m_lastFace;
};

// A double tap waits a moment for a third tap before it starts a game.
class DoubleTap {
public:
    static constexpr std::int64_t delayMs = 350;

    void arm(std::int64_t nowMs) { m_atMs = nowMs + delayMs; }
    void cancel() { m_atMs = 0; }
    // True once, when the wait is over.
    bool due(std::int64_t nowMs);
    // When the game starts, 0 when no double tap waits.
    [[nodiscard]] std::int64_t atMs() const { return m_atMs; }

private:
    std::int64_t m_atMs = 0;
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
