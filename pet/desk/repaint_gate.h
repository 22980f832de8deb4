#pragma once

#include "pet/core/channel.h"
#include "pet/desk/still.h"
#include "pet/rig/rig.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <cstdint>

namespace pemmo {

class Pose;

// Decides after each step of the desk pet what must be painted again, and tells when its
// next visible change is due. The pose's channels that parts drawn directly read and the
// pupils are weighed against thresholds of about a point: one that moved further, a new
// motif, a pet moved or turned by a device pixel repaints the whole pet. Each sprite of
// the drawing is weighed by where its corners land and what it shows: one that moved a
// point or changed repaints its own area, with those of sprites halfway there. Nothing
// else repaints. The due time comes from how fast each of these moves, the pet's place and
// turn included, so a walking pet is stepped when it reaches its next pixel rather than at
// the display's rate.
class RepaintGate {
public:
    // A channel counts as moved once it moves the drawing by about this many points.
    static constexpr double channelPoints = 1.0;
    // A sprite counts as moved once a corner moved this many points.
    static constexpr double spritePoints = 1.0;
    // Thresholds are this much coarser while the pet sleeps.
    static constexpr double asleepScale = 1.5;
    // A sprite this share of the way to its threshold is painted along with one beyond it.
    static constexpr double companionShare = 0.5;

    // What to paint again.
    struct Decision {
        bool whole = false;
        // Window points, when not the whole pet.
        QRectF area;
    };

    RepaintGate();

    // Thresholds for a pet of this size and eye radius, points.
    void fit(double size, double eyeRadius);
    // Device pixels per point: the pet's place and turn count once they move one.
    void setPixelRatio(double ratio);
    // One step's state: the pose, the pupils (eye units), where the sprites land (window
    // points), whether the pet sleeps; `key` fingerprints the pose's motifs, `place` is the
    // pet's top-left (points) and `tiltDeg` its turn, dt the seconds since the last step.
    // The sprites of an area to paint count as shown from here on.
    [[nodiscard]] Decision decide(const Pose& pose, QPointF pupilLeft, QPointF pupilRight, const RigLook& look,
        std::uint64_t key, double dt, QPointF place, double tiltDeg, bool asleep);
    // The whole pet was painted as it stood at the last decision.
    void shownWhole();
    // Seconds until the next change is expected, at most `longest`.
    [[nodiscard]] double dueInS(double longest) const;

private:
    static constexpr std::size_t pupilValues = 4;
    // The pet's place (x, y) and turn, after the pupils.
    static constexpr std::size_t placeValues = 3;
    static constexpr std::size_t cornerValues = 4;

    void limitPlace();

    Still m_face;
    Still m_sprites;
    std::array<double, channelCount> m_channelLimits {};
    double m_pupilLimit = Still::defaultLimit;
    double m_size = 0;
    double m_pixelRatio = 1;
    // The sprites as last shown.
    std::array<RigLook::Sprite, RigLook::maxSprites> m_shown {};
    int m_shownCount = -1;
    // The sprites of the last decision.
    RigLook m_look;
};

}
