/*
 * Turns the leash settings into a peg, a reach and a rope for the pet's motion, and plays the
 * pet's moods about being leashed. Setting changes go through sync(), which leashes the motion,
 * lays the rope and reels in a pet that ended up outside. A wander turn weighs warmth, the time
 * since the leash went on, against a random draw and starts one behaviour. Behaviours are chains:
 * a walk is started, and callbacks left with the desk carry on when it ends or after a delay. They
 * share one quiet time, which keeps further turns from interrupting a chain.
 */
#include "pet/desk/habits/leash_behaviours.h"

#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/motion/roam.h"
#include "pet/mind/chatter.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

// Screen y grows downwards, so in all the angles here a positive turn goes clockwise as seen by
// the user.
constexpr double pi = std::numbers::pi;
// The intro: the sad first reaction, a line 1.4 s in and two tugs from 3 s in.
constexpr std::int64_t introDelayMs = 700;
constexpr std::int64_t introQuietMs = 9000;
constexpr std::int64_t introLineMs = 1400;
constexpr std::int64_t introTugMs = 3000;
constexpr double introSpread = 0.5;
// A peg that moves less than this keeps its rope.
constexpr double pegStill = 1;
// A reel-in brings the pet to this share of the leash; nearer than 2 pt it stays.
constexpr double reelShare = 0.95;
constexpr double reelSlack = 2;
constexpr double reelTension = 1.001;
// Turn odds: cold mope, tug and stay put; warm behaviours grow with warmth.
constexpr double coldMope = 0.3;
constexpr double coldTug = 0.5;
constexpr double coldStay = 0.8;
constexpr double coldSpread = 0.8;
constexpr double warmBase = 0.6;
constexpr double warmGain = 0.4;
constexpr double warmShare = 0.55;
// Has to match the number of branches in turn()'s switch, whose default stands for the last kind.
constexpr int warmKinds = 5;
constexpr double chattyAbove = 0.6;
constexpr double chattyChance = 0.2;
constexpr std::int64_t chattyMs = 2000;
// Behaviour timings and shapes.
constexpr std::int64_t mopeLookMs = 3500;
constexpr double mopeLookSpread = 0.4;
constexpr double mopeLookDown = 0.75;
constexpr double mopeSays = 0.35;
constexpr std::int64_t tugQuietMs = 5000;
constexpr std::int64_t tugQuietPerPullMs = 900;
constexpr double tugReach = 0.97;
// A pull lunges outward at 700 / 1.3 pt/s, its speed kept at 1 % a second.
constexpr double pullSpeed = 700 / 1.3;
constexpr double pullBrake = 0.01;
constexpr std::int64_t pullLookMs = 900;
constexpr std::int64_t pullGapMs = 900;
constexpr std::int64_t pullGestureMs = 800;
constexpr std::int64_t strainQuietMs = 9000;
constexpr double strainSpread = 1.1;
constexpr double strainReach = 0.98;
constexpr std::int64_t strainLookMs = 2800;
constexpr double strainPulls = 0.5;
constexpr std::int64_t strainPullMs = 1300;
constexpr std::int64_t sniffQuietMs = 12000;
constexpr double sniffSpread = 0.9;
constexpr std::int64_t sniffLookMs = 7000;
constexpr double sniffLookDown = 0.85;
constexpr double sniffNear = 0.32;
constexpr double sniffNearer = 0.22;
constexpr double sniffTurn = 0.5;
constexpr double sniffSneezes = 0.3;
constexpr std::int64_t sitQuietMs = 8000;
constexpr double sitYawns = 0.35;
constexpr std::int64_t sitYawnMs = 2600;
constexpr std::int64_t batQuietMs = 7000;
constexpr double batWalkAbove = 0.7;
constexpr double batReach = 0.5;
constexpr std::int64_t batLookMs = 2600;
constexpr std::int64_t batSwatMs[] = { 250, 670, 1090 };
// Read with the same index as batSwatMs, so both tables need the same length.
constexpr int batSwatSide[] = { 1, -1, 1 };
constexpr std::int64_t batGiggleMs = 1800;
constexpr double batKick = 5;
constexpr std::int64_t arcQuietMs = 12000;
constexpr double arcReach = 0.85;
constexpr double arcStep = 0.42;
constexpr int arcSteps = 4;
// The starting point counts as a leg, so three legs mean at least two steps along the circle.
constexpr std::size_t arcLeastLegs = 3;
// Shows set the start time back: 4 minutes is half warm, 8 fully.
constexpr std::int64_t warmingBackMs = 240'000;
constexpr std::int64_t warmBackMs = 480'000;
constexpr double warmLine = 0.9;
constexpr double showTugSpread = 0.6;
// The rope's gravity in peg-screen sides per second squared.
constexpr double ropeGravity = 2.2;

}

// The callbacks given to the desk capture this, so the object has to outlive those still pending
// there.
LeashBehaviours::LeashBehaviours(BehaviourDesk& desk)
    : m_desk(desk)
{
}

// ---- Settings ----

void LeashBehaviours::restore(bool on, const std::optional<std::string>& anchor, double length, std::int64_t sinceMs)
{
    m_on = on;
    if (anchor && isLeashAnchor(*anchor))
        m_anchor = *anchor;
    // A length that is no number falls back to the default here, while setLength() ignores it and
    // keeps the current one.
    m_length = std::isfinite(length) ? length : defaultLength;
    if (m_on) {
        m_sinceMs = sinceMs;
        // A time ahead of now (a clock set back, a damaged record) would keep the pet
        // cold about its leash until then: it counts as missing.
        if (sinceMs < 1 || sinceMs > m_desk.nowMs()) {
            m_sinceMs = m_desk.nowMs();
            m_desk.keeper().storeLeashSince(m_sinceMs);
            m_desk.later(introDelayMs, [this] { intro(); });
        }
    }
    // Comes after the anchor, length and switch are set, because sync() reads all three.
    sync();
}

void LeashBehaviours::setLeash(bool on)
{
    m_on = on;
    // A quiet time left from an earlier leash would otherwise hold back turns on the new one.
    m_quietUntilMs = 0;
    if (on) {
        // Putting the leash on starts warmth from zero again. Taking it off leaves the old start
        // time, which is stored along with the switch.
        m_sinceMs = m_desk.nowMs();
        m_desk.later(introDelayMs, [this] { intro(); });
    }
    sync();
    m_desk.keeper().storeLeash(on, m_sinceMs);
}

void LeashBehaviours::setAnchor(const std::string& anchor)
{
    // An unknown name changes nothing and is not stored, so the peg stays where it was.
    if (!isLeashAnchor(anchor))
        return;
    m_anchor = anchor;
    m_desk.keeper().storeLeashAnchor(anchor);
    sync();
}

void LeashBehaviours::setLength(double factor)
{
    if (!std::isfinite(factor))
        return;
    m_length = factor;
    m_desk.keeper().storeLeashLength(factor);
    sync();
}

DeskRect LeashBehaviours::pegArea() const
{
    // The first screen has to stay the peg's screen: sync() hands the motion index 0 for it, and
    // reelIn() compares the pet's screen with that index.
    const Roam& roam = m_desk.roam();
    if (!roam.room.areas.empty())
        return roam.room.areas.front();
    return { 0, 0, roam.room.deskW, roam.room.deskH };
}

double LeashBehaviours::warmth() const
{
    return Leash::warmth(m_sinceMs, m_desk.nowMs());
}

double LeashBehaviours::tempo() const
{
    // A fresh leash gives 1.9, half warmth 0.5 * 0.9 + 1 = 1.45, and full warmth 1.
    return (1 - warmth()) * 0.9 + 1;
}

void LeashBehaviours::sync()
{
    Roam& roam = m_desk.roam();
    if (!m_on) {
        // With the leash off there is no peg to hang a rope from or to reel towards, so the rest
        // is skipped.
        roam.unleash();
        m_desk.repaint();
        return;
    }
    const DeskRect area = pegArea();
    const QPointF at = Leash::anchor(m_anchor, area.w, area.h);
    const DeskPoint peg { area.x + at.x(), area.y + at.y() };
    // Has to be read before leashTo() replaces the peg, or the comparison below would find no
    // movement.
    const std::optional<DeskPoint> before = roam.leash().peg;
    const bool moved = !before || std::abs(before->x - peg.x) > pegStill || std::abs(before->y - peg.y) > pegStill;
    roam.leashTo(peg, Leash::reach(m_length, area.w, area.h),
        roam.room.areas.empty() ? std::nullopt : std::optional<int>(0));
    // The rope is laid afresh from peg to pet when there was no peg or it moved by more than a
    // point on either axis. A change of length alone keeps the rope's present shape.
    if (moved) {
        const DeskPoint c = roam.centre();
        m_rope.reset(peg.x, peg.y, c.x, c.y);
    }
    // A rope at rest has to move again even without a reset, since its length may have changed.
    m_rope.wakeUp();
    // Needs the new peg and length in place, as it measures the pet against them.
    reelIn();
    m_desk.repaint();
    m_desk.repace();
}

bool LeashBehaviours::reelIn()
{
    Roam& roam = m_desk.roam();
    const std::optional<DeskPoint> peg = roam.leash().peg;
    if (!peg || m_desk.held())
        return false;
    const DeskPoint c = roam.centre();
    const std::optional<int> pegScreen = roam.leash().pegArea;
    // A pet on another screen is fetched back even when it is within the leash's length. Without a
    // known peg screen the tension alone decides.
    const bool offPegScreen = pegScreen && roam.areaAt(c.x, c.y) != pegScreen;
    if (!offPegScreen && !(roam.tension() > reelTension))
        return false;
    // Stopping short of the full length leaves some slack, so the pet does not end up right at the
    // limit that starts a reel-in. On a leash of 400 pt the target is 380 pt from the peg.
    const QPointF target = Leash::clamp(peg->x, peg->y, c.x, c.y, reelShare * roam.leash().length);
    // Cleared before the check for a short way, so that leaving there does not keep an earlier
    // reel-in marked as running.
    roam.setReeling(false);
    const RoamBox b = roam.bounds();
    const double half = roam.room.size / 2;
    // The target is where the pet's centre goes, while travel takes its top-left corner, hence the
    // half size taken off before clamping to the bounds.
    const double x = clampTo(target.x() - half, b.l, b.r);
    const double y = clampTo(target.y() - half, b.t, b.b);
    if (std::abs(x - roam.x()) < reelSlack && std::abs(y - roam.y()) < reelSlack)
        return false;
    roam.setReeling(true);
    roam.travelTo(x, y, Route::line);
    m_desk.repace();
    return true;
}

bool LeashBehaviours::stepRope(double dt)
{
    const Roam& roam = m_desk.roam();
    const std::optional<DeskPoint> peg = roam.leash().peg;
    if (!peg)
        return false;
    const DeskRect a = pegArea();
    const DeskPoint c = roam.centre();
    // Gravity follows the shorter side of the peg's screen so the rope falls alike on small and
    // large ones: 1440 by 900 gives 2.2 * 900 = 1980 pt/s². The screen's four edges go along as
    // the rope's limits.
    m_rope.step(dt, peg->x, peg->y, c.x, c.y, roam.leash().length, ropeGravity * std::min(a.w, a.h), a.x, a.y,
        a.x + a.w, a.y + a.h);
    return !m_rope.asleep();
}

// ---- Shared steps ----

void LeashBehaviours::quietFor(std::int64_t ms)
{
    // Replaces the quiet time instead of adding to it, so a later call can also end it sooner.
    m_quietUntilMs = m_desk.nowMs() + ms;
}

void LeashBehaviours::sayLeash(double r)
{
    // Callers pick the part of the phrases through r: the intro and moping pass 0 to 0.5, the warm
    // chatter 0.5 to 1.
    m_desk.sayLine(std::string(chatter::phraseFor(Topic::leash, r)));
}

double LeashBehaviours::awayAngle(double spread)
{
    const DeskRect area = pegArea();
    const DeskPoint peg = m_desk.roam().leash().peg.value_or(DeskPoint {});
    const double r = m_desk.random();
    // The random draw becomes an offset from -spread to +spread: 0.75 with a spread of 0.8 gives
    // +0.4 rad. The base direction runs from the peg to the middle of its screen.
    return std::atan2(area.y + area.h / 2 - peg.y, area.x + area.w / 2 - peg.x) + (r - 0.5) * 2 * spread;
}

DeskPoint LeashBehaviours::leashSpot(double angle, double fraction) const
{
    const Roam& roam = m_desk.roam();
    const DeskPoint peg = roam.leash().peg.value_or(DeskPoint {});
    const double reach = fraction * roam.leash().length;
    const double half = roam.room.size / 2;
    const RoamBox b = roam.bounds();
    // With the peg at (1000, 400), an angle of pi, half of a 400 pt leash and a 100 pt pet, the
    // centre goes to (800, 400) and the result is (750, 350). The clamp can pull the spot off the
    // circle, which arc() checks for.
    return { clampTo(peg.x + std::cos(angle) * reach - half, b.l, b.r),
        clampTo(peg.y + std::sin(angle) * reach - half, b.t, b.b) };
}

double LeashBehaviours::angleToPet() const
{
    const Roam& roam = m_desk.roam();
    const DeskPoint peg = roam.leash().peg.value_or(DeskPoint {});
    const DeskPoint c = roam.centre();
    return std::atan2(c.y - peg.y, c.x - peg.x);
}

void LeashBehaviours::walkLegs(std::vector<DeskPoint> legs, Route first, Route later, std::function<void()> onDone)
{
    // Without legs nothing is walked and onDone is not called.
    if (legs.empty())
        return;
    walkLeg(std::make_shared<const std::vector<DeskPoint>>(std::move(legs)), 0, first, later, std::move(onDone));
}

void LeashBehaviours::walkLeg(std::shared_ptr<const std::vector<DeskPoint>> legs, std::size_t i, Route first,
    Route later, std::function<void()> onDone)
{
    const DeskPoint leg = (*legs)[i];
    // The walk is a chain: the end of one leg starts the next, and the last one hands over to
    // onDone. The callbacks share the list of legs, which keeps it alive between them.
    if (i + 1 < legs->size())
        m_desk.setAfterRest([this, legs, i, first, later, onDone] { walkLeg(legs, i + 1, first, later, onDone); });
    else
        m_desk.afterWalk(onDone);
    m_desk.roam().travelTo(leg.x, leg.y, i == 0 ? first : later);
    m_desk.repace();
}

void LeashBehaviours::batRope(int side)
{
    const Roam& roam = m_desk.roam();
    const std::optional<DeskPoint> peg = roam.leash().peg;
    if (!peg)
        return;
    const DeskPoint c = roam.centre();
    const double dx = c.x - peg->x;
    const double dy = c.y - peg->y;
    // At least 1, so a pet right on the peg does not cause a division by zero.
    const double n = std::max(std::hypot(dx, dy), 1.0);
    // The kick goes across the line from peg to pet: for a pet straight below the peg, side 1
    // pushes the rope to the left and side -1 to the right.
    m_rope.kick(side * batKick, -dy / n, dx / n);
}

// ---- Turns, intro and shows ----

void LeashBehaviours::intro()
{
    // Runs after a delay, so the leash may be off again or the pet picked up by now.
    if (!m_on || m_desk.held())
        return;
    m_desk.cancelWander();
    quietFor(introQuietMs);
    m_desk.trigger(EyeGesture::sadDroop);
    m_desk.later(introLineMs, [this] { sayLeash(m_desk.random() * 0.5); });
    // The tug sets its own quiet time of 2 * 900 + 5000 = 6800 ms, which replaces the one above
    // and ends 9.8 s after the intro began.
    m_desk.later(introTugMs, [this] {
        if (m_on)
            tug(2, EyeGesture::sadDroop, awayAngle(introSpread));
    });
    m_desk.scheduleWander();
}

bool LeashBehaviours::turn()
{
    if (!m_on || !m_desk.roam().isLeashed())
        return false;
    // True uses the turn up, so the behaviour in progress is not crossed by a wander.
    if (m_desk.nowMs() < m_quietUntilMs)
        return true;
    const double w = warmth();
    const double r = m_desk.random();
    if (w < coldBelow) {
        if (r < coldMope) {
            mope();
        } else if (r < coldTug) {
            const int count = m_desk.random() < 0.5 ? 1 : 2;
            tug(count, EyeGesture::sadDroop, awayAngle(coldSpread));
        } else if (r >= coldStay) {
            // Lets the desk do an ordinary wander. A draw from 0.5 to 0.8 falls past this to the
            // return below, and the pet just stays where it is.
            return false;
        }
        return true;
    }
    // The chance of a leash behaviour grows from (0.12 + 0.6) * 0.55, about 40 %, at warmth 0.3 to
    // 55 % at full warmth. Other turns are left to the ordinary wander.
    if (r > (warmGain * w + warmBase) * warmShare)
        return false;
    // The min keeps a draw of exactly 1 within the kinds.
    switch (std::min(static_cast<int>(m_desk.random() * warmKinds), warmKinds - 1)) {
    case 0:
        strain();
        break;
    case 1:
        sniff();
        break;
    case 2:
        sit();
        break;
    case 3:
        bat();
        break;
    default:
        // Where the screen leaves no room for an arc, the pet strains instead, so the turn still
        // shows something.
        if (!arc())
            strain();
        break;
    }
    if (w > chattyAbove && m_desk.random() < chattyChance)
        m_desk.later(chattyMs, [this] { sayLeash(m_desk.random() * 0.5 + 0.5); });
    return true;
}

void LeashBehaviours::show(std::string_view name)
{
    if (!m_on)
        return;
    m_desk.cancelWander();
    // Drops the next step of a walk still under way, which would otherwise cut into the behaviour
    // shown.
    m_desk.dropAfterRest();
    m_quietUntilMs = 0;
    const std::int64_t now = m_desk.nowMs();
    if (name == "sad") {
        m_sinceMs = now;
        intro();
    } else if (name == "warming") {
        m_sinceMs = now - warmingBackMs;
    } else if (name == "warm") {
        m_sinceMs = now - warmBackMs;
        sayLeash(warmLine);
    } else if (name == "tug") {
        tug(2, EyeGesture::grumpy, awayAngle(showTugSpread));
    } else if (name == "mope") {
        mope();
    } else if (name == "strain") {
        strain();
    } else if (name == "sniff") {
        sniff();
    } else if (name == "sit") {
        sit();
    } else if (name == "bat") {
        bat();
    } else if (name == "arc") {
        if (!arc())
            m_desk.trigger(EyeGesture::confused);
    }
    // Stored for the warmth stages, which move the start time. For the other names this writes
    // back the unchanged value.
    m_desk.keeper().storeLeashSince(m_sinceMs);
    m_desk.scheduleWander();
    m_desk.repace();
}

// ---- The behaviours ----

void LeashBehaviours::mope()
{
    m_desk.trigger(EyeGesture::sadDroop);
    m_desk.holdLook(mopeLookMs, (m_desk.random() - 0.5) * mopeLookSpread, mopeLookDown);
    if (m_desk.random() < mopeSays)
        sayLeash(m_desk.random() * 0.5);
}

void LeashBehaviours::tug(int count, std::optional<EyeGesture> gesture, double angle)
{
    if (m_desk.held() || !m_on)
        return;
    // Each pull adds 900 ms to the base of 5 s, so two pulls stay quiet for 6.8 s, counted from
    // the start of the walk.
    quietFor(count * tugQuietPerPullMs + tugQuietMs);
    const DeskPoint spot = leashSpot(angle, tugReach);
    m_desk.roam().travelTo(spot.x, spot.y, Route::line);
    m_desk.setAfterRest([this, count, gesture] { pullAtLeash(count, gesture); });
    m_desk.repace();
}

void LeashBehaviours::pullAtLeash(int count, std::optional<EyeGesture> gesture)
{
    // Checked on each pull, since the pet may have been picked up or unleashed during the walk or
    // the gap before it.
    if (m_desk.held() || !m_on)
        return;
    const double a = angleToPet();
    m_desk.roam().fling(std::cos(a) * pullSpeed, std::sin(a) * pullSpeed, pullBrake);
    m_desk.holdLook(pullLookMs, std::cos(a) * 0.9, std::sin(a) * 0.6);
    // Calls itself with one pull fewer until the last, which triggers the gesture if there is one.
    // With two pulls the gesture comes 900 + 800 = 1700 ms after the first.
    if (count > 1)
        m_desk.later(pullGapMs, [this, count, gesture] { pullAtLeash(count - 1, gesture); });
    else if (gesture)
        m_desk.later(pullGestureMs, [this, gesture] { m_desk.trigger(*gesture); });
    m_desk.repace();
}

void LeashBehaviours::strain()
{
    quietFor(strainQuietMs);
    const double angle = awayAngle(strainSpread);
    const DeskPoint spot = leashSpot(angle, strainReach);
    // The look uses the angle chosen here, so the pet gazes that way even if the screen's bounds
    // shifted the spot it walked to.
    m_desk.afterWalk([this, angle] {
        m_desk.trigger(EyeGesture::curious);
        m_desk.holdLook(strainLookMs, std::cos(angle) * 0.95, std::sin(angle) * 0.6);
        if (m_desk.random() < strainPulls)
            m_desk.later(strainPullMs, [this] { pullAtLeash(1, std::nullopt); });
    });
    m_desk.roam().travelTo(spot.x, spot.y, Route::line);
    m_desk.repace();
}

void LeashBehaviours::sniff()
{
    quietFor(sniffQuietMs);
    const double angle = awayAngle(sniffSpread);
    const double side = m_desk.random() < 0.5 ? 1 : -1;
    // Starts before the walk, so the pet creeps along with its eyes already on the ground.
    m_desk.holdLook(sniffLookMs, 0, sniffLookDown);
    // Two creeping legs close in on the peg, from 0.32 to 0.22 of the leash, the second turned
    // half a radian to a random side. A sneeze or a suspicious scan ends them.
    walkLegs({ leashSpot(angle, sniffNear), leashSpot(angle + side * sniffTurn, sniffNearer) }, Route::creep,
        Route::creep, [this] {
            m_desk.trigger(m_desk.random() < sniffSneezes ? EyeGesture::sneeze : EyeGesture::scanSuspicious);
        });
}

void LeashBehaviours::sit()
{
    quietFor(sitQuietMs);
    Roam& roam = m_desk.roam();
    const DeskPoint peg = roam.leash().peg.value_or(DeskPoint {});
    const double half = roam.room.size / 2;
    const RoamBox b = roam.bounds();
    m_desk.afterWalk([this] {
        m_desk.trigger(EyeGesture::content);
        if (m_desk.random() < sitYawns)
            m_desk.later(sitYawnMs, [this] { m_desk.trigger(EyeGesture::yawn); });
    });
    // Aims the pet's centre at the peg itself; the bounds push it back in where the peg sits too
    // near an edge.
    roam.travelTo(clampTo(peg.x - half, b.l, b.r), clampTo(peg.y - half, b.t, b.b), Route::creep);
    m_desk.repace();
}

void LeashBehaviours::bat()
{
    quietFor(batQuietMs);
    Roam& roam = m_desk.roam();
    // A rope that is not pulled taut can be batted on the spot. Otherwise the pet first walks to
    // half the leash in its present direction to gain slack.
    if (!(roam.tension() > batWalkAbove)) {
        batNow();
        return;
    }
    const DeskPoint spot = leashSpot(angleToPet(), batReach);
    m_desk.afterWalk([this] { batNow(); });
    roam.travelTo(spot.x, spot.y, Route::line);
    m_desk.repace();
}

void LeashBehaviours::batNow()
{
    m_desk.trigger(EyeGesture::cheeky);
    // Half a turn from the direction peg to pet makes the eyes look back along the rope; the added
    // 0.25 below lowers the gaze a little.
    const double b = angleToPet() + pi;
    m_desk.holdLook(batLookMs, std::cos(b) * 0.8, std::sin(b) * 0.5 + 0.25);
    for (std::size_t i = 0; i < std::size(batSwatMs); ++i)
        m_desk.later(batSwatMs[i], [this, side = batSwatSide[i]] { batRope(side); });
    m_desk.later(batGiggleMs, [this] { m_desk.trigger(EyeGesture::giggle); });
}

bool LeashBehaviours::arc()
{
    const Roam& roam = m_desk.roam();
    const DeskPoint peg = roam.leash().peg.value_or(DeskPoint {});
    const double reach = arcReach * roam.leash().length;
    const double half = roam.room.size / 2;
    const double a0 = angleToPet();
    // With no spread this is the exact direction to the screen's middle, though a random number is
    // still drawn.
    const double away = awayAngle(0);
    double delta = away - a0;
    // Brings the difference into -pi to pi so that the pet takes the shorter way round. From 3 to
    // -3 rad the raw -6 becomes about +0.28, so it turns clockwise.
    while (delta > pi)
        delta -= 2 * pi;
    while (delta < -pi)
        delta += 2 * pi;
    const double sign = delta >= 0 ? 1 : -1;
    std::vector<DeskPoint> legs { leashSpot(a0, arcReach) };
    // Up to four steps of 0.42 rad, about 96 degrees in all, stopping at the first spot that the
    // bounds moved by more than half a pet.
    for (int i = 1; i <= arcSteps; ++i) {
        const double a = a0 + sign * i * arcStep;
        const DeskPoint spot = leashSpot(a, arcReach);
        // The screen's edge cut this spot off the circle.
        if (std::hypot(spot.x + half - (peg.x + std::cos(a) * reach), spot.y + half - (peg.y + std::sin(a) * reach))
            > half)
            break;
        legs.push_back(spot);
    }
    // Given up before the quiet time is set or a walk begun, so the caller can start something
    // else.
    if (legs.size() < arcLeastLegs)
        return false;
    quietFor(arcQuietMs);
    const Route later = roam.pace.style == MotionStyle::hop ? Route::hop : Route::line;
    walkLegs(std::move(legs), Route::line, later, [this] { m_desk.trigger(EyeGesture::sparkleExcited); });
    return true;
}

}
