/*
 * Moves each eye's gaze part of the way to its aim, then adds the eye life's offset to get the
 * pupil. stepFollowClock must run before step for a restart to speed up that same frame. step
 * stores its aims, rate and gain, from which pupilsAhead predicts without changing any state.
 */
#include "pet/face/gaze.h"

#include "pet/face/eye_life.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// Gravity moving this far restarts the quick following.
constexpr double gravityJump = 0.035;
constexpr double fastFollowS = 0.065;
constexpr double fastRate = 42;
constexpr double restRate = 6.5;

double length(QPointF p)
{
    return std::hypot(p.x(), p.y());
}

// Toward `aim` by the share of the way a rate covers in dt.
QPointF followed(QPointF from, QPointF aim, double rate, double dt)
{
    // The exponential keeps the pace independent of frame length: at rate 42 a 1/60 s step covers
    // about 50% of the way, at 6.5 about 10%.
    return from + (aim - from) * (1 - std::exp(-dt * rate));
}

}

void Gaze::stepFollowClock(double dt)
{
    // m_lastGravity starts at zero, so the first call already counts as a jump.
    if (length(gravity - m_lastGravity) > gravityJump)
        m_fastFollowS = fastFollowS;
    m_lastGravity = gravity;
    if (m_fastFollowS > 0)
        m_fastFollowS = std::max(0.0, m_fastFollowS - dt);
}

void Gaze::step(const EyeGeometry& eyes, const GazeAim& aim, const EyeLife& life, double dt)
{
    m_rate = (m_fastFollowS > 0 ? fastRate : restRate) * aim.speed;
    m_aimLeft = eyeAim(eyes.left, eyes.radius, aim);
    m_aimRight = eyeAim(eyes.right, eyes.radius, aim);
    m_left = followed(m_left, m_aimLeft, m_rate, dt);
    m_right = followed(m_right, m_aimRight, m_rate, dt);
    // At full touchFollow the gain is 0, so the offsets can't pull the pupils off the finger.
    m_lifeGain = aim.reach * (1 - aim.touchFollow);
    m_pupilLeft = m_left + QPointF(life.leftX(), life.leftY()) * m_lifeGain;
    m_pupilRight = m_right + QPointF(life.rightX(), life.rightY()) * m_lifeGain;
}

std::pair<QPointF, QPointF> Gaze::pupilsAhead(double laterS, const std::array<double, 4>& life) const
{
    const double later = std::isfinite(laterS) && laterS > 0 ? laterS : 0.0;
    return { followed(m_left, m_aimLeft, m_rate, later) + QPointF(life[0], life[1]) * m_lifeGain,
        followed(m_right, m_aimRight, m_rate, later) + QPointF(life[2], life[3]) * m_lifeGain };
}

QPointF Gaze::eyeAim(QPointF centre, double radius, const GazeAim& aim)
{
    const double d = aim.gravityGain * aim.reach;
    QPointF restAim = gravity * d;
    const double restLength = length(restAim);
    if (restLength > d && restLength > 0)
        restAim *= d / restLength;
    QPointF touchAim = restAim;
    if (aim.touch) {
        const QPointF v = *aim.touch - centre;
        const double n = length(v);
        // With radius 10, a finger 11 px away gives half reach, 22 px or more the full 1; one on
        // the centre gives zero, avoiding a division by zero.
        touchAim = n > 0 && radius > 0 ? v / n * std::min(1.0, n / (2.2 * radius)) : QPointF();
    }
    return restAim + (touchAim - restAim) * aim.touchFollow;
}

std::optional<GazePull> Gaze::at(std::optional<QPointF> cursor, bool asleep, bool held, QPointF centre, double ageS)
{
    // The negated comparison also rejects a NaN age.
    if (!cursor || asleep || held || !(ageS <= cursorLifeS))
        return std::nullopt;
    const QPointF d = *cursor - centre;
    const double distance = length(d);
    if (!(distance >= 1))
        return std::nullopt;
    // A cursor 210 points away weighs 0.5 * 0.9 = 0.45.
    const double weight = std::clamp(1 - distance / cursorReach, 0.0, 1.0) * 0.9;
    if (weight <= 0.01)
        return std::nullopt;
    return GazePull { .direction = QPointF(std::clamp(d.x() / cursorReach, -1.0, 1.0), std::clamp(d.y() / cursorReach, -1.0, 1.0)),
        .weight = weight };
}

}
