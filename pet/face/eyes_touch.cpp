/*
 * Turns taps, strokes, holds, throws and wall hits into gestures, spoken lines and remembered
 * moments. Small trackers first judge from place and time whether a touch counts, then weighted
 * tables and the tap stage choose the face. The EyesModel handlers share the brain, m_mind and
 * m_nowMs. They read sleepiness and crossness before they record the touch, because recording
 * changes the state those answers come from. Double taps, peekaboo and landings are finished later
 * by their step methods.
 */
#include "pet/face/eyes_touch.h"

#include "pet/core/feelings.h"
#include "pet/core/moment.h"
#include "pet/face/eyes_model.h"
#include "pet/gestures/generated/expressions.h"
#include "pet/mind/growth.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/temper_store.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

namespace pemmo {

namespace {

using G = EyeGesture;

// Weights are relative within a table and need not add up to a fixed sum.
struct Weighted {
    EyeGesture gesture;
    double weight;
};

constexpr std::array<Weighted, 4> asleepFaces { { { G::dreamSmile, 3 }, { G::sleepGiggle, 2 },
    { G::contentSigh, 2 }, { G::sleepShift, 1 } } };
// Used for the first two strokes of a cross pet; from the third on it gets the ordinary tables.
constexpr std::array<Weighted, 2> crossFaces { { { G::grumpy, 3 }, { G::sideEye, 2 } } };
// The last entry is the proud pet's own.
constexpr std::array<Weighted, 5> firstFaces { { { G::content, 3 }, { G::happy, 2 }, { G::bashful, 2 },
    { G::slowBlink, 1 }, { G::smug, 2 } } };
// The yawn's weight depends on tiredness and is set when picking.
constexpr std::array<Weighted, 5> longFaces { { { G::slowBlink, 3 }, { G::smitten, 2 }, { G::content, 2 },
    { G::loveStruck, 1 }, { G::yawn, 1 } } };
// The longest table. StrokeFaces::pick copies entries into an array of seven, so a longer table
// needs a larger array there.
constexpr std::array<Weighted, 7> middleFaces { { { G::smitten, 2 }, { G::bashful, 2 }, { G::giggle, 2 },
    { G::slowBlink, 2 }, { G::content, 1 }, { G::happy, 1 }, { G::loveStruck, 1 } } };

// How the temperament leans the weight of one face.
double leanOf(Temperament temperament, EyeGesture gesture)
{
    // The factor multiplies the table's weight: for a playful pet the giggle in middleFaces goes
    // from 2 to 5, while the other faces keep theirs.
    switch (temperament) {
    case Temperament::playful:
    case Temperament::curious:
        return gesture == G::giggle ? 2.5 : 1;
    case Temperament::affectionate:
    case Temperament::gentle:
    case Temperament::friendly:
        return gesture == G::smitten || gesture == G::loveStruck ? 2 : 1;
    case Temperament::sleepy:
    case Temperament::calm:
    case Temperament::dreamy:
        return gesture == G::slowBlink || gesture == G::yawn ? 2 : 1;
    case Temperament::proud:
        return 1;
    }
    return 1;
}

constexpr std::array<EyeGesture, 6> helloTaps { G::blink, G::doubleBlink, G::peek, G::curious, G::wideSurprise,
    G::earTwitch };
// Serves both the play stage and the game ending of a tap streak.
constexpr std::array<EyeGesture, 12> playTaps { G::winkLeft, G::winkRight, G::giggle, G::laugh, G::happy, G::cheeky,
    G::sparkleExcited, G::crossEyed, G::zany, G::smug, G::tailFlick, G::dizzySpiral };
constexpr std::array<EyeGesture, 8> pesteredTaps { G::squint, G::sideEye, G::grumpy, G::rollEyes, G::headShake,
    G::deepSigh, G::confused, G::bored };
constexpr std::array<EyeGesture, 6> grumpTaps { G::angryGlare, G::grumpy, G::sideEye, G::headShake, G::disgusted,
    G::rollEyes };
constexpr std::array<EyeGesture, 6> tuneOutTaps { G::glanceAway, G::bored, G::yawn, G::deepSigh, G::shrug,
    G::slowBlink };

}

// Draws one face by weight. n is the number of strokes already answered in this series, and the
// excluded face, the last one shown, is left out so that it does not come twice running.
EyeGesture StrokeFaces::pick(bool asleep, int n, Temperament temperament, bool cross,
    std::optional<EyeGesture> excluded, bool tired, double r)
{
    // The first stroke on a sleeping pet peeks without a draw, even if peek was the last face.
    if (asleep && n == 0)
        return G::peek;
    std::span<const Weighted> table;
    std::size_t count = 0;
    // Sleep goes before crossness, and crossness before the stroke count. An awake, calm pet uses
    // firstFaces for n = 0, middleFaces for 1 and 2, and longFaces from 3.
    if (asleep)
        table = asleepFaces;
    else if (cross && n < 2)
        table = crossFaces;
    else if (n == 0)
        table = firstFaces;
    else if (n > 2)
        table = longFaces;
    else
        table = middleFaces;
    count = table.size();
    // Tables are told apart by their address. Shortening the count hides the final entry, so the
    // proud face has to stay last in firstFaces.
    if (table.data() == firstFaces.data() && temperament != Temperament::proud)
        count -= 1;

    std::array<Weighted, 7> entries {};
    std::size_t used = 0;
    double total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Weighted entry = table[i];
        if (excluded == entry.gesture)
            continue;
        // The lean below still applies on top: a tired, sleepy pet's yawn weighs 3 * 2 = 6.
        if (entry.gesture == G::yawn && table.data() == longFaces.data())
            entry.weight = tired ? 3 : 1;
        entry.weight *= leanOf(temperament, entry.gesture);
        total += entry.weight;
        entries[used++] = entry;
    }
    // With nothing left after the exclusion, repeating a face is preferred to showing none.
    if (used == 0)
        return table[count - 1].gesture;
    // For crossFaces with nothing excluded the total is 5. r = 0.5 leaves 2.5, which grumpy's 3
    // uses up; r = 0.7 leaves 3.5, so 0.5 remains and sideEye is taken.
    double left = (std::isfinite(r) ? r : 0.0) * total;
    for (std::size_t i = 0; i < used; ++i) {
        left -= entries[i].weight;
        if (left <= 0)
            return entries[i].gesture;
    }
    // Reached when r is above 1 or rounding leaves a small rest.
    return entries[used - 1].gesture;
}

// Recognises a stroke as back and forth movement: it needs enough changes of direction and enough
// length before it answers true.
bool StrokeTracker::moved(QPointF point, std::int64_t wallMs, QSizeF box)
{
    // atMs is set at the start of a stroke and not by later moves, so the limit covers the whole
    // stroke, not the pause between two points.
    if (!last || wallMs - atMs >= restartAfterMs) {
        reset();
        last = point;
        atMs = wallMs;
        return false;
    }
    const QPointF v = point - *last;
    last = point;
    const double distance = std::hypot(v.x(), v.y());
    // The point was already stored above, so steps shorter than minMove are forgotten and do not
    // add up to a stroke.
    if (distance < minMove)
        return false;
    length += distance;
    // Headings are 1 and -1 sideways, 2 and -2 up and down, so opposite ones are each other's
    // negative. Moving by (5, -3) gives 1 and then by (-6, 1) gives -1, a reversal; a turn from
    // sideways to upwards is none.
    const int heading = std::abs(v.x()) >= std::abs(v.y()) ? (v.x() >= 0 ? 1 : -1) : (v.y() >= 0 ? 2 : -2);
    if (heading == -direction)
        ++reversals;
    direction = heading;
    if (reversals >= reversalsNeeded && length >= lengthNeeded(box)) {
        // Starts again from nothing, so one long rub is answered once per full stroke and not at
        // each further point.
        reset();
        return true;
    }
    return false;
}

// atMs can stay as it is, because an empty last point makes the next move start a new stroke
// anyway.
void StrokeTracker::reset()
{
    last.reset();
    length = 0;
    reversals = 0;
    direction = 0;
}

double StrokeTracker::lengthNeeded(QSizeF box)
{
    // The shorter side counts: a box of 100 by 80 needs 80 * 0.484, about 38.7.
    return std::min(box.width(), box.height()) * 0.22 * 2.2;
}

bool FingerTouch::press(QPointF point, std::int64_t wallMs, QSizeF box)
{
    const bool stroked = m_stroke.moved(point, wallMs, box);
    m_point = point;
    m_released = false;
    return stroked;
}

void FingerTouch::release()
{
    // The point is kept so that the eyes can ease away from it; step clears it once the follow has
    // faded.
    m_released = true;
    m_stroke.reset();
}

void FingerTouch::drop()
{
    // Unlike release, this lets go at once, without easing.
    m_point.reset();
    m_follow = 0;
}

void FingerTouch::step(bool enabled, double dt)
{
    // The eyes follow a finger with a time constant of 1/8 s and let go below 2 %.
    constexpr double rate = 8;
    constexpr double letGoBelow = 0.02;
    const double target = enabled && m_point && !m_released ? 1.0 : 0.0;
    // The exponential makes the easing independent of the frame rate. At 60 frames a second about
    // 12.5 % of the remaining gap closes per frame, and a full follow fades below 2 % in roughly
    // half a second.
    m_follow += (target - m_follow) * (1 - std::exp(-rate * dt));
    if (target == 0 && m_follow < letGoBelow) {
        m_follow = 0;
        m_released = false;
        m_point.reset();
    }
}

CuddleCount::Start CuddleCount::begin(std::int64_t nowMs, bool idle)
{
    const std::int64_t since = nowMs - m_lastMs;
    const bool fresh = since >= freshAfterMs;
    // After a long enough pause a stroke counts even in the middle of a gesture; within a series
    // it must not come too soon and needs an idle pet.
    if (!fresh && (since < soonestMs || !idle))
        return Start::refused;
    if (fresh)
        m_strokes = 0;
    // Refused strokes return earlier and do not move this time, so the gap is measured from the
    // last accepted one.
    m_lastMs = nowMs;
    return fresh ? Start::fresh : Start::continued;
}

void CuddleCount::shown(EyeGesture face)
{
    // Call after picking the face: pick needs the last face and the stroke count as they were
    // before this stroke.
    m_lastFace = face;
    m_strokes += 1;
}

bool DoubleTap::due(std::int64_t nowMs)
{
    // Zero means that no double tap is pending. Clearing the time below makes each arming answer
    // true once.
    if (m_atMs == 0 || nowMs < m_atMs)
        return false;
    m_atMs = 0;
    return true;
}

namespace touch {

std::span<const EyeGesture> tapCandidates(TapStage stage, std::optional<TapEnding> ending)
{
    switch (stage) {
    case TapStage::hello:
        return helloTaps;
    case TapStage::play:
        return playTaps;
    case TapStage::pestered:
        return pesteredTaps;
    case TapStage::done:
        break;
    }
    // A finished streak continues here. Without an ending yet, or with one that is neither grump
    // nor game, the pet tunes out.
    if (ending == TapEnding::grump)
        return grumpTaps;
    if (ending == TapEnding::game)
        return playTaps;
    return tuneOutTaps;
}

void playable(std::span<const EyeGesture> candidates, const std::optional<ChannelSet>& channels,
    std::vector<EyeGesture>& out)
{
    // The caller's vector is emptied first and may stay empty; onTap then falls back to a blink.
    // Missing channels mean no restriction.
    out.clear();
    for (const EyeGesture gesture : candidates) {
        if (!channels || capability::playableWith(gesture, *channels))
            out.push_back(gesture);
    }
}

BodyParts bodyPartsOf(const std::optional<ChannelSet>& channels)
{
    if (!channels)
        return {};
    const auto has = [&](Channel channel) { return channels->test(indexOf(channel)); };
    return { has(Channel::armLeft) || has(Channel::armRight), has(Channel::legLeft) || has(Channel::legRight),
        has(Channel::tail) };
}

}

namespace {

// Infinity becomes 0 like NaN and is not clamped to 1, so a broken strength reads as no strength.
double finiteUnit(double v)
{
    return clampTo(finiteOr(v, 0.0), 0.0, 1.0);
}

}

// A held pet, or one still within its awake time, is not sleepy however tired. Callers ask before
// they touch or rouse the brain, which may change the answer.
bool EyesModel::sleepyToTouch() const
{
    const PetBrain& b = brain();
    return wasTired() && !b.held && m_nowMs >= b.awakeUntil;
}

void EyesModel::wakeFromBubble(EyeGesture gesture)
{
    m_mind.remember(Moment::woken);
    m_mind.touched();
    // Passes true for tired without asking wasTired, since the bubble belonged to a sleeping pet.
    brain().touch(m_nowMs, true);
    m_mind.saveBrain();
    m_sleepUntilMs = 0;
    trigger(gesture);
}

void EyesModel::touchBrain()
{
    brain().touch(m_nowMs, wasTired());
    m_mind.saveBrain();
}

void EyesModel::tapAt(double x, double y)
{
    // The bubble's area is the middle 76 % of the width and the lower 65 % of the height. A NaN
    // fails these comparisons and counts as an ordinary tap.
    const bool onBubble = x >= 0.12 && x <= 0.88 && y >= 0.35 && y <= 1;
    const std::optional<SnotBubble>& snot = m_bubbles.snot();
    if (snot && !snot->poppedAt && onBubble)
        popSnot();
    else
        onTap();
}

void EyesModel::onTap()
{
    syncPet();
    const bool pair = m_taps.pairAt(m_nowMs);
    // During peekaboo a tap belongs to the game: it is remembered but does not count in the tap
    // streak.
    if (m_peekaboo.isRunning()) {
        m_mind.touched();
        m_mind.remember(Moment::tap);
        touchBrain();
        if (const std::optional<EyeGesture> shown = m_peekaboo.tapped(m_nowMs))
            trigger(*shown);
        return;
    }
    const bool wishShown = asking();
    // The second tap of a pair just arms the double tap, and stepDouble starts the game once it is
    // due. While a wish is shown the pair is ignored, so that the tap can answer the wish.
    if (pair && !wishShown) {
        m_doubleTap.arm(m_nowMs);
        m_body.breath.boop();
        return;
    }
    // A further tap that is not a pair calls off the waiting game.
    m_doubleTap.cancel();
    if (wishShown && m_wish.want() == Want::play) {
        m_wish.answered(m_nowMs);
        closeAsk(true);
        playPeekaboo();
        return;
    }
    if (wishShown && m_wish.want() == Want::attention && m_mind.store() != nullptr) {
        m_mind.wishMet(m_nowMs);
        m_mind.remember(Moment::wishGranted);
        closeAsk(true);
        m_wish.answered(m_nowMs);
        trigger(EyeGesture::happy);
        m_mind.touched();
        touchBrain();
        return;
    }

    // Sleepiness, feelings and crossness are read here, before touched and touchBrain below change
    // what they depend on.
    const bool sleepy = sleepyToTouch();
    const Feelings feelings = m_mind.feelings();
    const int patience = tapstreak::tapPatience(feelings.hurt, feelings.zest, feelings.warmth);
    const bool cross = brain().irritation(m_nowMs) > 0;
    const TapResult result = m_taps.tap(m_nowMs, patience, cross ? patience : 0);

    // Waking outranks crossness. Taps after the streak is done count as cross pokes with a
    // strength of just 0.15, so idle tapping weighs little.
    if (sleepy)
        m_mind.remember(Moment::woken);
    else if (cross)
        m_mind.remember(Moment::pokedCross);
    else if (result.stage != TapStage::done)
        m_mind.remember(Moment::tap);
    else
        m_mind.remember(Moment::pokedCross, 0.15);
    m_mind.touched();
    touchBrain();

    if (sleepy) {
        if (m_engine->isIdle())
            trigger(EyeGesture::peek);
        return;
    }
    // A playing gesture is replaced only when the tap moved the streak to a new stage; otherwise
    // the tap gives a small boop.
    if (!m_engine->isIdle() && !result.changed) {
        m_body.breath.boop();
        return;
    }
    if (result.stage == TapStage::done) {
        // The ending is drawn once and kept, so later taps of the streak stay in the same vein.
        // The game ending starts peekaboo once and then draws from playTaps.
        if (!m_taps.ending)
            m_taps.ending = tapstreak::tapEnding(feelings.hurt, feelings.zest, roll(), feelings.warmth);
        if (m_taps.ending == TapEnding::game && !m_taps.gamePlayed) {
            m_taps.gamePlayed = true;
            playPeekaboo();
            return;
        }
    }
    if (result.stage == TapStage::hello) {
        const double wary = feelings.wary();
        const double glow = feelings.glow();
        // Wariness is tried before glow. A wary value of 0.5 gives a chance of 0.3; a glow of 0.5
        // gives 0.175.
        if (wary > 0 && roll() < 0.6 * wary) {
            trigger(roll() < 0.5 ? EyeGesture::sideEye : EyeGesture::glanceAway);
            return;
        }
        if (glow > 0 && roll() < 0.35 * glow) {
            trigger(roll() < 0.5 ? EyeGesture::happy : EyeGesture::content);
            return;
        }
    }
    std::vector<EyeGesture> candidates;
    touch::playable(touch::tapCandidates(result.stage, m_taps.ending), m_engine->feed().playable, candidates);
    trigger(m_taps.pick(candidates, roll()).value_or(EyeGesture::blink));
}

void EyesModel::popSnot()
{
    if (const std::optional<EyeGesture> woken = m_bubbles.popSnot(m_mind.bond()))
        wakeFromBubble(*woken);
}

void EyesModel::popDreamBubble()
{
    if (const std::optional<EyeGesture> woken = m_bubbles.popDream(m_mind.bond()))
        wakeFromBubble(*woken);
}

void EyesModel::onTouch(QPointF point)
{
    // A NaN coordinate would make the stroke's length NaN, and the length test would then fail
    // until the next reset.
    if (!config.touchEnabled || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    // Asked before press, which stores the point and so ends the newness of the touch.
    if (m_touch.isNew()) {
        const double wary = m_mind.feelings().wary();
        if (wary > 0.4 && m_engine->isIdle() && roll() < 0.5 * wary)
            trigger(EyeGesture::flinch);
    }
    if (m_touch.press(point, wallMs(), size))
        cuddle();
}

void EyesModel::onTouchRelease()
{
    m_touch.release();
}

void EyesModel::cuddle()
{
    syncPet();
    if (m_peekaboo.isRunning())
        return;
    const CuddleCount::Start start = m_cuddles.begin(m_nowMs, m_engine->isIdle());
    if (start == CuddleCount::Start::refused)
        return;
    const bool fresh = start == CuddleCount::Start::fresh;
    const bool cross = brain().irritation(m_nowMs) > 0;
    // Mood, crossness and tiredness must be those from before the touch is recorded below.
    const EyeGesture face = StrokeFaces::pick(mood() == EyeMood::asleep, m_cuddles.strokes(), behaviour().temperament,
        cross, m_cuddles.lastFace(), wasTired(), roll());
    m_cuddles.shown(face);
    m_mind.touched();
    // One memory per series, however many strokes follow, and the loving line is likewise limited
    // to the first.
    if (fresh)
        m_mind.remember(Moment::stroke);
    touchBrain();
    trigger(face);
    if (fresh && reacts(0.4))
        say(Topic::love);
}

void EyesModel::onHeld(bool held)
{
    syncPet();
    // Asked before held is set, because a held pet no longer counts as sleepy to touch.
    if (held)
        m_mind.remember(sleepyToTouch() ? Moment::woken : Moment::hold);
    PetBrain& mind = brain();
    mind.held = held;
    mind.rouse(m_nowMs, behaviour(), wasTired());
    if (held)
        trigger(EyeGesture::wideSurprise);
    m_mind.saveBrain();
}

void EyesModel::onFling(double strength)
{
    syncPet();
    const double x = finiteUnit(strength);
    // 0.7 is remembered as thrown and gets a scream; 0.5 is remembered as tossed and gets wide
    // surprise; below 0.4 nothing is remembered, though the gesture still plays.
    if (x >= 0.65)
        m_mind.remember(Moment::thrown);
    else if (x >= 0.4)
        m_mind.remember(Moment::tossed);
    brain().fling(m_nowMs, behaviour(), wasTired(), x);
    trigger(x >= 0.65 ? EyeGesture::scream : EyeGesture::wideSurprise);
    m_throws.thrown(m_nowMs, x);
    // Must follow thrown, which begins the flight. Marking it as reacted is what lets stepLanding
    // speak when it ends.
    if (x >= 0.4 && reacts(x))
        m_throws.react();
    m_mind.saveBrain();
}

void EyesModel::onImpact(double strength, double dx, double dy)
{
    syncPet();
    const double s = finiteUnit(strength);
    const Wall wall = chatter::wallOf(finiteOr(dx, 0.0), finiteOr(dy, 0.0));
    // Hits are counted even when the brain then ignores the impact, as they feed the number of
    // hits used for later ones.
    const int hits = m_throws.hit(m_nowMs);
    if (desk.moving)
        m_throws.bounce(wall, s);
    PetBrain& mind = brain();
    if (!mind.impact(m_nowMs, behaviour(), wasTired(), s))
        return;
    // A bump within 6 s of a fling is taken as part of the throw, which has its own memory.
    if (m_nowMs - mind.lastFling > 5999)
        m_mind.remember(Moment::bumped, s);
    trigger(s > 0.75 ? EyeGesture::dizzySpiral : EyeGesture::flinch);
    // Repeated hits raise the chance of a reaction even when soft: s = 0.3 with 3 hits gives
    // max(0.3, 0.75) = 0.75.
    if ((s > 0.5 || hits > 1) && reacts(std::max(s, 0.25 * hits))) {
        // In flight the pet just marks its reaction and speaks on landing; otherwise it speaks at
        // once, over a line already running.
        if (m_throws.flight())
            m_throws.react();
        else
            sayLine(chatter::impactLine(touch::bodyPartsOf(m_engine->feed().playable), hits, wall, s, roll()), true);
    }
    m_mind.saveBrain();
}

void EyesModel::stepLanding(double dt)
{
    const std::optional<Flight> ended = m_throws.stepLanding(desk.moving, dt);
    // A flight without a marked reaction ends silently.
    if (!ended || !ended->reacted)
        return;
    const Feelings feelings = m_mind.feelings();
    const LandingInputs inputs { .bounces = ended->bounces,
        .recentThrows = m_throws.recentThrows(m_nowMs),
        .bond = m_mind.bond(),
        .strength = ended->strength,
        .hardest = ended->hardest,
        .hurt = feelings.hurt,
        .zest = feelings.zest,
        .warmth = feelings.warmth };
    Landing kind = chatter::landingKind(inputs, roll());
    const TemperStore* store = m_mind.store();
    const double skill = store != nullptr ? growth::throwSkill(store->memory(), PetMemory::localDay(m_nowMs)) : 0.0;
    // Practice can turn a bad landing into a good one: a skill of 0.5 does so with a chance of
    // 0.3. The kind is changed before the line is chosen, so words and gesture agree.
    if (skill > 0 && (kind == Landing::dizzy || kind == Landing::sore) && roll() < 0.6 * skill) {
        m_throws.landedSkilfully();
        trigger(EyeGesture::smug);
        kind = Landing::thrill;
    }
    std::set<std::string, std::less<>> avoid;
    // Words from recent landings are gathered so that the new line can avoid them.
    for (const std::vector<std::string>& words : m_throws.recentLandingWords())
        avoid.insert(words.begin(), words.end());
    const std::array<double, 6> draws { roll(), roll(), roll(), roll(), roll(), roll() };
    const std::string line
        = chatter::landingLine(avoid, touch::bodyPartsOf(m_engine->feed().playable), *ended, kind, draws);
    // Noted before sayLine, so the glyphs count as used even if the line is then held back.
    m_throws.spoke(chatter::glyphsOf(line));
    sayLine(line, true);
}

void EyesModel::stepDouble()
{
    // due comes first and uses up the double tap, so one that falls due during a game or a shown
    // wish is dropped rather than played later.
    if (m_doubleTap.due(m_nowMs) && !m_peekaboo.isRunning() && !asking())
        playPeekaboo();
}

void EyesModel::playPeekaboo()
{
    syncPet();
    if (m_peekaboo.isRunning())
        return;
    // A sleeping pet peeks once and no game starts.
    if (mood() == EyeMood::asleep) {
        trigger(EyeGesture::peek);
        return;
    }
    const TemperStore* store = m_mind.store();
    const int level = store != nullptr ? growth::peekabooLevel(store->memory(), PetMemory::localDay(m_nowMs)) : 0;
    trigger(m_peekaboo.start(level, m_nowMs));
}

void EyesModel::stepGame()
{
    // Keeps the game's time from running backwards when the wall clock is set back.
    m_nowMs = std::max(m_nowMs, wallMs());
    const Peekaboo::Beat beat = m_peekaboo.step(m_nowMs, m_engine->isIdle(), m_random);
    if (beat.gesture)
        trigger(*beat.gesture);
    if (beat.ended)
        endGame();
}

void EyesModel::endGame()
{
    // A finished game is recorded as play, as a touch and as a met wish.
    m_mind.remember(Moment::played);
    m_mind.touched();
    m_mind.wishMet(m_nowMs);
}

}
