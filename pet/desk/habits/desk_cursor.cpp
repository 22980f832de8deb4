/*
 * Feeds each cursor sample to the heat map, to the play detector and to the pet's sense of
 * closeness, and turns the outcome into movement. see() handles new positions and tick() lets time
 * alone bring an invitation. Answers to invitations are rarer, as they pass mayPlay() and the
 * interrupt budget; the small steps of onPointer() need a resting pet. Both cancel wandering
 * before they move the pet.
 */
#include "pet/desk/habits/desk_cursor.h"

#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/life/desk_life.h"
#include "pet/desk/habits/desk_wander.h"
#include "pet/desk/motion/roam.h"
#include "pet/desk/life/watch.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/temper.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// The heat map counts at most two seconds of dwell per sample.
constexpr std::int64_t longestDwellMs = 2000;
// Steps shorter than this share of the size are not taken.
constexpr double shortestStep = 0.1;
// How near the cursor each answer goes, in sizes.
constexpr double inspectGap = 1.6;
constexpr double stalkGap = 1.5;
constexpr double pounceGap = 1.05;
constexpr double settleGap = 1.5;
// Losing interest: a look toward the cursor, then a glance away.
constexpr std::int64_t abandonLookMs = 900;
constexpr double abandonLookX = 0.8;
constexpr std::int64_t abandonGlanceMs = 1100;
// A pet that settled beside the cursor stays a minute at least.
constexpr std::int64_t settleStayMs = 60'000;

}

DeskCursor::DeskCursor(DeskLife& life, DeskWander& wander)
    : m_life(life)
    , m_wander(wander)
{
}

void DeskCursor::see(double x, double y)
{
    // Stored first, because mayPlay() and answerInvite() read the cursor back from the watch.
    m_life.watch.see({ x, y });
    m_wander.steerClearOfCursor();
    heatSee(x, y);
    const DeskPoint c = m_life.roam().centre();
    if (const std::optional<Invite> invite = m_play.see(m_life.now(), x, y, c.x, c.y, m_life.size()))
        answerInvite(*invite);
    // Comes after the invitation, so its check for rest sees any movement an answer has just
    // started.
    onPointer(x, y);
    m_life.desk.repace();
}

void DeskCursor::tick()
{
    if (!m_life.watch.cursor())
        return;
    const DeskPoint c = m_life.roam().centre();
    if (const std::optional<Invite> invite = m_play.tick(m_life.now(), c.x, c.y, m_life.size()))
        answerInvite(*invite);
}

void DeskCursor::heatSee(double x, double y)
{
    const std::int64_t now = m_life.now();
    // The time since the last sample is credited to the new position. The first sample has nothing
    // to measure from and gives 0; 350 ms give 0.35 seconds, and a pause of 5 seconds gives 2.
    const double seconds
        = m_heatMs == 0 ? 0.0 : static_cast<double>(std::min(now - m_heatMs, longestDwellMs)) / 1000;
    // Moves on even when the cursor is outside the areas, so time spent there isn't credited to
    // the next area entered.
    m_heatMs = now;
    const std::optional<int> i = m_life.roam().areaAt(x, y);
    // A clock set back gives no dwell.
    if (!i || !(seconds > 0))
        return;
    const DeskRect& area = m_life.roam().room.areas[static_cast<std::size_t>(*i)];
    // The position is stored as a share of the area: x = 300 in an area starting at 100 and 800
    // wide gives 0.25.
    m_life.watch.heat().see(*i, now, (x - area.x) / area.w, (y - area.y) / area.h, seconds);
}

void DeskCursor::onPointer(double x, double y)
{
    const std::int64_t now = m_life.now();
    // Must be worked out before the time of the last sample is overwritten on the next line.
    const bool fresh = isFresh(now, m_cursorMs);
    m_cursorMs = now;
    Closeness& closeness = m_life.watch.closeness();
    // Samples are recorded even when the pet may not move, so the history has no holes once it
    // may.
    closeness.see(now, fresh, x, y);
    if (!nearAllowed())
        return;
    const Lean lean = m_wander.lean();
    if (lean.avoid <= 0 && lean.approach <= 0)
        return;
    const double size = m_life.size();
    const DeskPoint c = m_life.roam().centre();
    // Drawn into named values because C++ doesn't fix the order in which arguments are evaluated;
    // this keeps the sequence of draws repeatable.
    const double r1 = m_life.draw();
    const double r2 = m_life.draw();
    const std::optional<NearStep> step = closeness.react(now, fresh, lean, c.x, c.y, r1, r2, size);
    if (!step)
        return;
    Roam& roam = m_life.roam();
    const RoamBox area = roam.moveArea();
    // The step names the pet's centre, while travel uses its top left corner, hence half a size
    // less. With size 120 a step to 500 becomes 440, then is held inside the area the pet may move
    // in.
    const double tx = clampTo(step->x - size / 2, area.l, area.r);
    const double ty = clampTo(step->y - size / 2, area.t, area.b);
    // Measured after clamping, so a pet already pressed against the edge doesn't start a pointless
    // walk. At size 120 the horizontal and vertical parts must add up to at least 12.
    if (std::abs(tx - roam.x()) + std::abs(ty - roam.y()) < shortestStep * size)
        return;
    m_wander.cancelWander();
    switch (step->kind) {
    case NearKind::approach:
        roam.travelTo(tx, ty, std::nullopt, step->speed);
        m_life.desk.afterWalk([this] { m_life.model.engine().greetSoon(); });
        break;
    case NearKind::sidle:
    case NearKind::follow:
        roam.travelTo(tx, ty, Route::line, step->speed);
        break;
    }
    m_life.desk.repace();
}

bool DeskCursor::nearAllowed() const
{
    const EyesModel& model = m_life.model;
    return m_wander.movesAllowed() && m_life.roam().motion() == RoamMotion::rest && !model.peekaboo().isRunning()
        && model.mood() != EyeMood::asleep && m_life.now() >= m_life.desk.leashQuietUntilMs();
}

bool DeskCursor::mayPlay() const
{
    const EyesModel& model = m_life.model;
    const BehaviourDesk& acts = m_life.desk;
    // The cursor and the temper are tested here because answerInvite() dereferences both without
    // checking again.
    return m_life.watch.cursor() && m_life.now() - m_inviteMs >= inviteGapMs && !acts.held()
        && m_life.roam().motion() == RoamMotion::rest && !m_wander.hasAfterRest() && !acts.onErrand()
        && !acts.friendVisiting() && !model.leaveAlone() && !model.ambient.inCall && !model.ambient.quiet
        && !model.config.paused && model.mood() != EyeMood::asleep && m_wander.lean().avoid <= 0 && m_life.temper();
}

void DeskCursor::answerInvite(Invite invite)
{
    if (!mayPlay())
        return;
    EyesModel& model = m_life.model;
    const std::int64_t now = m_life.now();
    const double roll = m_life.draw();
    // A refusal leaves m_inviteMs alone, so an invitation turned down here doesn't start the
    // waiting time before the next.
    if (!model.interrupts().take(now, interruptWeight::cursorPlay, roll, model.calm()))
        return;
    m_inviteMs = now;
    m_wander.cancelWander();
    const Temper& temper = *m_life.temper();
    const double r = m_life.draw();
    const PlayBack answer = habits::playBack(nameOf(model.behaviour().temperament), invite, temper.energy, temper.mischief, r);
    const DeskPoint cursor = *m_life.watch.cursor();
    switch (answer) {
    case PlayBack::inspect:
        model.trigger(EyeGesture::curious);
        m_wander.goNear(Route::line, cursor.x, cursor.y, inspectGap, true);
        m_life.desk.afterWalk([this] { m_life.model.trigger(EyeGesture::scanSuspicious); });
        break;
    case PlayBack::stalk:
        model.trigger(EyeGesture::scanSuspicious);
        m_wander.goNear(Route::creep, cursor.x, cursor.y, stalkGap);
        m_wander.setAfterRest([this, cursor] {
            // The creep takes time, so the pounce aims at where the cursor is now, and at its
            // place when invited only if none is known any more.
            const DeskPoint at = m_life.watch.cursor().value_or(cursor);
            m_wander.goNear(Route::pounce, at.x, at.y, pounceGap);
            m_life.desk.afterWalk([this] { m_life.model.trigger(EyeGesture::giggle); });
        });
        break;
    case PlayBack::abandon:
        m_life.desk.holdLook(abandonLookMs, cursor.x > m_life.roam().centre().x ? abandonLookX : -abandonLookX, 0);
        // Wandering was cancelled above and this answer starts no walk, so it is scheduled again
        // here. The glance comes at 1100 ms, after the 900 ms look toward the cursor has ended.
        m_wander.scheduleWander();
        m_life.desk.later(abandonGlanceMs, [this] {
            m_life.model.trigger(m_life.draw() < 0.5 ? EyeGesture::glanceAway : EyeGesture::bored);
        });
        break;
    case PlayBack::settle:
        m_wander.goNear(Route::line, cursor.x, cursor.y, settleGap, true);
        m_life.desk.afterWalk([this] {
            m_life.model.trigger(EyeGesture::content);
            // The time is read when the walk ends, so the minute counts from arrival and not from
            // the invitation.
            m_wander.stayUntil(m_life.now() + settleStayMs);
        });
        break;
    }
    m_life.desk.repace();
}

}
