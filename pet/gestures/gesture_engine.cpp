/*
 * Decides which gesture the face plays and when, and writes the running one into the pose on each
 * advance. While a gesture runs, advance moves its elapsed time; between gestures it runs down a
 * countdown, and at zero spontaneousBeat continues a routine or chooses a rare routine, a dream,
 * an ordinary routine or a single gesture. Each start goes through triggerBeat, which rolls a
 * fresh variation, and finishGesture sets the next countdown. Two random streams are kept apart,
 * so draws on one do not shift the other. Mumbles, rarities and mischief are left as flags that
 * the take methods hand over once.
 */
#include "pet/gestures/gesture_engine.h"

#include "pet/core/eye_drive.h"
#include "pet/core/mood_profile.h"
#include "pet/gestures/gesture_def.h"
#include "pet/gestures/gesture_sets.h"
#include "pet/gestures/rarity.h"
#include "pet/gestures/temper_bias.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace pemmo {

namespace {

// A chained beat follows this soon after the last gesture.
constexpr double chainedGapS = 0.25;
// A pending greeting comes at the latest this soon.
constexpr double greetWithinS = 0.3;
// Quiet sleep after a dream: 25 s x (.6 .. 1.8), 15 to 45 s.
constexpr double afterDreamS = 25;
// The chance per beat of a rare routine, once one is allowed at all.
constexpr double rareChance = 0.004;
// A gesture or routine played lately weighs this much of itself.
constexpr double recentDamping = 0.25;
// seek stops this short of the end, so the last moment poses without ending the play.
constexpr double seekMarginS = 0.0001;
// A wary pet greets by looking away from this much guardedness.
constexpr double waryGreeting = 0.5;
// pickRoutine damps a routine while its name is among this many latest choices; the fourth name
// pushes out the oldest.
constexpr std::size_t recentRoutineCapacity = 3;

// Roulette over candidates in order: the first at which the running r drops to 0 or below,
// the last one when rounding leaves r above 0; nothing for no candidate or no weight.
template<typename Candidate, typename WeightOf>
std::optional<std::size_t> roulette(std::span<const Candidate> candidates, WeightOf weightOf, Random& random)
{
    // The weights are added up here and asked for again in the second pass, so weightOf must give
    // the same answer both times.
    double total = 0;
    for (const Candidate& candidate : candidates)
        total += weightOf(candidate);
    // Written as a negated comparison so that a NaN total also yields nothing.
    if (candidates.empty() || !(total > 0))
        return std::nullopt;
    // Weights 5, 7 and 12 total 24; a draw of .5 gives r = 12, which falls to 7 and then to 0, so
    // the second candidate wins.
    double r = random.nextDouble() * total;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        r -= weightOf(candidates[i]);
        if (r <= 0)
            return i;
    }
    return candidates.size() - 1;
}

// Zero, negative, infinite and NaN values all give the fallback, which lets callers divide by the
// result.
double positiveOr(double value, double fallback)
{
    return std::isfinite(value) && value > 0 ? value : fallback;
}

}

// Both streams derive from one base, so a given seed repeats both. The base is only known in the
// body, so the streams start as placeholders and are replaced there.
GestureEngine::GestureEngine(std::optional<std::uint64_t> seed)
    : GestureEngine(Random(0), Random(0))
{
    const std::uint64_t base = seed ? *seed : Random::unseeded().nextU64();
    m_random = Random(base);
    m_random2 = Random(base + secondSeedOffset);
}

GestureEngine::GestureEngine(Random random, Random random2)
    : m_random(random)
    , m_random2(random2)
{
}

// Length in seconds before the rate is applied. The first scale listed for the gesture wins and
// none means 1: a yawn of 1.8 s with factor 1.5 lasts 2.7 s.
double GestureEngine::durationOf(EyeGesture gesture) const
{
    double factor = 1;
    for (const GestureDuration& scale : m_feed.scales) {
        if (scale.gesture == gesture) {
            factor = scale.factor;
            break;
        }
    }
    return gestureDef(gesture).durationS * factor;
}

// Without a playable set there is no restriction and every gesture passes.
bool GestureEngine::canPlay(EyeGesture gesture) const
{
    return !m_feed.playable || capability::playableWith(gesture, *m_feed.playable);
}

// m_dream keeps its value after a dream ends, so the running routine's name decides whether it
// still counts.
std::optional<DreamKind> GestureEngine::dreaming() const
{
    if (m_routine && m_routine->name.starts_with(dreams::routinePrefix))
        return m_dream;
    return std::nullopt;
}

// Base value that temperbias::chaining combines with the temper to get the chance of a quick
// follow-up gesture.
double GestureEngine::playfulness(EyeMood mood)
{
    switch (mood) {
    case EyeMood::excited:
        return 0.35;
    case EyeMood::alert:
    case EyeMood::spooked:
        return 0.2;
    case EyeMood::relaxed:
        return 0.12;
    case EyeMood::dreamy:
        return 0.08;
    case EyeMood::asleep:
    case EyeMood::groggy:
    case EyeMood::squinting:
    case EyeMood::cold:
    case EyeMood::gloomy:
        return 0;
    }
    return 0;
}

// Reading clears the value, so one mumble is reported once; the two methods below do the same with
// their flags.
std::optional<DreamKind> GestureEngine::takeMumble()
{
    return std::exchange(m_mumble, std::nullopt);
}

bool GestureEngine::takeRarityPlayed()
{
    return std::exchange(m_rarityPlayed, false);
}

bool GestureEngine::takeMischiefSpent()
{
    return std::exchange(m_mischiefSpent, false);
}

// Above 1 slows gestures down: advance divides each step by it, so at 2 a play takes twice its
// length.
double GestureEngine::effectiveRate() const
{
    return positiveOr(m_feed.rate, 1.0);
}

double GestureEngine::interval(const MoodProfile& profile) const
{
    return temperbias::interval(m_feed.temper, profile.gestureIntervalS);
}

void GestureEngine::advance(EyeDrive& drive, const MoodProfile& profile, double dt)
{
    // A negative or non-finite dt counts as no time, so neither the clock nor a gesture can run
    // backwards.
    const double step = std::max(0.0, finiteOr(dt, 0.0));
    drive.time += step;
    if (m_current) {
        m_elapsed += step / effectiveRate();
        const double duration = durationOf(*m_current);
        // A length of 0 goes straight to the final moment instead of dividing by zero.
        const double progress = duration > 0 ? clampTo(m_elapsed / duration, 0.0, 1.0) : 1.0;
        drive.setEmoteSeed(m_variation.emoteSeed);
        // The keyframe gets the warped moment, while perform gets the plain progress and works on
        // the pose the keyframe has just been written to.
        applyExpression(*m_current, drive.pose, m_variation.expression(), m_variation.warp(progress));
        m_variation.perform(drive.pose, drive.rest, progress);
        // Checked after posing, so the last moment is shown before the play ends. Time beyond the
        // end is not carried into the countdown.
        if (m_elapsed >= duration)
            finishGesture(profile);
        return;
    }
    // This holds back the remaining beats of a running routine too, since they wait on the same
    // countdown.
    if (!m_feed.spontaneous)
        return;
    // Pace shortens waits, not gestures: at 2 the countdown runs twice as fast, and at 0 or below
    // it stands still.
    m_countdown -= step * std::max(0.0, finiteOr(m_feed.pace, 1.0));
    // A gesture started here is first posed by the next call.
    if (m_countdown <= 0)
        spontaneousBeat(profile);
}

// Seconds until the running gesture ends, or else until the next beat. A 2 s gesture at .5 s
// elapsed with rate 1.5 has 2.25 s left.
double GestureEngine::dueInS() const
{
    if (m_current)
        return std::max(0.0, (durationOf(*m_current) - m_elapsed) * effectiveRate());
    const double pace = std::max(0.0, finiteOr(m_feed.pace, 1.0));
    // With no pace the countdown never ends; this also guards the division below.
    if (!m_feed.spontaneous || pace <= 0)
        return std::numeric_limits<double>::infinity();
    return std::max(0.0, m_countdown / pace);
}

void GestureEngine::finishGesture(const MoodProfile& profile)
{
    m_current.reset();
    m_elapsed = 0;
    ++m_finishedCount;
    // m_beat is the index of the next beat, so the gap after the beat just finished sits at m_beat
    // - 1. A missing gap counts as 0.
    if (m_routine && m_beat < static_cast<int>(m_routine->gestures.size())) {
        const auto gap = static_cast<std::size_t>(m_beat - 1);
        const double gapS = gap < m_routine->gapsS.size() ? m_routine->gapsS[gap] : 0.0;
        // A gap of .4 s becomes .3 to .5 s, so a routine is not timed the same twice.
        m_countdown = gapS * (0.75 + 0.5 * m_random2.nextDouble());
        return;
    }
    // Has to be read before the routine is dropped on the next line.
    const bool wasDream = m_routine && m_routine->name.starts_with(dreams::routinePrefix);
    m_routine.reset();
    if (wasDream) {
        m_countdown = afterDreamS * (0.6 + 1.2 * m_random2.nextDouble());
        return;
    }
    if (m_random.nextDouble() < temperbias::chaining(m_feed.temper, playfulness(m_feed.mood))) {
        m_countdown = chainedGapS;
        return;
    }
    const double tiredness = clampTo(finiteOr(m_feed.tiredness, 0.0), 0.0, 1.0);
    // An interval of 10 s gives 6 to 14 s when rested and 9.6 to 22.4 s at full tiredness.
    m_countdown = interval(profile) * (0.6 + 0.8 * m_random.nextDouble()) * (1 + 0.6 * tiredness);
}

void GestureEngine::spontaneousBeat(const MoodProfile& profile)
{
    if (m_routine && m_beat < static_cast<int>(m_routine->gestures.size())) {
        // Uses triggerBeat because trigger would drop the routine in progress.
        triggerBeat(m_routine->gestures[static_cast<std::size_t>(m_beat)]);
        ++m_beat;
        return;
    }
    // A routine without beats left cannot be in progress here; drop a stale one.
    m_routine.reset();

    const Temper& temper = m_feed.temper;
    const bool asleep = m_feed.mood == EyeMood::asleep;
    if (!asleep && !m_greetPending) {
        // A stored time of 0 means no rare routine has been played yet.
        const auto lastRare = temper.rareAtMs != 0 ? std::optional(temper.rareAtMs) : std::nullopt;
        // The draw is made only when a rarity is allowed, so a refusal leaves the random stream
        // where it was.
        if (rarityAllowed(lastRare, temper.spark, m_feed.nowMs) && m_random.nextDouble() < rareChance) {
            if (auto rare = pickRarity()) {
                m_rarityPlayed = true;
                startRoutine(std::move(*rare));
                return;
            }
        }
    }

    if (asleep) {
        // One draw splits sleep three ways: below .3 a dream, from .3 to .6 another quiet wait,
        // and above that a single sleep gesture. A dream that cannot be staged falls through to
        // the single gesture.
        const double b = m_random2.nextDouble();
        if (b < 0.3) {
            if (pickDream())
                return;
        } else if (b < 0.6) {
            m_countdown = profile.gestureIntervalS * (0.6 + 0.8 * m_random2.nextDouble());
            return;
        }
    }

    // A pending greeting skips rare and ordinary routines so that pick can serve it.
    if (!asleep && !m_greetPending && m_random.nextDouble() < temperbias::routineChanceFor(temper)) {
        if (auto routine = pickRoutine()) {
            startRoutine(std::move(*routine));
            return;
        }
    }

    // When nothing can be picked, a full interval is set; otherwise the spent countdown would
    // retry on each advance.
    if (const auto gesture = pick())
        trigger(*gesture);
    else
        m_countdown = interval(profile);
}

// A gesture asked for from outside ends any routine, while triggerBeat leaves it running.
void GestureEngine::trigger(EyeGesture gesture)
{
    m_routine.reset();
    triggerBeat(gesture);
}

void GestureEngine::triggerBeat(EyeGesture gesture)
{
    // A play that is cut short still counts as finished; finishGesture counts those that run to
    // their end.
    if (m_current)
        ++m_finishedCount;
    m_current = gesture;
    m_elapsed = 0;
    m_variation = rollVariation(gesture);
    // The mumble names the dream in progress, or sleep talk outside one. This needs m_routine to
    // be set before its first beat is triggered.
    if (gesture == EyeGesture::mumble && m_feed.mood == EyeMood::asleep && m_random2.nextDouble() < 0.65)
        m_mumble = dreaming().value_or(DreamKind::sleepTalk);
}

void GestureEngine::startRoutine(Routine routine)
{
    m_routine = std::move(routine);
    m_beat = 0;
    // An empty routine is dropped at once and the current gesture stays as it is.
    if (m_routine->gestures.empty()) {
        m_routine.reset();
        return;
    }
    triggerBeat(m_routine->gestures.front());
    m_beat = 1;
}

// Only ever brings the next beat forward. The flag stays set until pick uses it, so a greeting
// requested during sleep waits for waking.
void GestureEngine::greetSoon()
{
    m_greetPending = true;
    m_countdown = std::min(m_countdown, greetWithinS);
}

void GestureEngine::seek(EyeGesture gesture, double fraction)
{
    m_routine.reset();
    m_current = gesture;
    // The default variation takes no random draws, so seeking to the same fraction gives the same
    // frame.
    m_variation = Variation {};
    const double duration = durationOf(gesture);
    m_elapsed = clampTo(clampTo(finiteOr(fraction, 0.0), 0.0, 1.0) * duration, 0.0, duration - seekMarginS);
}

// Returns the nominal length in seconds, or 0 when no episode can be staged. Gestures stretch with
// the rate but gaps do not, and the real gaps still vary when played. The sum comes first because
// the episode is moved away afterwards.
double GestureEngine::playDream(DreamKind kind)
{
    auto episode = dreams::dreamEpisode(
        kind, [this] { return m_random2.nextDouble(); }, [this](EyeGesture gesture) { return canPlay(gesture); });
    if (!episode || episode->gestures.empty())
        return 0;
    double length = 0;
    for (const EyeGesture gesture : episode->gestures)
        length += durationOf(gesture) * effectiveRate();
    for (const double gap : episode->gapsS)
        length += gap;
    startDream(kind, std::move(*episode));
    return length;
}

void GestureEngine::startDream(DreamKind kind, Routine episode)
{
    // Set before the routine starts, since its first beat may be a mumble that asks which dream is
    // running.
    m_dream = kind;
    m_lastDream = kind;
    startRoutine(std::move(episode));
}

bool GestureEngine::pickDream()
{
    std::optional<DreamInputs> inputs;
    if (m_dreamSource)
        inputs = m_dreamSource();
    // The temper stands in both when no source is set and when the source has nothing to give.
    if (!inputs)
        inputs = DreamInputs::fromTemper(m_feed.temper, m_feed.annoyance, m_feed.nowMs);
    // Passing the last dream lets the choice take it into account; m_lastDream changes only if the
    // episode really starts.
    const DreamKind kind = dreams::pickDream(*inputs, m_random2.nextDouble(), m_lastDream);
    auto episode = dreams::dreamEpisode(
        kind, [this] { return m_random2.nextDouble(); }, [this](EyeGesture gesture) { return canPlay(gesture); });
    if (!episode || episode->gestures.empty())
        return false;
    startDream(kind, std::move(*episode));
    return true;
}

std::optional<Routine> GestureEngine::pickRarity()
{
    const std::int64_t ageDays = m_feed.temper.feelings.ageDays;
    std::vector<const Routine*> candidates;
    for (const Routine& routine : rareRoutines()) {
        // Routines needing more days than the pet's age are left out, as are those with a gesture
        // this face cannot show.
        if (routine.minDays > ageDays)
            continue;
        if (std::all_of(routine.gestures.begin(), routine.gestures.end(), [this](EyeGesture g) { return canPlay(g); }))
            candidates.push_back(&routine);
    }
    const auto chosen = roulette<const Routine*>(
        candidates, [](const Routine* routine) { return std::max(0.0, routine->weight); }, m_random);
    if (!chosen)
        return std::nullopt;
    return *candidates[*chosen];
}

std::optional<Routine> GestureEngine::pickRoutine()
{
    const Temper& temper = m_feed.temper;
    const std::int64_t ageDays = temper.feelings.ageDays;
    struct Candidate {
        const Routine* routine;
        double weight;
    };
    std::vector<Candidate> candidates;
    for (const Routine& routine : routines()) {
        // Skipping empty routines also keeps the average below from dividing by zero.
        if (routine.minDays > ageDays || routine.gestures.empty())
            continue;
        if (!std::all_of(routine.gestures.begin(), routine.gestures.end(), [this](EyeGesture g) { return canPlay(g); }))
            continue;
        double bias = 0;
        for (const EyeGesture gesture : routine.gestures)
            bias += temperbias::of(gesture, temper);
        // The bias is the mean over the routine's gestures, so long routines gain nothing from
        // length: weight 4 with biases 1 and 2 gives 6, or 1.5 if played lately.
        double weight = routine.weight * bias / static_cast<double>(routine.gestures.size());
        if (std::find(m_recentRoutines.begin(), m_recentRoutines.end(), routine.name) != m_recentRoutines.end())
            weight *= recentDamping;
        candidates.push_back({ &routine, std::max(0.0, weight) });
    }
    const auto chosen = roulette<Candidate>(candidates, [](const Candidate& c) { return c.weight; }, m_random);
    if (!chosen)
        return std::nullopt;
    const Routine& routine = *candidates[*chosen].routine;
    m_recentRoutines.push_back(routine.name);
    if (m_recentRoutines.size() > recentRoutineCapacity)
        m_recentRoutines.erase(m_recentRoutines.begin());
    if (std::any_of(routine.gestures.begin(), routine.gestures.end(),
            [](EyeGesture g) { return mischiefGestures.contains(g); }))
        m_mischiefSpent = true;
    return routine;
}

std::optional<EyeGesture> GestureEngine::pick()
{
    if (m_greetPending) {
        // The flag is kept here, so while a greeting waits, a sleeping pet plays no single sleep
        // gestures.
        if (m_feed.mood == EyeMood::asleep)
            return std::nullopt;
        m_greetPending = false;
        if (m_feed.temper.feelings.wary() >= waryGreeting) {
            // A wary pet that cannot look away plays nothing rather than a warmer greeting.
            if (!canPlay(EyeGesture::glanceAway))
                return std::nullopt;
            remember(EyeGesture::glanceAway);
            return EyeGesture::glanceAway;
        }
        if (const auto greeting = pickGreeting())
            return greeting;
    }
    return pickWeighted();
}

// Takes the first greeting in list order that qualifies and is not the last one used, so the first
// two that qualify take turns. Draws no random number.
std::optional<EyeGesture> GestureEngine::pickGreeting()
{
    const Temper& temper = m_feed.temper;
    const double warmth = std::max(temper.bond, temper.feelings.warmth);
    std::optional<EyeGesture> repeat;
    for (const EyeGesture gesture : greetingGestures) {
        if (!canPlay(gesture))
            continue;
        if (gesture == EyeGesture::loveStruck && warmth < 0.66)
            continue;
        if (gesture == EyeGesture::sparkleExcited && warmth < 0.33)
            continue;
        if (gesture == m_lastGreeting) {
            repeat = gesture;
            continue;
        }
        m_lastGreeting = gesture;
        remember(gesture);
        return gesture;
    }
    // Only the last greeting is left: it plays again.
    if (repeat)
        remember(*repeat);
    return repeat;
}

std::optional<EyeGesture> GestureEngine::pickWeighted()
{
    const GestureFeed& feed = m_feed;
    const double tiredness = clampTo(finiteOr(feed.tiredness, 0.0), 0.0, 1.0);
    // At tiredness .5 the factor is 1.4: sleepy gestures gain by it and lively ones are divided by
    // it.
    const double tiredFactor = 1 + 0.8 * tiredness;
    const double lively = positiveOr(feed.livelyWeight, 1.0);
    const double fond = positiveOr(feed.fondWeight, 1.0);

    // Room for every gesture, with matching indices in both arrays, so the index that roulette
    // returns finds its gesture.
    std::array<EyeGesture, eyeGestureCount> gestures {};
    std::array<double, eyeGestureCount> weights {};
    std::size_t count = 0;
    for (const GestureDef& def : gestureDefs()) {
        if (!(def.weight > 0) || !def.allowsMood(feed.mood) || !canPlay(def.gesture))
            continue;
        const EyeGesture g = def.gesture;
        double w = def.weight;
        if (inRecent(g))
            w *= recentDamping;
        w *= temperbias::of(g, feed.temper, feed.nowMs);
        if (tiredness > 0) {
            if (sleepyGestures.contains(g))
                w *= tiredFactor;
            if (livelyGestures.contains(g))
                w /= tiredFactor;
        } else if (feed.charging && livelyGestures.contains(g)) {
            w *= 1.25;
        }
        // One factor pulls both ways: at 2, lively gestures double and sleepy ones halve. It comes
        // on top of tiredness or charging.
        if (lively != 1) {
            if (livelyGestures.contains(g))
                w *= lively;
            if (sleepyGestures.contains(g))
                w /= lively;
        }
        if (fond != 1 && fondGestures.contains(g))
            w *= fond;
        gestures[count] = g;
        // A single NaN would spoil the total and block the whole pick, so a bad weight counts as
        // 0.
        weights[count] = std::max(0.0, finiteOr(w, 0.0));
        ++count;
    }
    const std::span<const double> candidateWeights(weights.data(), count);
    const auto chosen = roulette<double>(candidateWeights, [](double w) { return w; }, m_random);
    if (!chosen)
        return std::nullopt;
    const EyeGesture gesture = gestures[*chosen];
    if (mischiefGestures.contains(gesture))
        m_mischiefSpent = true;
    remember(gesture);
    return gesture;
}

// Oldest first; a full list drops its front entry. Repeats are stored again, but pickWeighted
// damps a gesture just once however often it appears.
void GestureEngine::remember(EyeGesture gesture)
{
    if (m_recentCount == recentCapacity) {
        std::shift_left(m_recent.begin(), m_recent.end(), 1);
        --m_recentCount;
    }
    m_recent[m_recentCount++] = gesture;
}

bool GestureEngine::inRecent(EyeGesture gesture) const
{
    const auto shown = recent();
    return std::find(shown.begin(), shown.end(), gesture) != shown.end();
}

Variation GestureEngine::rollVariation(EyeGesture gesture)
{
    const double a = durationOf(gesture);
    Variation v;
    // These four draws come before the test for plain gestures, so each play moves the first
    // stream by the same amount. The bends below use the second stream.
    v.intensity = 0.86 + 0.3 * m_random.nextDouble();
    v.tempo = 0.92 + 0.18 * m_random.nextDouble();
    v.side = m_random.nextDouble() < 0.5 ? 1 : -1;
    v.emoteSeed = m_random.nextDouble();
    if (plainGestures.contains(gesture))
        return v;

    // Short gestures keep their shape; the bends grow with length up to 1.5 s.
    const double spread = clampTo((a - 0.8) / 0.7, 0.0, 1.0);
    const double c = m_random2.nextDouble();
    const double d = m_random2.nextDouble();
    // For gestures of 1.4 s and up, 28 in 100 plays pause on a hold and another 14 hesitate; from
    // .9 s only the hold is possible.
    if (a >= 0.9 && d < 0.28) {
        v.holdDepth = 0.75 + 0.25 * m_random2.nextDouble();
        v.holdAt = 0.35 + 0.3 * m_random2.nextDouble();
        v.holdWidth = 0.09 + 0.06 * m_random2.nextDouble();
        // A sleeping face holds without a glance. Awake, longer gestures sometimes look far aside,
        // .55 to .9 to either side; the rest drift at most .25.
        if (m_feed.mood != EyeMood::asleep) {
            if (a >= 1.2 && m_random2.nextDouble() < 0.4) {
                const double reach = 0.55 + 0.35 * m_random2.nextDouble();
                v.glanceX = m_random2.nextDouble() < 0.5 ? -reach : reach;
                v.glanceY = (m_random2.nextDouble() - 0.6) * 0.5;
            } else {
                v.glanceX = (m_random2.nextDouble() - 0.5) * 0.5;
                v.glanceY = (m_random2.nextDouble() - 0.5) * 0.3;
            }
        }
    } else if (a >= 1.4 && d < 0.42) {
        v.hesitateAt = 0.4 + 0.25 * m_random2.nextDouble();
        v.hesitation = 0.05 + 0.04 * m_random2.nextDouble();
    }
    const double l = m_random2.nextDouble();
    // The draw stands before the length test, so it is used up for short gestures too.
    if (m_random2.nextDouble() < 0.2 && a >= 1)
        v.release = 0.72 + 0.16 * m_random2.nextDouble();
    // Centred on 0 and at most .18 either way. A 1.15 s gesture has spread .5, so its skew stays
    // within .09.
    v.skew = (c - 0.5) * 2 * 0.18 * spread;
    v.lean = (l - 0.5) * 2 * 0.14 * spread;
    return v;
}

}
