#include "pet/face/eyes_touch.h"

#include "pet/core/feelings.h"
#include "pet/core/moment.h"
#include "pet/face/eyes_model.h"
#include "pet/face/eyes_reactions.h"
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

struct Weighted {
    EyeGesture gesture;
    double weight;
};

constexpr std::array<Weighted, 4> asleepFaces { { { G::dreamSmile, 3 }, { G::sleepGiggle, 2 },
    { G::contentSigh, 2 }, { G::sleepShift, 1 } } };
constexpr std::array<Weighted, 2> crossFaces { { { G::grumpy, 3 }, { G::sideEye, 2 } } };
// The last entry is the proud pet's own.
constexpr std::array<Weighted, 5> firstFaces { { { G::content, 3 }, { G::happy, 2 }, { G::bashful, 2 },
    { G::slowBlink, 1 }, { G::smug, 2 } } };
// The yawn's weight depends on tiredness and is set when picking.
constexpr std::array<Weighted, 5> longFaces { { { G::slowBlink, 3 }, { G::smitten, 2 }, { G::content, 2 },
    { G::loveStruck, 1 }, { G::yawn, 1 } } };
constexpr std::array<Weighted, 7> middleFaces { { { G::smitten, 2 }, { G::bashful, 2 }, { G::giggle, 2 },
    { G::slowBlink, 2 }, { G::content, 1 }, { G::happy, 1 }, { G::loveStruck, 1 } } };

// How the temperament leans the weight of one face.
double leanOf(Temperament temperament, EyeGesture gesture)
{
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
constexpr std::array<EyeGesture, 12> playTaps { G::winkLeft, G::winkRight, G::giggle, G::laugh, G::happy, G::cheeky,
    G::sparkleExcited, G::crossEyed, G::zany, G::smug, G::tailFlick, G::dizzySpiral };
constexpr std::array<EyeGesture, 8> pesteredTaps { G::squint, G::sideEye, G::grumpy, G::rollEyes, G::headShake,
    G::deepSigh, G::confused, G::bored };
constexpr std::array<EyeGesture, 6> grumpTaps { G::angryGlare, G::grumpy, G::sideEye, G::headShake, G::disgusted,
    G::rollEyes };
constexpr std::array<EyeGesture, 6> tuneOutTaps { G::glanceAway, G::bored, G::yawn, G::deepSigh, G::shrug,
    G::slowBlink };

}

EyeGesture StrokeFaces::pick(bool asleep, int n, Temperament temperament, bool cross,
    std::optional<EyeGesture> excluded, bool tired, double r)
{
    if (asleep && n == 0)
        return G::peek;
    std::span<const Weighted> table;
    std::size_t count = 0;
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
    if (table.data() == firstFaces.data() && temperament != Temperament::proud)
        count -= 1;

    std::array<Weighted, 7> entries {};
    std::size_t used = 0;
    double total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Weighted entry = table[i];
        if (excluded == entry.gesture)
            continue;
        if (entry.gesture == G::yawn && table.data() == longFaces.data())
            entry.weight = tired ? 3 : 1;
        entry.weight *= leanOf(temperament, entry.gesture);
        total += entry.weight;
        entries[used++] = entry;
    }
    if (used == 0)
        return table[count - 1].gesture;
    double left = (std::isfinite(r) ? r : 0.0) * total;
    for (std::size_t i = 0; i < used; ++i) {
        left -= entries[i].weight;
        if (left <= 0)
            return entries[i].gesture;
    }
    return entries[used - 1].gesture;
}

bool StrokeTracker::moved(QPointF point, std::int64_t wallMs, QSizeF box)
{
    if (!last || wallMs - atMs >= restartAfterMs) {
        reset();
        last = point;
        atMs = wallMs;
        return false;
    }
    const QPointF v = point - *last;
    last = point;
    const double distance = std::hypot(v.x(), v.y());
    if (distance < minMove)
        return false;
    length += distance;
    const int heading = std::abs(v.x()) >= std::abs(v.y()) ? (v.x() >= 0 ? 1 : -1) : (v.y() >= 0 ? 2 : -2);
    if (heading == -direction)
        ++reversals;
    direction = heading;
    if (reversals >= reversalsNeeded && length >= lengthNeeded(box)) {
        reset();
        return true;
    }
    return false;
}

void StrokeTracker::reset()
{
    last.reset();
    length = 0;
    reversals = 0;
    direction = 0;
}

double StrokeTracker::lengthNeeded(QSizeF box)
{
    return std::min(box.width(), box.height()) * 0.22 * 2.2;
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
    if (ending == TapEnding::grump)
        return grumpTaps;
    if (ending == TapEnding::game)
        return playTaps;
    return tuneOutTaps;
}

void playable(std::span<const EyeGesture> candidates, const std::optional<ChannelSet>& channels,
    std::vector<EyeGesture>& out)
{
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

constexpr std::int64_t doubleTapDelayMs = 350;
constexpr std::int64_t throwMemoryMs = 120'000;
constexpr std::int64_t impactMemoryMs = 12'000;
constexpr double landingRestS = 0.35;
constexpr std::int64_t hideBeatMs = 1500;
constexpr std::int64_t peekBeatMs = 1300;
constexpr std::int64_t revealBeatMs = 1100;

void dropOlder(std::vector<std::int64_t>& times, std::int64_t nowMs, std::int64_t keepMs)
{
    std::erase_if(times, [&](std::int64_t t) { return nowMs - t > keepMs; });
}

double finiteUnit(double v)
{
    return clampTo(finiteOr(v, 0.0), 0.0, 1.0);
}

bool sleepyToTouch(EyesModel& model)
{
    const PetBrain& brain = model.brain();
    return model.wasTired() && !brain.held && model.nowMs >= brain.awakeUntil;
}

StrokeTracker trackerOf(const EyesModel& model)
{
    return { model.strokeLast, model.strokeLength, model.strokeReversals, model.strokeDirection, model.strokeAtMs };
}

void keepTracker(EyesModel& model, const StrokeTracker& tracker)
{
    model.strokeLast = tracker.last;
    model.strokeLength = tracker.length;
    model.strokeReversals = tracker.reversals;
    model.strokeDirection = tracker.direction;
    model.strokeAtMs = tracker.atMs;
}

void reveal(EyesModel& model, bool tapped)
{
    model.peekabooHidden = false;
    model.peekabooNextMs = model.nowMs + revealBeatMs;
    model.trigger(tapped ? EyeGesture::giggle : EyeGesture::wideSurprise);
}

void endGame(EyesModel& model)
{
    model.peekabooRounds = 0;
    model.peekabooHidden = false;
    model.trigger(model.peekabooLevel < 2 ? EyeGesture::happy : EyeGesture::sparkleExcited);
    if (model.store != nullptr) {
        model.store->remember(Moment::played);
        model.store->onTouch();
        model.store->wishMet(model.nowMs);
    }
}

void wakeFromBubble(EyesModel& model, EyeGesture gesture)
{
    if (model.store != nullptr) {
        model.store->remember(Moment::woken);
        model.store->onTouch();
    }
    model.brain().touch(model.nowMs, true);
    if (model.store != nullptr)
        model.store->saveBrain();
    model.sleepUntilMs = 0;
    model.trigger(gesture);
}

double bondOf(const EyesModel& model)
{
    return model.store != nullptr ? model.store->temper().bond : 0.0;
}

}

void EyesModel::tapAt(double x, double y)
{
    const bool onBubble = x >= 0.12 && x <= 0.88 && y >= 0.35 && y <= 1;
    if (snotBubble && !snotBubble->poppedAt && onBubble)
        popSnot();
    else
        onTap();
}

void EyesModel::onTap()
{
    syncPet();
    const bool pair = taps.pairAt(nowMs);
    if (peekabooRounds >= 1) {
        if (store != nullptr) {
            store->onTouch();
            store->remember(Moment::tap);
        }
        reactions::touchBrain(*this);
        if (peekabooHidden)
            reveal(*this, true);
        return;
    }
    const bool wishShown = asking();
    if (pair && !wishShown) {
        doubleTapAtMs = nowMs + doubleTapDelayMs;
        boop = 1;
        return;
    }
    doubleTapAtMs = 0;
    if (wishShown && want == Want::play) {
        want.reset();
        askedAtMs = nowMs;
        reactions::closeAsk(*this, true);
        playPeekaboo();
        return;
    }
    if (wishShown && want == Want::attention && store != nullptr) {
        store->wishMet(nowMs);
        store->remember(Moment::wishGranted);
        reactions::closeAsk(*this, true);
        want.reset();
        askedAtMs = nowMs;
        trigger(EyeGesture::happy);
        store->onTouch();
        reactions::touchBrain(*this);
        return;
    }

    const bool sleepy = sleepyToTouch(*this);
    const Feelings feelings = reactions::feelingsOf(*this);
    const int patience = tapstreak::tapPatience(feelings.hurt, feelings.zest, feelings.warmth);
    const bool cross = brain().irritation(nowMs) > 0;
    const TapResult result = taps.tap(nowMs, patience, cross ? patience : 0);

    if (store != nullptr) {
        if (sleepy)
            store->remember(Moment::woken);
        else if (cross)
            store->remember(Moment::pokedCross);
        else if (result.stage != TapStage::done)
            store->remember(Moment::tap);
        else
            store->remember(Moment::pokedCross, 0.15);
        store->onTouch();
    }
    reactions::touchBrain(*this);

    if (sleepy) {
        if (engine->isIdle())
            trigger(EyeGesture::peek);
        return;
    }
    if (!engine->isIdle() && !result.changed) {
        boop = 1;
        return;
    }
    if (result.stage == TapStage::done) {
        if (!taps.ending)
            taps.ending = tapstreak::tapEnding(feelings.hurt, feelings.zest, roll(), feelings.warmth);
        if (taps.ending == TapEnding::game && !taps.gamePlayed) {
            taps.gamePlayed = true;
            playPeekaboo();
            return;
        }
    }
    if (result.stage == TapStage::hello) {
        const double wary = feelings.wary();
        const double glow = feelings.glow();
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
    touch::playable(touch::tapCandidates(result.stage, taps.ending), engine->feed().playable, candidates);
    trigger(taps.pick(candidates, roll()).value_or(EyeGesture::blink));
}

void EyesModel::popSnot()
{
    if (!snotBubble || snotBubble->poppedAt)
        return;
    snotBubble->pop();
    wakeFromBubble(*this, bubbles::snotReaction(bondOf(*this), bubbleRandom.nextDouble()));
}

void EyesModel::popDreamBubble()
{
    if (!dreamBubble || !dreamBubble->tappable())
        return;
    dreamBubble->pop();
    wakeFromBubble(*this, bubbles::dreamPopReaction(dreamBubble->kind, bondOf(*this), bubbleRandom.nextDouble()));
}

void EyesModel::onTouch(QPointF point)
{
    if (!config.touchEnabled || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    if (!touchPoint || touchReleased) {
        const double wary = reactions::feelingsOf(*this).wary();
        if (wary > 0.4 && engine->isIdle() && roll() < 0.5 * wary)
            trigger(EyeGesture::flinch);
    }
    StrokeTracker tracker = trackerOf(*this);
    const bool stroked = tracker.moved(point, wallMs(), size);
    keepTracker(*this, tracker);
    touchPoint = point;
    touchReleased = false;
    if (stroked)
        cuddle();
}

void EyesModel::onTouchRelease()
{
    touchReleased = true;
    StrokeTracker tracker = trackerOf(*this);
    tracker.reset();
    keepTracker(*this, tracker);
}

void EyesModel::cuddle()
{
    syncPet();
    if (peekabooRounds > 0)
        return;
    const std::int64_t since = nowMs - lastCuddleMs;
    const bool fresh = since >= 3501;
    if (!fresh && (since < 1800 || !engine->isIdle()))
        return;
    if (fresh)
        cuddleStrokes = 0;
    lastCuddleMs = nowMs;
    const bool cross = brain().irritation(nowMs) > 0;
    const EyeGesture face = StrokeFaces::pick(mood() == EyeMood::asleep, cuddleStrokes, behaviour().temperament,
        cross, lastStrokeFace, wasTired(), roll());
    lastStrokeFace = face;
    cuddleStrokes += 1;
    if (store != nullptr) {
        store->onTouch();
        if (fresh)
            store->remember(Moment::stroke);
    }
    reactions::touchBrain(*this);
    trigger(face);
    if (fresh && reactions::reacts(*this, 0.4))
        say(Topic::love);
}

void EyesModel::onHeld(bool held)
{
    syncPet();
    if (held && store != nullptr)
        store->remember(sleepyToTouch(*this) ? Moment::woken : Moment::hold);
    PetBrain& mind = brain();
    mind.held = held;
    mind.rouse(nowMs, behaviour(), wasTired());
    if (held)
        trigger(EyeGesture::wideSurprise);
    if (store != nullptr)
        store->saveBrain();
}

void EyesModel::onFling(double strength)
{
    syncPet();
    const double x = finiteUnit(strength);
    if (store != nullptr) {
        if (x >= 0.65)
            store->remember(Moment::thrown);
        else if (x >= 0.4)
            store->remember(Moment::tossed);
    }
    brain().fling(nowMs, behaviour(), wasTired(), x);
    trigger(x >= 0.65 ? EyeGesture::scream : EyeGesture::wideSurprise);
    dropOlder(throwTimes, nowMs, throwMemoryMs);
    throwTimes.push_back(nowMs);
    flight = Flight { .strength = x };
    landingWait = 0;
    if (x >= 0.4 && reactions::reacts(*this, x))
        flight->reacted = true;
    if (store != nullptr)
        store->saveBrain();
}

void EyesModel::onImpact(double strength, double dx, double dy)
{
    syncPet();
    const double s = finiteUnit(strength);
    const Wall wall = chatter::wallOf(finiteOr(dx, 0.0), finiteOr(dy, 0.0));
    dropOlder(impactTimes, nowMs, impactMemoryMs);
    impactTimes.push_back(nowMs);
    if (moving) {
        if (!flight)
            flight = Flight {};
        flight->bounce(wall, s);
    }
    PetBrain& mind = brain();
    if (!mind.impact(nowMs, behaviour(), wasTired(), s))
        return;
    if (store != nullptr && nowMs - mind.lastFling > 5999)
        store->remember(Moment::bumped, s);
    trigger(s > 0.75 ? EyeGesture::dizzySpiral : EyeGesture::flinch);
    const int hits = static_cast<int>(impactTimes.size());
    if ((s > 0.5 || hits > 1) && reactions::reacts(*this, std::max(s, 0.25 * hits))) {
        if (flight)
            flight->reacted = true;
        else
            sayLine(chatter::impactLine(touch::bodyPartsOf(engine->feed().playable), hits, wall, s, roll()), true);
    }
    if (store != nullptr)
        store->saveBrain();
}

void EyesModel::stepLanding(double dt)
{
    if (!flight)
        return;
    landingWait = moving ? 0.0 : landingWait + dt;
    if (landingWait < landingRestS)
        return;
    const Flight ended = *flight;
    flight.reset();
    if (!ended.reacted)
        return;
    dropOlder(throwTimes, nowMs, throwMemoryMs);
    const Feelings feelings = reactions::feelingsOf(*this);
    const LandingInputs inputs { .bounces = ended.bounces,
        .recentThrows = static_cast<int>(throwTimes.size()),
        .bond = bondOf(*this),
        .strength = ended.strength,
        .hardest = ended.hardest,
        .hurt = feelings.hurt,
        .zest = feelings.zest,
        .warmth = feelings.warmth };
    Landing kind = chatter::landingKind(inputs, roll());
    const double skill = store != nullptr ? growth::throwSkill(store->memory(), PetMemory::localDay(nowMs)) : 0.0;
    if (skill > 0 && (kind == Landing::dizzy || kind == Landing::sore) && roll() < 0.6 * skill) {
        skillLanding = true;
        trigger(EyeGesture::smug);
        kind = Landing::thrill;
    }
    std::set<std::string, std::less<>> avoid;
    for (const std::vector<std::string>& words : recentLandingWords)
        avoid.insert(words.begin(), words.end());
    const std::array<double, 6> draws { roll(), roll(), roll(), roll(), roll(), roll() };
    const std::string line
        = chatter::landingLine(avoid, touch::bodyPartsOf(engine->feed().playable), ended, kind, draws);
    recentLandingWords.push_back(chatter::glyphsOf(line));
    while (recentLandingWords.size() > 2)
        recentLandingWords.erase(recentLandingWords.begin());
    sayLine(line, true);
}

void EyesModel::stepDouble()
{
    if (doubleTapAtMs == 0 || nowMs < doubleTapAtMs)
        return;
    doubleTapAtMs = 0;
    if (peekabooRounds == 0 && !asking())
        playPeekaboo();
}

void EyesModel::playPeekaboo()
{
    syncPet();
    if (peekabooRounds > 0)
        return;
    if (mood() == EyeMood::asleep) {
        trigger(EyeGesture::peek);
        return;
    }
    peekabooLevel = store != nullptr ? growth::peekabooLevel(store->memory(), PetMemory::localDay(nowMs)) : 0;
    peekabooRounds = peekabooLevel > 1 ? 4 : 3;
    peekabooPeeks = peekabooLevel > 0 ? 1 : 0;
    peekabooHidden = true;
    peekabooNextMs = nowMs + hideBeatMs;
    trigger(EyeGesture::hide);
}

void EyesModel::stepGame()
{
    nowMs = std::max(nowMs, wallMs());
    if (nowMs < peekabooNextMs) {
        if (peekabooHidden && engine->isIdle())
            trigger(EyeGesture::hide);
        return;
    }
    if (peekabooHidden) {
        if (peekabooPeeks > 0 && roll() < 0.5) {
            peekabooPeeks -= 1;
            peekabooNextMs = nowMs + peekBeatMs;
            trigger(EyeGesture::peek);
        } else {
            reveal(*this, false);
        }
        return;
    }
    peekabooRounds -= 1;
    if (peekabooRounds > 0) {
        peekabooHidden = true;
        peekabooNextMs = nowMs + hideBeatMs;
        trigger(EyeGesture::hide);
    } else {
        endGame(*this);
    }
}

}
