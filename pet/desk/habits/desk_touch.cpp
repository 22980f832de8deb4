/*
 * Turns presses and drags into what the pet feels and where it goes. A drag runs panStart,
 * panUpdate for its events, then panEnd, while decayDrag lets the measured velocity fade when the
 * hand stops. At the release that velocity decides between a throw, a pull back to the leash and a
 * put-down, unless a rub has become a stroke. rested and setDown share the memory of places: a
 * rest the pet reached by itself, followed soon by a pick-up and a put-down well away, marks that
 * place as shooed.
 */
#include "pet/desk/habits/desk_touch.h"

#include "pet/desk/habits/day_rhythm.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/life/desk_life.h"
#include "pet/desk/habits/desk_wander.h"
#include "pet/desk/motion/leash.h"
#include "pet/desk/motion/roam.h"
#include "pet/desk/life/watch.h"
#include "pet/face/eyes_model.h"
#include "pet/sound/sounds.h"
#include "pet/style/eye_style.h"
#include "toolkit/numbers.h"

#include <QDateTime>

#include <cmath>

namespace pemmo {

namespace {

// A release faster than this throws the pet, points per second.
constexpr double throwAbove = 1 / 0.065;
// Exactly 600 is still a toss.
constexpr double flingAbove = 600;
// Speeds are felt in thousands of points per second.
constexpr double speedScale = 1000;
// Without this floor a release at 100 points per second would sound at 0.1.
constexpr double quietestThrow = 0.4;
// A drag event without a usable time stamp counts as one display frame.
constexpr double frameS = 0.016;
// A pet picked up within two minutes of walking to a place of its own was shooed from it.
constexpr std::int64_t ownSpotMs = 119'999;
// Put-downs count from half a size away; places merge within 0.8 sizes; a shooed place
// lies more than 1.5 sizes behind.
constexpr double putDownShortest = 0.5;
constexpr double spotRadius = 0.8;
constexpr double shooedBeyond = 1.5;
// A leashed pet let go this far beyond its leash is pulled back with this brake.
constexpr double leashBackBrake = 0.05;

double distance(DeskPoint a, DeskPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

}

Release Release::at(double speed)
{
    // The negated test also sends a speed that is not a number to the put-down.
    if (!(speed > throwAbove))
        return {};
    // At 200 points per second the loudness is held at 0.4 while the strength is 0.2; from 1000 up
    // both are 1.
    return { .thrown = true,
        .sound = speed > flingAbove ? "fling" : "toss",
        .loud = clampTo(speed / speedScale, quietestThrow, 1.0),
        .strength = clampTo(speed / speedScale, 0.0, 1.0) };
}

DeskTouch::DeskTouch(DeskLife& life, DeskWander& wander, DayRhythm& rhythm)
    : m_life(life)
    , m_wander(wander)
    , m_rhythm(rhythm)
{
}

DeskPoint DeskTouch::local(DeskPoint at) const
{
    return { at.x - m_life.roam().x(), at.y - m_life.roam().y() };
}

// ---- Taps ----

void DeskTouch::tapDown(DeskPoint at)
{
    touched(at);
    // Kept for tapUp, which gets no point: the tap lands where the press began.
    m_touchPoint = local(at);
    m_life.model.onTouch(QPointF(m_touchPoint.x, m_touchPoint.y));
    m_life.desk.repace();
}

void DeskTouch::tapUp()
{
    EyesModel& model = m_life.model;
    model.onTouchRelease();
    const double size = m_life.size();
    model.tapAt(m_touchPoint.x / size, m_touchPoint.y / size);
    if (m_life.sounds)
        m_life.sounds->tap(styleId(model.config.style), model.config.soundsNow(QDateTime::currentDateTime()),
            m_life.desk.hush());
    m_wander.praiseTrick();
    m_life.desk.repace();
}

void DeskTouch::touched(DeskPoint at)
{
    m_rhythm.touched();
    m_life.watch.closeness().touched(m_life.now(), at.x, at.y);
}

// ---- The drag ----

void DeskTouch::panStart(DeskPoint at, std::optional<std::int64_t> stampMs)
{
    const std::int64_t now = m_life.now();
    Roam& roam = m_life.roam();
    if (m_life.sounds)
        m_life.sounds->touched(now);
    m_life.desk.sound("pickup");
    // Read before the drag moves the pet, since setDown measures the carry from here.
    m_pickedFrom = { roam.x(), roam.y() };
    // Picked up 119 s after a rest of its own the pet has a place to be shooed from; at 120 s it
    // has none.
    m_ownSpot = m_restOwn && now - m_restMs <= ownSpotMs ? std::optional(m_restSpot) : std::nullopt;
    touched(at);
    rubStart(at);
    m_held = true;
    // An errand under way ends with its pending step.
    m_life.desk.dropAfterRest();
    roam.setReeling(false);
    // The pending wander must not fire during the drag; panEnd arms a new one after a stroke or a
    // put-down.
    m_wander.cancelWander();
    // The pet hangs from this offset for the whole drag, so its corner does not jump to the
    // pointer.
    m_grab = local(at);
    m_dragVx = 0;
    m_dragVy = 0;
    m_dragStampMs = stampMs;
    EyesModel& model = m_life.model;
    model.onHeld(true);
    model.onTouch(QPointF(m_grab.x, m_grab.y));
    m_life.desk.repace();
}

void DeskTouch::panUpdate(DeskPoint at, std::optional<std::int64_t> stampMs)
{
    EyesModel& model = m_life.model;
    Roam& roam = m_life.roam();
    const std::int64_t now = m_life.now();
    const double size = m_life.size();
    m_dragEventMs = now;
    // A stroke lasts until panEnd: the pet no longer follows the hand, however far it goes.
    if (m_stroking) {
        const DeskPoint q = local(at);
        model.onTouch(QPointF(q.x, q.y));
        model.cuddle();
        m_life.desk.sound("stroke");
        return;
    }
    if (rubbed(at)) {
        m_stroking = true;
        m_life.desk.sound("stroke");
        m_wander.praiseTrick();
        m_dragVx = 0;
        m_dragVy = 0;
        roam.setVelocity(0, 0);
        model.cuddle();
        return;
    }
    // A stroke may be starting: the pet stays where it is.
    if (m_rubTurns > 0 && now - m_rubStartMs < rubWindowMs && distance(at, m_rubFrom) < rubReach * size) {
        // After one turn back, carrying waits until a second turn makes a stroke, 1600 ms have
        // passed since the start, or the hand is 1.2 sizes from it.
        m_dragVx = 0;
        m_dragVy = 0;
        return;
    }
    double nx = at.x - m_grab.x;
    double ny = at.y - m_grab.y;
    if (const std::optional<DeskPoint>& peg = roam.leash().peg) {
        // The leash is measured at the pet's middle, so half a size goes on before and comes off
        // after.
        const double h = size / 2;
        const QPointF held = Leash::rubber(peg->x, peg->y, nx + h, ny + h, roam.leash().length);
        nx = held.x() - h;
        ny = held.y() - h;
    }
    // The old place must be read before put changes it.
    const double ox = roam.x();
    const double oy = roam.y();
    roam.put(nx, ny);

    // A missing, repeated or backward stamp falls back to one frame, which also keeps the
    // divisions below away from zero.
    const bool timed = stampMs && m_dragStampMs && *stampMs > *m_dragStampMs;
    const double dt = timed ? static_cast<double>(*stampMs - *m_dragStampMs) / 1000 : frameS;
    m_dragStampMs = stampMs;
    // The share depends on the time passed: 16 ms give about 0.30, so a first step of 3 points,
    // 187.5 points per second, lifts the velocity from 0 to about 56.
    const double k = 1 - std::exp(-dt / dragSmoothingS);
    m_dragVx += ((nx - ox) / dt - m_dragVx) * k;
    m_dragVy += ((ny - oy) / dt - m_dragVy) * k;
    roam.setVelocity(m_dragVx, m_dragVy);
    model.onTouch(QPointF(m_grab.x, m_grab.y));
}

void DeskTouch::panEnd()
{
    EyesModel& model = m_life.model;
    Roam& roam = m_life.roam();
    m_held = false;
    model.onHeld(false);
    model.onTouchRelease();
    // A stroke ends without a throw or a put-down, so no place is learned from it.
    if (m_stroking) {
        m_stroking = false;
        m_wander.scheduleWander();
        m_life.desk.repace();
        return;
    }
    const Release release = Release::at(std::hypot(m_dragVx, m_dragVy));
    if (release.thrown) {
        // rested reads and clears this, so the place where a throw ends does not count as the
        // pet's own.
        m_thrown = true;
        model.onFling(release.strength);
        m_life.desk.sound(release.sound, release.loud);
        roam.fling(m_dragVx, m_dragVy);
    } else if (roam.isLeashed() && roam.tension() > Leash::tautAbove) {
        roam.fling(0, 0, leashBackBrake);
    } else {
        roam.setVelocity(0, 0);
        // Kept now: the next rest may be long in coming.
        m_life.desk.keeper().remember({ roam.x(), roam.y() });
        setDown();
        m_wander.scheduleWander();
    }
    m_life.desk.repace();
}

void DeskTouch::decayDrag(double dt)
{
    // Waiting out the 40 ms keeps a steady drag from being braked between its events.
    if (!m_held || m_life.now() - m_dragEventMs <= dragStillMs)
        return;
    // From 600 points per second the fade needs about 165 ms to get below the throw limit, so a
    // short stop before letting go makes a put-down.
    const double f = std::exp(-dt / dragSmoothingS);
    m_dragVx *= f;
    m_dragVy *= f;
    m_life.roam().setVelocity(m_dragVx, m_dragVy);
}

void DeskTouch::rested(DeskPoint at)
{
    m_restMs = m_life.now();
    m_restSpot = at;
    m_restOwn = !m_thrown && !m_held;
    m_thrown = false;
}

void DeskTouch::setDown()
{
    Roam& roam = m_life.roam();
    const double size = m_life.size();
    const DeskPoint at { roam.x(), roam.y() };
    // A pet put back almost where it was teaches nothing.
    if (distance(at, m_pickedFrom) < putDownShortest * size)
        return;
    const std::int64_t now = m_life.now();
    Spots& spots = m_life.habits().spots;
    spots.placed(now, at.x, at.y, spotRadius * size);
    // For a pet of 100 points, a place 160 points behind is shooed and one 140 behind is not.
    if (m_ownSpot && distance(at, *m_ownSpot) > shooedBeyond * size)
        spots.shooed(now, m_ownSpot->x, m_ownSpot->y, spotRadius * size);
    m_ownSpot.reset();
    m_life.desk.keep();
}

// ---- The stroke detector ----

void DeskTouch::rubStart(DeskPoint at)
{
    m_stroking = false;
    m_rubFrom = at;
    m_rubLast = at;
    m_rubDir = 0;
    m_rubTurns = 0;
    m_rubStartMs = m_life.now();
}

bool DeskTouch::rubbed(DeskPoint at)
{
    const double mx = at.x - m_rubLast.x;
    const double my = at.y - m_rubLast.y;
    // m_rubLast stays as it is here, so small steps add up until they count.
    if (std::hypot(mx, my) < rubStep)
        return false;
    // Sideways is 1 or -1, down or up 2 or -2; a step of equal parts counts as sideways.
    const int dir = std::abs(mx) >= std::abs(my) ? (mx > 0 ? 1 : -1) : (my > 0 ? 2 : -2);
    // Right, left, right makes two turns; right, down, left makes none, as neither step reverses
    // the one before.
    if (m_rubDir != 0 && dir == -m_rubDir)
        ++m_rubTurns;
    m_rubDir = dir;
    m_rubLast = at;
    return m_rubTurns >= 2 && m_life.now() - m_rubStartMs < rubWindowMs && distance(at, m_rubFrom) < rubReach * m_life.size();
}

}
