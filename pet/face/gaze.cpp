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
    return from + (aim - from) * (1 - std::exp(-dt * rate));
}

}

void Gaze::stepFollowClock(double dt)
{
    if (length(gravity - m_lastGravity) > gravityJump)
        m_fastFollowS = fastFollowS;
    m_lastGravity = gravity;
    if (m_fastFollowS > 0)
        m_fastFollowS = std::max(0.0, m_fastFollowS - dt);
}

void Gaze::step(const EyeGeometry& eyes, const GazeAim& aim, const EyeLife& life, double dt)
{
    m_left = eyeStep(m_left, eyes.left, eyes.radius, aim, dt);
    m_right = eyeStep(m_right, eyes.right, eyes.radius, aim, dt);
    const double k = aim.reach * (1 - aim.touchFollow);
    m_pupilLeft = m_left + QPointF(life.leftX(), life.leftY()) * k;
    m_pupilRight = m_right + QPointF(life.rightX(), life.rightY()) * k;
}

QPointF Gaze::eyeStep(QPointF gaze, QPointF centre, double radius, const GazeAim& aim, double dt) const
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
        touchAim = n > 0 && radius > 0 ? v / n * std::min(1.0, n / (2.2 * radius)) : QPointF();
    }
    const QPointF target = restAim + (touchAim - restAim) * aim.touchFollow;
    const double rate = (m_fastFollowS > 0 ? fastRate : restRate) * aim.speed;
    return followed(gaze, target, rate, dt);
}

std::optional<GazePull> Gaze::at(std::optional<QPointF> cursor, bool asleep, bool held, QPointF centre, double ageS)
{
    if (!cursor || asleep || held || !(ageS <= cursorLifeS))
        return std::nullopt;
    const QPointF d = *cursor - centre;
    const double distance = length(d);
    if (!(distance >= 1))
        return std::nullopt;
    const double weight = std::clamp(1 - distance / cursorReach, 0.0, 1.0) * 0.9;
    if (weight <= 0.01)
        return std::nullopt;
    return GazePull { .direction = QPointF(std::clamp(d.x() / cursorReach, -1.0, 1.0), std::clamp(d.y() / cursorReach, -1.0, 1.0)),
        .weight = weight };
}

}
