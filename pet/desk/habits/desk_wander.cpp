/*
 * Decides what the pet does when left to itself and sets it moving. scheduleWander arms the timer,
 * and decide then tries a leash turn, a solo act, a sequence, a move, a small act and last a trip,
 * stopping at the first that takes the turn. Some solo acts leave a follow-up in m_afterRest, to
 * be fetched through takeAfterRest when the way there is done. While a sequence or trip runs,
 * steerClearOfCursor compares its end, kept in m_tripEnd, with the cursor and sends the pet
 * elsewhere or stops it.
 */
#include "pet/desk/habits/desk_wander.h"

#include "pet/ambient/power.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/life/desk_life.h"
#include "pet/desk/life/watch.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/temper.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/numbers.h"
#include "toolkit/random.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// A nap keeps the pet where it lies for 150 s and up to three minutes more.
constexpr std::int64_t napStayMs = 150'000;
constexpr int napStaySpreadMs = 180'000;
// A peek looks out over the edge it crept to.
constexpr std::int64_t peekLookMs = 2200;
constexpr double peekLookX = 0.9;
constexpr double peekLookY = 0.35;
// The solo turn's chances.
constexpr double sulkIrritation = 0.3;
constexpr double sulkChance = 0.55;
// moveContext uses the same limit to ask for calm moves.
constexpr double tiredEnergy = 0.3;
constexpr double napChance = 0.4;
// One turn in 125 on average, and then only if the hooks and the interrupts agree.
constexpr double errandChance = 0.008;
constexpr std::int64_t yawnAfterMs = 90'000;
constexpr double yawnChance = 0.3;
constexpr double peekMischief = 0.45;
constexpr double peekChance = 0.16;
// A trip goes to a liked place this often, when the pet leans neither way.
constexpr double favouriteChance = 0.3;
// A candidate spot is tried this many times before it is taken as it is.
constexpr int spotTries = 4;
constexpr double unwelcomeRadius = 0.8;
// A wander ends at least this many sizes clear of where the cursor rests.
constexpr double cursorClearance = 0.25;
// The cursor's smoothed place stands for the user for 20 minutes.
constexpr std::int64_t useCentreMs = 1'200'001;
// A clingy morning draws the pet to the user at least this much.
constexpr double clingyApproach = 0.6;
// Going near a point: a slow walk takes this much longer.
constexpr double slowWalk = 1.5;
// Counted in sizes from the cursor to the pet's middle, so the pet stops beside the cursor.
constexpr double runToYouGap = 1.6;

// The pause factor of a mood: excited pets act soon, groggy ones late.
double moodPause(EyeMood mood)
{
    // This multiplies the wait before the next turn, so values below 1 mean sooner.
    switch (mood) {
    case EyeMood::excited:
        return 0.5;
    case EyeMood::spooked:
        return 0.6;
    case EyeMood::alert:
        return 0.85;
    case EyeMood::relaxed:
    case EyeMood::dreamy:
        return 1.3;
    case EyeMood::gloomy:
    case EyeMood::cold:
        return 1.5;
    case EyeMood::groggy:
        return 1.8;
    case EyeMood::asleep:
    case EyeMood::squinting:
        return 1;
    }
    return 1;
}

MoveArea moveAreaOf(const RoamBox& box)
{
    return { box.l, box.t, box.r, box.b };
}

}

DeskWander::DeskWander(DeskLife& life)
    : m_life(life)
    , m_activeMs(life.now())
{
    // One more than is kept, because startMove inserts the new move before it drops the oldest.
    m_recentMoves.reserve(recentMoveCount + 1);
}

// ---- The wander timer ----

void DeskWander::scheduleWander()
{
    // A timer that finds a newer serial does nothing, so calling this again replaces the pending
    // wander instead of adding a second.
    const std::uint64_t serial = ++m_wanderSerial;
    const std::int64_t now = m_life.now();
    // While a nap's stay lasts, the timer is set for its end: with 160 s left the delay is 160,000
    // ms. Otherwise the roam gives a wait scaled by mood and temper.
    std::int64_t delay = m_soloAfterMs - now;
    if (delay < 1)
        delay = m_life.roam().waitMs(wanderScale());
    m_wanderArmed = true;
    m_wanderDueMs = now + delay;
    m_life.desk.after(delay, [this, serial] {
        if (serial != m_wanderSerial)
            return;
        m_wanderArmed = false;
        decide();
    });
}

void DeskWander::cancelWander()
{
    // The callback already handed to the desk is not withdrawn; the new serial makes it return
    // without deciding.
    ++m_wanderSerial;
    m_wanderArmed = false;
}

void DeskWander::decide()
{
    EyesModel& model = m_life.model;
    BehaviourDesk& acts = m_life.desk;
    if (acts.held() || m_life.roam().motion() != RoamMotion::rest || acts.onErrand()
        || model.mood() == EyeMood::asleep || model.ambient.inCall) {
        // The timer fires once, so a turn that cannot be used must arm the next one or the
        // wandering would stop.
        scheduleWander();
        return;
    }
    // Set ahead of the acts below, so a trip started in this turn goes at the tempo of the present
    // temper.
    m_life.roam().pace.tripTempo = tripTempo();
    // A solo act may still be on its way when the timer is armed here. Its follow-up arms the
    // timer again at the rest, and the serial makes this earlier one void.
    if ((hooks.leashTurn && hooks.leashTurn()) || soloTurn()) {
        scheduleWander();
        acts.repace();
        return;
    }
    if (const Temper* temper = m_life.temper()) {
        // A sequence that finds no room or would end under the cursor does not use up the turn:
        // the move below gets its chance.
        if (m_life.draw() < seqChanceFor(*temper) && m_life.desk.flourishAllowed() && startSequence(pickSequence(*temper))) {
            acts.repace();
            return;
        }
        // A started move has re-paced already.
        if (m_life.draw() < moveChanceFor(*temper) && m_life.desk.flourishAllowed() && startMoveFor())
            return;
    }
    // punctuate returns false when its draw picks no small act, and the trip is what remains.
    if (!punctuate())
        wanderTrip();
    acts.repace();
}

bool DeskWander::soloTurn()
{
    EyesModel& model = m_life.model;
    const std::int64_t now = m_life.now();
    // True keeps the turn: during a nap's stay decide only arms the timer again and starts nothing
    // else.
    if (now < m_soloAfterMs)
        return true;
    const Temper* temper = m_life.temper();
    if (!temper)
        return false;
    if (hooks.festivalHello && hooks.festivalHello())
        return true;
    // The draw is made only for an irritated pet, and a sulk that cannot start falls through to
    // the acts below.
    if (model.brain().irritation(now) > sulkIrritation && m_life.draw() < sulkChance && solo(Seq::sulk))
        return true;
    // A tired pet may nap or yawn but is kept from errands, revisits, tricks and peeks.
    const bool tired = temper->energy < tiredEnergy || model.leaveAlone();
    if (tired && m_life.draw() < napChance && solo(Seq::nap))
        return true;
    if (!tired && m_life.draw() < errandChance && hooks.errandAllowed && hooks.errandAllowed()) {
        const double roll = m_life.draw();
        if (model.interrupts().take(now, interruptWeight::soloTurn, roll, model.calm()) && hooks.startErrand
            && hooks.startErrand())
            return true;
    }
    if (!tired && hooks.revisitFind && hooks.revisitFind())
        return true;
    if (!tired && trickTurn())
        return true;
    // Moving m_activeMs forward puts the next yawn at least another 90 seconds off.
    if (now - m_activeMs > yawnAfterMs && m_life.draw() < yawnChance) {
        m_activeMs = now;
        model.trigger(EyeGesture::yawn);
        m_flourishes.startWiggle();
        return true;
    }
    // A peek that cannot start returns false, so decide goes on to its other acts.
    if (!tired && temper->mischief > peekMischief && m_life.draw() < peekChance)
        return solo(Seq::peek);
    return false;
}

// ---- The act at the next rest ----

std::function<void()> DeskWander::takeAfterRest()
{
    // The member is emptied as the act is handed over, so it cannot be fetched twice; movesAllowed
    // refuses moves until then.
    return std::exchange(m_afterRest, nullptr);
}

void DeskWander::dropAfterRest()
{
    m_afterRest = nullptr;
}

// ---- Sequences ----

bool DeskWander::solo(Seq seq)
{
    const DeskPoint centre = m_life.roam().centre();
    // Read before the sequence starts, because the pet will be elsewhere when the peek looks out.
    const bool toRight = m_life.desk.screenMidX() > centre.x;
    if (!startSequence(seq))
        return false;
    EyesModel& model = m_life.model;
    switch (seq) {
    case Seq::nap:
        // The stay is counted from the rest and not from the start of the way there. m_soloAfterMs
        // has to be set before scheduleWander, which takes its delay from it.
        m_afterRest = [this, &model] {
            model.trigger(EyeGesture::yawn);
            m_soloAfterMs = m_life.now() + napStayMs + m_life.random.nextInt(napStaySpreadMs);
            scheduleWander();
        };
        break;
    case Seq::peek:
        m_afterRest = [this, &model, toRight] {
            model.trigger(EyeGesture::curious);
            // A pet that set out left of the screen's middle looks to -0.9, one from the right to
            // 0.9.
            m_life.desk.holdLook(peekLookMs, toRight ? -peekLookX : peekLookX, peekLookY);
            scheduleWander();
        };
        break;
    case Seq::sulk:
        m_afterRest = [this, &model] {
            model.trigger(EyeGesture::grumpy);
            scheduleWander();
        };
        break;
    case Seq::pace:
    case Seq::pounce:
    case Seq::hopAcross:
    case Seq::settle:
        break;
    }
    return true;
}

bool DeskWander::startSequence(Seq seq)
{
    Roam& roam = m_life.roam();
    std::optional<DeskPoint> home;
    if (seq == Seq::nap) {
        const double s = m_life.size();
        home = m_life.habits().spots.home(m_life.now());
        // The learned home serves only off the leash and when the pet's middle would lie on an
        // area there. Without it, sequenceLegs lets the pet creep to the nearer side and drop to
        // the bottom.
        if (home && (roam.isLeashed() || !roam.areaAt(home->x + s / 2, home->y + s / 2)))
            home.reset();
    }
    std::vector<RoamLeg> legs = sequenceLegs(seq, roam, m_life.size(), m_life.random, home);
    // Only the end of the last leg is held against the cursor; the way there may pass it. No leg
    // has been handed to the roam yet, so refusing needs no undoing.
    if (legs.empty() || underCursor(legs.back().x, legs.back().y))
        return false;
    const RoamLeg first = legs.front();
    legs.erase(legs.begin());
    roam.setLegs(std::move(legs));
    roam.travelTo(first.x, first.y, first.route);
    // Taken after the legs are set and the first is under way, so it is the end of the whole
    // sequence and not of its first leg.
    m_tripEnd = tripEndOf(roam);
    return true;
}

Seq DeskWander::pickSequence(const Temper& temper)
{
    constexpr double settleBelowWake = 0.3;
    constexpr double paceMischief = 0.6;
    // A wake of 0.3 is an energy of 0.475; below that the pet settles whatever its mischief or
    // style.
    if (wakeOf(temper) < settleBelowWake)
        return Seq::settle;
    // The half that does not pace here still goes by style, so a mischievous floating pet paces
    // three times in four overall.
    if (temper.mischief > paceMischief && m_life.draw() < 0.5)
        return Seq::pace;
    switch (m_life.roam().pace.style) {
    case MotionStyle::hop:
    case MotionStyle::walk:
        return m_life.draw() < 0.5 ? Seq::hopAcross : Seq::pounce;
    case MotionStyle::floating:
    case MotionStyle::glide:
        return m_life.draw() < 0.5 ? Seq::pace : Seq::pounce;
    }
    return Seq::pounce;
}

double DeskWander::wakeOf(const Temper& temper)
{
    // Energy up to 0.25 gives 0, 0.7 gives 0.6 and 1 gives 1.
    return clampTo((temper.energy - 0.25) / 0.75, 0.0, 1.0);
}

double DeskWander::seqChanceFor(const Temper& temper)
{
    // A wake of 0.6 with a spark of 0.5 gives 1.1 * 0.22 * 1.5, about 0.36; with both at 0 it is
    // still 0.11.
    return clampTo((wakeOf(temper) + 0.5) * 0.22 * (temper.spark + 1), 0.0, 0.6);
}

double DeskWander::moveChanceFor(const Temper& temper)
{
    // The same pet gets 1.1 * 0.4 * 1.5 = 0.66, but decide draws for it only after no sequence
    // started.
    return clampTo((wakeOf(temper) + 0.5) * 0.4 * (temper.spark + 1), 0.0, 0.75);
}

// ---- Moves ----

bool DeskWander::movesAllowed() const
{
    const EyesModel& model = m_life.model;
    // An act waiting in m_afterRest belongs to a way already begun, so a move must not come
    // between them.
    return !m_life.desk.held() && !model.ambient.inCall && !model.ambient.quiet && !model.config.paused
        && !m_afterRest;
}

std::optional<MoveContext> DeskWander::moveContext() const
{
    const Temper* temper = m_life.temper();
    if (!temper)
        return std::nullopt;
    const EyesModel& model = m_life.model;
    const EyeStyle style = model.config.style;
    // Calm reaches further here than tired does in soloTurn: night counts too.
    return MoveContext {
        .style = styleSpec(style).motionStyle,
        .family = Moves::family(styleId(style)),
        .temperament = std::string(nameOf(model.behaviour().temperament)),
        .wake = wakeOf(*temper),
        .spark = temper->spark,
        .mischief = temper->mischief,
        .calm = temper->energy < tiredEnergy || model.leaveAlone() || model.ambient.isNight(),
        .mood = model.mood(),
        .lowPower = Power::flagging() > 0,
    };
}

bool DeskWander::startMoveFor()
{
    constexpr int picks = 3;
    if (!movesAllowed())
        return false;
    const std::optional<MoveContext> context = moveContext();
    if (!context)
        return false;
    // The moves tried this turn, newest first, then those played lately.
    std::array<Move, picks + recentMoveCount> avoid {};
    std::size_t tried = 0;
    for (int i = 0; i < picks; ++i) {
        // Copied afresh in each round, because the recent moves start one slot later for every
        // move already tried.
        std::copy(m_recentMoves.begin(), m_recentMoves.end(), avoid.begin() + static_cast<std::ptrdiff_t>(tried));
        const std::optional<Move> move
            = Moves::pick(*context, std::span<const Move>(avoid.data(), tried + m_recentMoves.size()), m_life.draw());
        if (!move)
            return false;
        // A plan may not fit where the pet stands; the next round then picks another, up to three
        // in all.
        if (startMove(*move))
            return true;
        // Shifting from the back keeps the tried moves whole while slot 0 is freed. It overwrites
        // the first recent move, which the copy at the top of the next round puts back behind
        // them.
        std::copy_backward(avoid.begin(), avoid.begin() + static_cast<std::ptrdiff_t>(tried),
            avoid.begin() + static_cast<std::ptrdiff_t>(tried + 1));
        avoid[0] = *move;
        ++tried;
    }
    return false;
}

bool DeskWander::startMove(Move move)
{
    if (m_life.desk.held())
        return false;
    Roam& roam = m_life.roam();
    std::optional<MovePlan> plan
        = Moves::plan(move, moveAreaOf(roam.moveArea()), m_life.random, roam.x(), roam.y(), m_life.size());
    if (!plan)
        return false;
    roam.startMove(std::move(*plan));
    // Remembered only once it has started, so a move that did not fit is not avoided in later
    // turns.
    m_recentMoves.insert(m_recentMoves.begin(), move);
    if (m_recentMoves.size() > recentMoveCount)
        m_recentMoves.pop_back();
    m_life.desk.repace();
    return true;
}

bool DeskWander::canStart(Move move) const
{
    const Roam& roam = m_life.roam();
    // Whether a move fits depends on where the pet stands, not on its draws: a source of
    // its own leaves the pet's draws as they were.
    Random draws(1);
    return Moves::plan(move, moveAreaOf(roam.moveArea()), draws, roam.x(), roam.y(), m_life.size()).has_value();
}

void DeskWander::moveNow(const std::string& key)
{
    cancelWander();
    // Through the desk, so an errand under way ends rather than strands.
    m_life.desk.dropAfterRest();
    std::optional<Move> move;
    if (!key.empty())
        move = moveNamed(key);
    else if (const std::optional<MoveContext> context = moveContext())
        move = Moves::pick(*context, m_recentMoves, m_life.draw());
    // movesAllowed is not asked, so a requested move also plays in a call or while quiet. A held
    // pet, an unknown key or a move without room ends in the confused look.
    if (!move || !startMove(*move))
        m_life.model.trigger(EyeGesture::confused);
    // The timer was cancelled at the top and has to be armed again whether or not the move
    // started.
    scheduleWander();
    m_life.desk.repace();
}

// ---- Small acts and travels ----

bool DeskWander::punctuate()
{
    // One draw serves all the cases: a hopping pet hops below 0.25 and wiggles from there to 0.35,
    // so it acts 35 times in 100.
    const double a = m_life.draw();
    const MotionStyle style = m_life.roam().pace.style;
    const bool hop = style == MotionStyle::hop;
    const bool walk = style == MotionStyle::walk;
    if ((hop && a < 0.25) || (walk && a < 0.12)) {
        hopInPlace();
        // The hop is a travel and leaves the timer alone; the flourishes below do not travel and
        // arm it here.
        return true;
    }
    if ((hop && a < 0.35) || (walk && a < 0.17))
        m_flourishes.startWiggle();
    else if ((style == MotionStyle::glide && a < 0.06) || (style == MotionStyle::floating && a < 0.08))
        m_flourishes.startSpin();
    else
        return false;
    scheduleWander();
    return true;
}

void DeskWander::wanderTrip()
{
    Roam& roam = m_life.roam();
    const double h = m_life.size() / 2;
    const Lean leaning = lean();
    const DeskPoint use = useCentre();
    const bool neutral = leaning.avoid <= 0 && leaning.approach <= 0;
    const std::int64_t now = m_life.now();

    // A liked place off the areas or under the cursor is passed over, and the trip then finds its
    // spot as usual.
    if (neutral && !roam.isLeashed() && m_life.draw() < favouriteChance) {
        const double r = m_life.draw();
        if (const std::optional<DeskPoint> favourite = m_life.habits().spots.favourite(now, r);
            favourite && roam.areaAt(favourite->x + h, favourite->y + h) && !underCursor(favourite->x, favourite->y)) {
            roam.travelTo(favourite->x, favourite->y);
            m_tripEnd = tripEndOf(roam);
            return;
        }
    }
    const std::optional<DeskPoint> spot = clearSpot(leaning, use);
    if (!spot) {
        // Nowhere clear of the cursor came up: the pet stays for this turn.
        scheduleWander();
        return;
    }
    if (neutral) {
        roam.travelTo(spot->x, spot->y);
        m_tripEnd = tripEndOf(roam);
        return;
    }
    const DeskPoint centre = roam.centre();
    const double r1 = m_life.draw();
    const double r2 = m_life.draw();
    // Spots are top-left corners while the trip is judged between middles, hence the half size
    // added.
    const Trip trip = Closeness::trip(use, leaning, centre, { spot->x + h, spot->y + h }, m_life.size(), r1, r2);
    roam.travelTo(spot->x, spot->y, trip.creep ? std::optional(Route::creep) : std::nullopt, trip.speed);
    m_tripEnd = tripEndOf(roam);
    if (trip.lookBack) {
        const double vx = centre.x - use.x;
        const double vy = centre.y - use.y;
        // The floor of 1 keeps the division sound when the pet's middle is right on that point.
        const double d = std::max(std::hypot(vx, vy), 1.0);
        // The look is held for as long as the trip takes: 1.25 s become 1250 ms.
        const auto ms = static_cast<std::int64_t>(roundHalfAway(roam.travel().duration * 1000));
        m_life.desk.holdLook(ms, 0.9 * vx / d, 0.9 * vy / d);
    }
}

std::optional<DeskPoint> DeskWander::clearSpot(const Lean& leaning, DeskPoint use)
{
    const double h = m_life.size() / 2;
    Roam& roam = m_life.roam();
    // The user's place is a middle and the spot a corner, so half a size comes off.
    DeskPoint spot = roam.pickSpot(leaning, use.x - h, use.y - h);
    for (int tries = 1; tries < spotTries && unwelcome(spot.x, spot.y); ++tries)
        spot = roam.pickSpot(leaning, use.x - h, use.y - h);
    // After four picks a busy or disliked spot is taken all the same; one under the cursor is
    // refused, and the caller has to handle the empty result.
    if (underCursor(spot.x, spot.y))
        return std::nullopt;
    return spot;
}

DeskPoint DeskWander::tripEndOf(const Roam& roam)
{
    // Queued legs come first, as the last of them is where the pet will finally stop; a pending
    // target goes before the travel under way.
    if (!roam.legs().empty())
        return { roam.legs().back().x, roam.legs().back().y };
    return roam.pendingTarget().value_or(roam.travel().to);
}

void DeskWander::steerClearOfCursor()
{
    Roam& roam = m_life.roam();
    if (!m_tripEnd)
        return;
    if (roam.motion() != RoamMotion::travel || tripEndOf(roam) != *m_tripEnd) {
        // That trip ended, or something else moves the pet now.
        m_tripEnd.reset();
        return;
    }
    if (!underCursor(m_tripEnd->x, m_tripEnd->y))
        return;
    // The old legs must go before the new trip starts, or tripEndOf would still give the old end.
    roam.setLegs({});
    if (const std::optional<DeskPoint> spot = clearSpot(lean(), useCentre())) {
        roam.travelTo(spot->x, spot->y);
        m_tripEnd = tripEndOf(roam);
        return;
    }
    // With no clear spot the trip is given up where the pet is now, so the timer is armed here for
    // another turn.
    roam.put(roam.x(), roam.y());
    m_tripEnd.reset();
    scheduleWander();
}

bool DeskWander::underCursor(double x, double y) const
{
    const std::optional<DeskPoint>& cursor = m_life.watch.lastCursor();
    if (!cursor)
        return false;
    const double s = m_life.size();
    // For a pet of 100 points the margin is 25, so the cursor blocks a spot within a square 150
    // points wide, edges included.
    const auto covers = [&cursor, s](double left, double top, double margin) {
        return cursor->x >= left - margin && cursor->x <= left + s + margin && cursor->y >= top - margin
            && cursor->y <= top + s + margin;
    };
    // A cursor on the pet is the user at the pet, not at a window beside it.
    const Roam& roam = m_life.roam();
    return covers(x, y, cursorClearance * s) && !covers(roam.x(), roam.y(), 0);
}

bool DeskWander::unwelcome(double x, double y) const
{
    const std::int64_t now = m_life.now();
    const double s = m_life.size();
    if (underCursor(x, y) || m_life.habits().spots.unwelcome(now, x, y, unwelcomeRadius * s))
        return true;
    const double cx = x + s / 2;
    const double cy = y + s / 2;
    const std::optional<int> i = m_life.roam().areaAt(cx, cy);
    // The heat map goes by area, so a middle that lies on none cannot be busy.
    if (!i)
        return false;
    const DeskRect& area = m_life.roam().room.areas[static_cast<std::size_t>(*i)];
    // The place is given as a share of the area: 300 points into one 1200 wide is 0.25.
    return m_life.watch.heat().isBusy(*i, (cx - area.x) / area.w, (cy - area.y) / area.h);
}

void DeskWander::goNear(Route route, double px, double py, double k, bool slow)
{
    const double s = m_life.size();
    const DeskPoint c = m_life.roam().centre();
    const double dx = c.x - px;
    const double dy = c.y - py;
    // With the pet's middle on the point there is no direction: the floor avoids dividing by zero
    // and the target becomes the point itself.
    const double n = std::max(std::hypot(dx, dy), 0.001);
    const RoamBox area = m_life.roam().moveArea();
    // The pet stops on the side it comes from. With a size of 100, the point at x 500, the pet's
    // middle level with it at 900 and k at 1.6, the middle aims for 660 and the left edge for 610,
    // then the area limits it.
    const double tx = clampTo(px + dx / n * s * k - s / 2, area.l, area.r);
    const double ty = clampTo(py + dy / n * s * k - s / 2, area.t, area.b);
    m_life.roam().travelTo(tx, ty, route, slow ? slowWalk : 1);
}

bool DeskWander::runToYou()
{
    const std::optional<DeskPoint>& cursor = m_life.watch.cursor();
    if (!cursor || m_life.desk.held() || m_life.desk.leashOn())
        return false;
    goNear(Route::hop, cursor->x, cursor->y, runToYouGap);
    return true;
}

void DeskWander::hopInPlace()
{
    m_life.roam().travelTo(m_life.roam().x(), m_life.roam().y(), Route::hop);
}

Lean DeskWander::lean() const
{
    const Temper* temper = m_life.temper();
    Lean leaning = temper ? Lean::of(temper->feelings) : Lean {};
    // The morning can raise the approach to 0.6 but not lower it, and it leaves a pet that avoids
    // the user alone.
    if (m_life.model.morning() == Morning::clingy && leaning.avoid == 0)
        leaning.approach = std::max(leaning.approach, clingyApproach);
    return leaning;
}

DeskPoint DeskWander::useCentre() const
{
    const Closeness& closeness = m_life.watch.closeness();
    // A lastSeenAt of 0 stands for no sighting yet. Without a recent one the middle of the first
    // area stands in, and without areas the middle of the desk.
    if (closeness.lastSeenAt != 0 && m_life.now() - closeness.lastSeenAt < useCentreMs)
        return { closeness.smoothX, closeness.smoothY };
    const RoamRoom& room = m_life.roam().room;
    if (!room.areas.empty()) {
        const DeskRect& first = room.areas.front();
        return { first.x + first.w / 2, first.y + first.h / 2 };
    }
    return { room.deskW / 2, room.deskH / 2 };
}

double DeskWander::wanderScale() const
{
    const EyesModel& model = m_life.model;
    const Temper* temper = m_life.temper();
    // Full wake and spark give 0.8 * 0.45 = 0.36, while a drowsy pet without spark waits 1.6 times
    // as long.
    const double t = temper ? (1.6 - 0.8 * wakeOf(*temper)) * (1 - 0.55 * temper->spark) : 1.0;
    const double w = m_atWork ? 1.6 : 1.0;
    return moodPause(model.mood()) * t * w * model.nudge().pace;
}

double DeskWander::tripTempo() const
{
    const double f = m_life.roam().pace.style == MotionStyle::floating ? 1.7 : 1.0;
    const Temper* temper = m_life.temper();
    if (!temper)
        return f;
    // Full wake and spark give 0.9 * 0.7 = 0.63 and none of either 1.5, before the floating factor
    // and the nudge. Without a temper the nudge is left out as well.
    return f * (1.5 - 0.6 * wakeOf(*temper)) * (1 - 0.3 * temper->spark) * m_life.model.nudge().pace;
}

void DeskWander::stepFlourish(double dt)
{
    m_flourishes.step(dt, m_life.model.drive());
}

}
