#pragma once

#include <QPointF>

#include <array>
#include <optional>
#include <utility>

namespace pemmo {

class EyeLife;

// Where the two eyes sit this frame, in pixels of the face box.
struct EyeGeometry {
    QPointF left;
    QPointF right;
    double radius = 0;

    bool operator==(const EyeGeometry&) const = default;
};

// What the eyes follow in one frame.
struct GazeAim {
    // The mood's reach of the eyes and pace of their motions.
    double reach = 1;
    double speed = 1;
    // Resting eyes sink with gravity by this gain; 0 when tilting is off.
    double gravityGain = 0;
    // The finger on the face in the box's pixels, none when not followed, and how
    // strongly the eyes follow it, 0..1.
    std::optional<QPointF> touch;
    double touchFollow = 0;
};

// How a point draws the eyes: a direction (each axis -1..1, y down) and a weight 0..1.
struct GazePull {
    QPointF direction;
    double weight = 0;

    bool operator==(const GazePull&) const = default;
};

// Where the eyes look: each eye's smoothed gaze and its pupil, the gaze plus the eye
// life's offset, in eye radii. The eyes follow quickly for a moment after the pull on
// them jumps.
class Gaze {
public:
    // The direction in which resting eyes sink.
    static constexpr QPointF gravity { 0, 0.4 };
    // Beyond this many points from the centre a cursor no longer draws the eyes, and a
    // sample older than `cursorLifeS` seconds is forgotten.
    static constexpr double cursorReach = 420;
    static constexpr double cursorLifeS = 4;

    // How the cursor, sampled `ageS` seconds ago, draws the eyes of a pet centred at
    // `centre` (desk points): none without a cursor, while the pet sleeps or is held, once
    // the sample is too old, on the centre itself, or at about 415 points and beyond.
    [[nodiscard]] static std::optional<GazePull> at(std::optional<QPointF> cursor, bool asleep, bool held,
        QPointF centre, double ageS);

    // Counts down the quick following, restarting it when gravity moved.
    void stepFollowClock(double dt);
    // Moves both eyes toward their aims, then sets the pupils with the eye life's offsets.
    void step(const EyeGeometry& eyes, const GazeAim& aim, const EyeLife& life, double dt);

    [[nodiscard]] QPointF left() const { return m_left; }
    [[nodiscard]] QPointF right() const { return m_right; }
    [[nodiscard]] QPointF pupilLeft() const { return m_pupilLeft; }
    [[nodiscard]] QPointF pupilRight() const { return m_pupilRight; }
    // How far the eye life's offsets move the pupils, a share.
    [[nodiscard]] double lifeGain() const { return m_lifeGain; }
    // The pupils `laterS` seconds on, the eyes following their aims of the last step at its
    // pace, with the eye life's offsets `life` then (left x, left y, right x, right y).
    [[nodiscard]] std::pair<QPointF, QPointF> pupilsAhead(double laterS, const std::array<double, 4>& life) const;

private:
    // Where an eye at `centre` is drawn to.
    [[nodiscard]] static QPointF eyeAim(QPointF centre, double radius, const GazeAim& aim);

    QPointF m_left;
    QPointF m_right;
    QPointF m_pupilLeft;
    QPointF m_pupilRight;
    // The last step's aims, how fast the eyes followed them, and how far the eye life's
    // offsets moved the pupils.
    QPointF m_aimLeft;
    QPointF m_aimRight;
    double m_rate = 0;
    double m_lifeGain = 0;
    double m_fastFollowS = 0;
    QPointF m_lastGravity;
};

}
