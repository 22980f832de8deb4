#pragma once

#include "pet/core/channel.h"
#include "pet/desk/still.h"
#include "pet/rig/rig.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <span>
#include <cstdint>

namespace pemmo {

class Pose;

// Decides after each step of the desk pet what must be painted again, and tells when its
// next visible change is due. The pose's channels that parts drawn directly read and the
// pupils are weighed against thresholds of about a point: one that moved further, a new
// motif, a pet moved or turned by a device pixel repaints the whole pet, except that
// channels only the parts telling their reach read (the face's and the emote's), their
// motifs and the pupils repaint only the areas of the parts that read them, as shown and
// as they are now (a blink, a glance, the mouth, an emote playing). Each sprite of the
// drawing is weighed by where its corners land and what it shows: one that moved a point
// or changed repaints its own area, with those of sprites halfway there. Nothing else
// repaints. The due time comes from how fast each of these moves, the pet's place and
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
        // The whole pet is due only because it moved: nothing drawn of it changed but its
        // place. Nothing counts as shown yet: `shownWhole` or `shownPlace` tells.
        bool placeAlone = false;
        // Whether the area holds the face's.
        bool face = false;
        // Window points, when not the whole pet: all of it, the face's parts' share and the
        // moved sprites' share.
        QRectF area;
        QRectF faceArea;
        QRectF spriteArea;

        // Whether only the face's parts changed: all drawn under the face is as it was.
        [[nodiscard]] bool faceAlone() const { return face && spriteArea.isEmpty(); }
    };

    // The thresholds of each channel and of the pupils (eye units): changes that move the
    // drawing by about `channelPoints`.
    struct Limits {
        std::array<double, channelCount> channels {};
        double pupil = 0;
    };
    // Those of a pet of this size and eye radius, points.
    [[nodiscard]] static Limits limitsFor(double size, double eyeRadius);

    RepaintGate();

    // Thresholds for a pet of this size and eye radius, points.
    void fit(double size, double eyeRadius);
    // The thresholds it was fitted with.
    [[nodiscard]] Limits limits() const { return { m_channelLimits, m_pupilLimit }; }
    // Device pixels per point: the pet's place and turn count once they move one.
    void setPixelRatio(double ratio);
    // One step's state: the pose, the pupils (eye units), where the sprites land (window
    // points), whether the pet sleeps; `place` is the pet's top-left (points) and `tiltDeg`
    // its turn, dt the seconds since the last step.
    // Sprites are weighed by where they land from the pet's place: moving with it, they
    // change nothing drawn of it.
    // The sprites of an area to paint count as shown from here on.
    [[nodiscard]] Decision decide(const Pose& pose, QPointF pupilLeft, QPointF pupilRight, const RigLook& look,
        double dt, QPointF place, double tiltDeg, bool asleep);
    // The whole pet was painted as it stood at the last decision.
    void shownWhole();
    // The pet's picture as last painted was laid down where it stands at the last decision.
    void shownPlace();
    // Seconds until the next change is expected, at most `longest`.
    [[nodiscard]] double dueInS(double longest) const;

    // The pet as it will be: its pose, where its sprites land (window points) and its
    // pupils (eye units).
    struct Ahead {
        const Pose& pose;
        const RigLook& look;
        QPointF pupilLeft;
        QPointF pupilRight;
    };
    // Seconds between the last two decisions.
    [[nodiscard]] double stepS() const { return m_face.stepS(); }
    // How fast each channel moved a second over the last step beyond what `back` explains,
    // the pose a step before as its steady motions (breath, sway) put it: what else moves
    // it (a lid falling, a gesture easing), into `out`. None for the body's stretch.
    void driftInto(const Pose& back, std::span<double> out) const;
    // Seconds until the next change is due, from `fromS` on and at most `longest`, for a
    // pet that stands where it stood at the last decision: `ahead(s)` tells how it will be
    // s seconds on (an Ahead). Its channels, sprites and pupils are weighed as they will be
    // then, not guessed from how fast they moved, so that a sway wakes the pet when it has
    // moved by a threshold and not as it turns back, nor an eye as it eases to rest; the
    // place as `dueInS` does.
    template<typename AheadAt>
    [[nodiscard]] double dueAheadInS(AheadAt&& ahead, double fromS, double longest, const AheadSearch& search = {}) const;

private:
    static constexpr std::size_t pupilValues = 4;

    // Whether the channels read by parts drawn directly or the sprites of `ahead` moved
    // beyond their limit, or a sprite changed, since shown.
    [[nodiscard]] bool beyond(const Ahead& ahead) const;
    // The pet's place (x, y) and turn, after the pupils.
    static constexpr std::size_t placeValues = 3;
    static constexpr std::size_t cornerValues = 4;

    void limitPlace();
    // Whether value i of the face's Still is read by the face's parts alone in `look`, and
    // whether by its told part `told`.
    [[nodiscard]] static bool ofFace(std::size_t i, const RigLook& look);
    [[nodiscard]] static bool readBy(std::size_t i, const RigLook::Told& told);
    // A fingerprint of the motifs of the channels not only the face's parts read, and of
    // which those are: a change repaints the whole pet.
    [[nodiscard]] static std::uint64_t wholeMotifs(const Pose& pose, const RigLook& look);
    // Whether value i of the face's Still moved beyond its limit or, for a channel, showed
    // another motif since it was shown.
    [[nodiscard]] bool changed(std::size_t i) const;
    void showMotifs() { m_shownMotifs = m_motifs; }
    // The areas, before and after, of the face's parts that read a changed value, grown to
    // hold every eye they reach into; those values count as shown.
    [[nodiscard]] QRectF repaintFace(const RigLook& look);
    // What the face's Still's values ask for.
    enum class Due : std::uint8_t { nothing, face, whole };
    [[nodiscard]] Due weigh(const RigLook& look, std::uint64_t key, double dt);
    // Whether sprite i changed or moved `share` of its limit since it was shown.
    [[nodiscard]] bool spriteMoved(const RigLook& look, std::size_t i, double share) const;

    Still m_face;
    Still m_sprites;
    std::array<double, channelCount> m_channelLimits {};
    double m_pupilLimit = Still::defaultLimit;
    double m_size = 0;
    double m_pixelRatio = 1;
    // The sprites as last shown.
    std::array<RigLook::Sprite, RigLook::maxSprites> m_shown {};
    int m_shownCount = -1;
    // Where each of the face's parts was last shown, window points.
    std::array<QRectF, RigLook::maxTold> m_shownTold {};
    int m_shownToldCount = -1;
    // The sprites, the motifs and their whole fingerprint of the last decision.
    RigLook m_look;
    std::array<std::int32_t, channelCount> m_motifs {};
    std::uint64_t m_key = 0;
    // Each channel's motif as last shown.
    std::array<std::int32_t, channelCount> m_shownMotifs {};
    // The last weighing found the pet's place alone beyond its limit.
    bool m_placeAlone = false;
    // Where the pet stood at the last decision, window points.
    QPointF m_place;
};

template<typename AheadAt>
double RepaintGate::dueAheadInS(AheadAt&& ahead, double fromS, double longest, const AheadSearch& search) const
{
    const double rest = std::min(m_face.dueInS(longest, channelCount + pupilValues), longest);
    return firstAheadS([&](double laterS) { return beyond(ahead(laterS)); }, fromS, rest, search);
}

}
