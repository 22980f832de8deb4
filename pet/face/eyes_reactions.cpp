/*
 * Turns the pet's surroundings and inner state into gestures, live pose changes and spoken lines.
 * The free functions and small watches come first: they take time, state and dice rolls as
 * arguments and need no face. The EyesModel steps gather mood, settings, engine state and a fresh
 * roll, ask those rules, then trigger a gesture or write to m_drive. They share m_nowMs, the
 * engine and m_mind, whose store may be null. Spell flags, timers and remembered times must be
 * written when a rule answers, or the same reaction would come again in the next frame.
 */
#include "pet/face/eyes_reactions.h"

#include "pet/ambient/power.h"
#include "pet/core/eye_drive.h"
#include "pet/core/feelings.h"
#include "pet/core/moment.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/temper_store.h"
#include "pet/mind/wants.h"
#include "toolkit/numbers.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo::reactions {

// A busy pet gets the wait without the gesture, so that beat is skipped rather than postponed.
// With roll 0.5, snow or rain waits 45 + 30 = 75 s.
WeatherBeat weatherBeat(WeatherCondition weather, bool idle, std::optional<EyeGesture> rainGesture, double roll)
{
    switch (weather) {
    case WeatherCondition::snow:
        return { 45 + 60 * roll, idle ? std::optional(EyeGesture::shiver) : std::nullopt };
    case WeatherCondition::thunder:
        // Thunder beats come every 7 s, and the same roll decides the startle: 0.2 plays it, 0.3
        // does not.
        return { 7, idle && roll < 0.3 ? std::optional(EyeGesture::startle) : std::nullopt };
    case WeatherCondition::rain:
        return { 45 + 60 * roll, idle ? std::optional(rainGesture.value_or(EyeGesture::flinch)) : std::nullopt };
    case WeatherCondition::unknown:
    case WeatherCondition::clear:
    case WeatherCondition::cloudy:
    case WeatherCondition::fog:
    case WeatherCondition::drizzle:
        break;
    }
    // These kinds of weather show nothing; the timer just looks again after 12 s, and
    // WeatherWatch::due cuts that short when the weather changes.
    return { 12, std::nullopt };
}

// The order of the checks matters: the end of the condition re-arms first, then a greeted spell
// stays silent, and only then is it decided whether the gesture is lost or merely delayed.
std::optional<EyeGesture> signatureStep(bool& greeted, bool condition, std::optional<EyeGesture> gesture,
    bool gesturesEnabled, bool asleep, bool idle)
{
    if (!condition) {
        greeted = false;
        return std::nullopt;
    }
    if (greeted)
        return std::nullopt;
    // A pet that cannot show the gesture uses up the spell here. Waking in the middle of a song
    // therefore brings no late greeting.
    if (!gesture || !gesturesEnabled || asleep) {
        greeted = true;
        return std::nullopt;
    }
    // Being busy only delays the greeting: the flag stays false, so the next frame tries again.
    if (!idle)
        return std::nullopt;
    greeted = true;
    return gesture;
}

void dance(Dance& phases, double dt, double bpm, EyeDrive& drive)
{
    // 110 bpm is tempo 1. 60 bpm gives 0.55 and is raised to 0.7, 180 gives 1.64 and is cut to
    // 1.5, and 30 or less, including the unknown 0, runs at 1.
    const double tempo = bpm > 30 ? clampTo(bpm / 110, 0.7, 1.5) : 1.0;
    // At tempo 1 a sway takes about 5.9 s and a bob about 2.4 s. Wrapping to 0..1 keeps the phases
    // small however long the music plays.
    phases.sway = floorMod(phases.sway + 0.17 * dt * tempo, 1.0);
    phases.bob = floorMod(phases.bob + 0.41 * dt * tempo, 1.0);
    constexpr double turn = 2 * std::numbers::pi;
    const double a = std::sin(turn * phases.sway);
    const double b = std::sin(turn * phases.bob);
    const double c = std::cos(turn * phases.sway);
    // The dance is laid over the pose already in the drive by adding and multiplying, so the pose
    // has to be set afresh before each call or the offsets pile up.
    drive.setBodyOffset(drive.bodyOffset() + QPointF(0.03 * a, -0.016 - 0.018 * b));
    drive.setRotation(drive.rotation() + 0.028 * c);
    drive.setPupilMul(drive.pupilMul() * (1 + 0.035 * (0.5 * b + 0.5)));
}

bool meetingDue(const MeetingCheck& check)
{
    const std::int64_t m = check.meetingMs;
    // The lead is compared with >=, so exactly 300000 ms ahead still counts. A meeting at 1000000
    // can be announced from 700000 to 999999; at its start it is too late.
    if (m == 0 || check.nowMs >= m || m == check.greetedMs || m - check.nowMs >= meetingLeadMs || check.asleep)
        return false;
    // A pet that is busy or must stay quiet answers false without anything being noted, so the
    // announcement can still come later within the window.
    return check.gesturesEnabled && check.idle && !check.inCall && !check.keepsQuiet && !check.paused;
}

FocusEnd focusEnd(std::int64_t focusUntilMs, std::int64_t seenUntilMs, std::int64_t nowMs)
{
    if (focusUntilMs <= 0 || nowMs < focusUntilMs || focusUntilMs == seenUntilMs)
        return FocusEnd::nothing;
    // With the strict comparison below, an end up to 300000 ms old is answered with a reaction; an
    // older one is just marked as seen, so the pet does not celebrate long after the fact.
    constexpr std::int64_t freshForMs = 300'001;
    return nowMs - focusUntilMs < freshForMs ? FocusEnd::react : FocusEnd::seenQuietly;
}

double ambientClockAfter(double clock, double dt)
{
    // A sum that is not finite restarts the cycle at 0, as it would otherwise spoil the clock for
    // good. 21.4 + 0.3 wraps to 0.2.
    return floorMod(finiteOr(clock + dt, 0.0), ambientCycleS);
}

double ambientEnergyAt(double clock)
{
    constexpr double shownS = 7;
    constexpr double fadeS = 1.5;
    if (clock < shownS)
        return 1;
    // The fade is linear: a clock of 7.75 gives 1 - 0.75 / 1.5 = 0.5.
    if (clock < shownS + fadeS)
        return 1 - (clock - shownS) / fadeS;
    return 0;
}

bool WeatherWatch::due(WeatherCondition weather, double dt)
{
    if (weather != m_last) {
        m_last = weather;
        // A change can shorten the wait but not lengthen it: 40 s left becomes 2, while 1.2 s left
        // stays.
        m_waitS = std::min(m_waitS, weatherChangeWaitS);
    }
    // Once the wait has run out this keeps answering true until the caller sets a new one with
    // waitFor.
    m_waitS -= dt;
    return m_waitS <= 0;
}

bool FestivalWatch::due(std::int64_t wallMs)
{
    // Division rounds towards zero, so a negative time with a remainder needs one less to land in
    // the right minute: -1 ms belongs to minute -1, not 0.
    const int minute = static_cast<int>(wallMs / 60'000 - (wallMs % 60'000 < 0 ? 1 : 0));
    // Testing for a different minute rather than a later one also brings a new lookup when the
    // clock is set back.
    if (minute == m_minute)
        return false;
    m_minute = minute;
    return true;
}

double AmbientCycle::step(double dt)
{
    m_clockS = ambientClockAfter(m_clockS, dt);
    return ambientEnergyAt(m_clockS);
}

bool GrowthWatch::due(std::int64_t nowMs)
{
    // With 29999 and <=, the next check comes once a full 30000 ms have passed.
    if (nowMs - m_checkMs <= checkEveryMs)
        return false;
    m_checkMs = nowMs;
    return true;
}

void GrowthWatch::followStyle(std::string_view styleId)
{
    if (m_styleId == styleId)
        return;
    m_styleId = std::string(styleId);
    // Day 0 makes isNewDay true for today, so the new style can get its own morning on a day when
    // the old style already had one.
    m_morningDay = 0;
    m_morningUntilMs = 0;
    m_morning = Morning::none;
}

void GrowthWatch::startMorning(std::int64_t localDay, Morning morning, std::int64_t nowMs)
{
    // Noting the day is what keeps isNewDay from starting a second morning; the day stays noted
    // after the morning itself has ended.
    m_morningDay = localDay;
    m_morning = morning;
    m_morningUntilMs = nowMs + morningLastsMs;
}

void GrowthWatch::endMorningBy(std::int64_t nowMs)
{
    if (m_morningUntilMs < nowMs)
        m_morning = Morning::none;
}

}

namespace pemmo {

namespace {

// 72000000 ms is 20 hours between visits; the 10800000 ms below are 3 hours without a touch.
constexpr std::int64_t visitGapMs = 72'000'000;
constexpr std::int64_t lonelyAfterMs = 10'800'000;
constexpr std::int64_t meetingRememberedOnceMs = 300'000;

// Qt reads the time in the system's time zone here, so the growth nudge follows the owner's local
// hour and, below, the local month from 1 to 12.
int localHourOf(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).time().hour();
}

int localMonthOf(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).date().month();
}

}

namespace reactions {

// The species are compared, not the styles, so two looks of one species do not visit each other.
// The result may be empty, which the caller must check before picking from it.
std::vector<EyeStyle> visitorsFor(EyeStyle style)
{
    const std::string_view species = PetProfile::speciesOf(styleId(style));
    std::vector<EyeStyle> found;
    for (const EyeStyle other : visibleStyles()) {
        if (styleCategory(other) == EyeStyleCategory::drawn && other != EyeStyle::custom
            && PetProfile::speciesOf(styleId(other)) != species)
            found.push_back(other);
    }
    return found;
}

}

// Takes a fresh roll, so callers put it last in their conditions and ask it once per event.
bool EyesModel::reacts(double strength)
{
    return m_speech.reacts(m_nowMs, strength, roll());
}

// When close() returns no want, nothing is reported to the store, so stepWish can call this before
// a new ask without checking for an old one.
void EyesModel::closeAsk(bool answered)
{
    const std::optional<Want> closed = m_wish.close();
    if (TemperStore* store = m_mind.store(); store != nullptr && closed)
        store->askEnded(enumName(*closed), answered);
}

// ---- Surroundings ----

void EyesModel::stepWeatherReactions(double dt)
{
    // With the setting off, due is not called and the timer stands still.
    if (!config.reactToWeather || !m_weather.due(ambient.weather, dt))
        return;
    if (mood() == EyeMood::asleep || ambient.inCall) {
        // Asleep or in a call, the beat is retried in 2 s instead of being lost for up to 105 s.
        m_weather.waitFor(reactions::weatherChangeWaitS);
        return;
    }
    const reactions::WeatherBeat beat
        = reactions::weatherBeat(ambient.weather, m_engine->isIdle(), behaviour().weatherGesture, roll());
    // The wait is set whether or not a gesture comes; otherwise due would stay true in every
    // frame.
    m_weather.waitFor(beat.wait);
    if (beat.gesture)
        trigger(*beat.gesture);
}

void EyesModel::stepMusic(double dt)
{
    const bool asleep = mood() == EyeMood::asleep;
    // This runs before the test for silence below, since signatureStep has to see the music stop
    // to re-arm the greeting.
    if (const std::optional<EyeGesture> gesture = reactions::signatureStep(m_spells.musicGreeted, ambient.playing,
            behaviour().musicGesture, config.gesturesEnabled, asleep, m_engine->isIdle()))
        trigger(*gesture);
    if (!ambient.playing) {
        // Clearing the phases lets the next music start the dance from the beginning.
        m_spells.dance = {};
        return;
    }
    reactions::dance(m_spells.dance, dt, finiteOr(ambient.bpm, 0.0), m_drive);
}

void EyesModel::stepNightfall()
{
    if (const std::optional<EyeGesture> gesture = reactions::signatureStep(m_spells.nightGreeted, ambient.isNight(),
            behaviour().nightGesture, config.gesturesEnabled, mood() == EyeMood::asleep, m_engine->isIdle()))
        trigger(*gesture);
}

void EyesModel::stepBattery()
{
    // The reaction re-arms once flagging falls back to 0.6 or less. The chatter's low battery flag
    // already starts above 0.4.
    if (const std::optional<EyeGesture> gesture = reactions::signatureStep(m_spells.batteryGreeted,
            Power::flagging() > 0.6, behaviour().lowBatteryGesture, config.gesturesEnabled,
            mood() == EyeMood::asleep, m_engine->isIdle()))
        trigger(*gesture);
}

void EyesModel::stepCalendar()
{
    const reactions::MeetingCheck check { .meetingMs = desk.nextMeetingMs,
        .nowMs = m_nowMs,
        .greetedMs = m_calendar.meetingGreetedMs,
        .asleep = mood() == EyeMood::asleep,
        .gesturesEnabled = config.gesturesEnabled,
        .idle = m_engine->isIdle(),
        .inCall = ambient.inCall,
        .keepsQuiet = keepsQuiet(),
        .paused = config.paused };
    if (!reactions::meetingDue(check))
        return;
    // The meeting's own time is noted, so a meeting moved to another time counts as a new one and
    // is announced again.
    m_calendar.meetingGreetedMs = desk.nextMeetingMs;
    trigger(EyeGesture::lockOn);
    say(Topic::soon);
    if (TemperStore* store = m_mind.store())
        store->rememberOnce(Moment::meeting, meetingRememberedOnceMs);
}

void EyesModel::stepFocus()
{
    const std::int64_t until = config.focusUntilMs;
    const reactions::FocusEnd end = reactions::focusEnd(until, m_calendar.focusSeenUntilMs, m_nowMs);
    if (end == reactions::FocusEnd::nothing)
        return;
    // Both outcomes mark this end as seen. Setting a new focus period changes the time and arms
    // the reaction again.
    m_calendar.focusSeenUntilMs = until;
    if (end == reactions::FocusEnd::seenQuietly)
        return;
    brain().rouse(m_nowMs, behaviour(), wasTired());
    trigger(EyeGesture::sparkleExcited);
    m_mind.touched();
    // Saved last, so that the stored brain includes the rousing above.
    m_mind.saveBrain();
}

void EyesModel::stepAmbientEnergy(double dt)
{
    m_drive.ambientEnergy = m_ambientCycle.step(dt);
}

void EyesModel::wakeAmbient()
{
    m_ambientCycle.wake();
}

void EyesModel::stepFestival()
{
    const std::int64_t wall = wallMs();
    if (!m_festival.due(wall))
        return;
    const TemperStore* store = m_mind.store();
    if (store == nullptr) {
        // Without a store any earlier festival is cleared rather than left standing.
        m_festival.set(std::nullopt);
        return;
    }
    const std::int64_t born = store->temper().bornMs;
    // A birth time below 1 is passed on as unknown. A changed owner's birthday shows from the next
    // minute's lookup.
    m_festival.set(festival::onAt(wall, born >= 1 ? std::optional(born) : std::nullopt, desk.ownerBirthday));
}

// ---- The pet's life ----

void EyesModel::stepBrain()
{
    if (quietDozing())
        return;
    // The three blocks below write the same lids, so their order is their rank: settling overrides
    // irritation, which overrides being kept awake. Each asks for an idle engine, leaving the pose
    // of a playing gesture alone.
    const PetBrain& mind = brain();
    const bool idle = m_engine->isIdle();
    if (idle && (mind.held || m_nowMs < mind.awakeUntil)) {
        // Caps the lids without raising them: 0.4 becomes 0.15, 0.1 stays.
        m_drive.setLidLeft(std::min(m_drive.lidLeft(), 0.15));
        m_drive.setLidRight(std::min(m_drive.lidRight(), 0.15));
    }
    const double irritation = mind.irritation(m_nowMs);
    if (idle && irritation > 0) {
        // These values replace what the drive held. An irritation of 0.5 gives a tilt of 0.11, a
        // brow amount of 0.4 and lids of 0.1.
        m_drive.setLidTilt(0.22 * irritation);
        m_drive.setBrowAmount(0.8 * irritation);
        m_drive.setBrowAngle(0.28 * irritation);
        m_drive.setLidLeft(0.2 * irritation);
        m_drive.setLidRight(0.2 * irritation);
    }
    if (idle && mind.settling(m_nowMs)) {
        // The lids go from 0.12 with no drowsiness to 0.97 at full drowsiness.
        const double lid = 0.12 + 0.85 * mind.drowsiness(m_nowMs);
        m_drive.setRestLid(lid);
        m_drive.setLidLeft(lid);
        m_drive.setLidRight(lid);
    }
}

// Uses the store without a null test, so it may be called only after stepWish has made that test.
void EyesModel::settleAsk()
{
    const Temper& temper = m_mind.store()->temper();
    const bool calmNow = mood() != EyeMood::asleep && m_engine->isIdle();
    // Only a touch later than the ask grants it; one from before, or in the same millisecond, does
    // not. The wish is settled even if the pet is too busy or asleep to show a gesture.
    if (m_wish.isAnswerable() && temper.touchedMs > m_wish.askedAtMs()) {
        m_mind.wishMet(m_nowMs);
        m_mind.remember(Moment::wishGranted);
        closeAsk(true);
        if (calmNow)
            trigger(EyeGesture::happy);
    } else if (m_wish.hasExpired(m_nowMs)) {
        closeAsk(false);
        if (calmNow)
            trigger(EyeGesture::sadDroop);
    }
}

void EyesModel::stepWish()
{
    // While the wish gesture plays, the drive is given the want in each frame and nothing below
    // may replace or drop it.
    if (m_wish.want() && m_engine->current() == EyeGesture::wish) {
        m_drive.wish(*m_wish.want());
        return;
    }
    TemperStore* const store = m_mind.store();
    if (store == nullptr || !config.gesturesEnabled) {
        m_wish.drop();
        return;
    }
    // An open ask is settled before hold receives the want worked out now, so it is judged as it
    // was asked.
    if (m_wish.isOpen())
        settleAsk();
    const Temper& temper = store->temper();
    m_wish.hold(want::wantFor(temper, m_nowMs, ambient.isNight()), m_nowMs);
    if (!m_wish.want())
        return;
    // A want can also be met without having been asked for; the pet then shows content where an
    // answered ask shows happy.
    if (m_wish.quietGranted(m_nowMs, temper.touchedMs)) {
        store->wishMet(m_nowMs);
        store->remember(Moment::wishGranted);
        closeAsk(true);
        m_wish.drop();
        if (mood() != EyeMood::asleep && m_engine->isIdle())
            trigger(EyeGesture::content);
        return;
    }
    if (!m_wish.mayAsk(m_nowMs) || mood() == EyeMood::asleep || brain().irritation(m_nowMs) > 0
        || !m_engine->isIdle() || !store->mayAsk(m_nowMs))
        return;
    // Comes after the other tests, so no interruption is requested for an ask that could not be
    // shown. A refusal is reported to m_wish, unlike the plain returns above.
    if (!m_interrupts.take(m_nowMs, interruptWeight::wish, roll(), calm())) {
        m_wish.refused(m_nowMs);
        return;
    }
    closeAsk(false);
    m_wish.ask(m_nowMs);
    // One copy feeds both the store and the drive, so the want on record is the one shown. The
    // drive gets it before the gesture starts.
    const Want shown = *m_wish.want();
    store->asked(enumName(shown));
    m_drive.wish(shown);
    trigger(EyeGesture::wish);
}

void EyesModel::stepVisit()
{
    const bool alone = leaveAlone();
    if (const std::optional<Visit>& visit = m_visits.current(); visit && visit->isShowing(m_nowMs) && !alone) {
        m_drive.setGazeOverride(QPointF(visit->fromLeft ? -0.75 : 0.75, 0.05));
        // The larger weight wins, so a visitor does not weaken a gaze that is already stronger.
        m_drive.setGazeWeight(std::max(m_drive.gazeWeight(), 0.8 * visitorReach()));
        return;
    }
    m_visits.end();
    if (!config.gesturesEnabled || alone || !m_visits.checkDue(m_nowMs))
        return;
    TemperStore* const store = m_mind.store();
    if (store == nullptr)
        return;
    const Temper& temper = store->temper();
    if (temper.visitAtMs > 0 && m_nowMs - temper.visitAtMs < visitGapMs)
        return;
    // A pet with no touch on record does not count as lonely. Loneliness raises the chance per
    // check from 2 to 12 in 100.
    const bool lonely = temper.touchedMs > 0 && m_nowMs - temper.touchedMs >= lonelyAfterMs;
    if (roll() >= (lonely ? 0.12 : 0.02))
        return;
    if (!m_interrupts.take(m_nowMs, interruptWeight::visit, roll(), calm()))
        return;
    const std::vector<EyeStyle> friends = reactions::visitorsFor(config.style);
    if (friends.empty())
        return;
    const EyeStyle chosen = friends[static_cast<std::size_t>(m_random.nextInt(static_cast<int>(friends.size())))];
    m_visits.start(Visit { std::string(styleId(chosen)), roll() < 0.5, m_nowMs });
    store->noteVisit(m_nowMs);
    // A busy pet still gets its visitor, just without the wave.
    if (m_engine->isIdle())
        trigger(EyeGesture::wave);
}

void EyesModel::clearVisitor()
{
    m_visits.end();
}

void EyesModel::stepGrowth()
{
    if (!m_growth.due(m_nowMs))
        return;
    const std::int64_t day = PetMemory::localDay(m_nowMs);
    // Must come before isNewDay, since a change of style resets the noted day.
    m_growth.followStyle(styleIdNow());
    const TemperStore* store = m_mind.store();
    // A sleeping pet's morning waits for the first check that finds it awake, and its three hours
    // count from then.
    if (store != nullptr && m_growth.isNewDay(day) && mood() != EyeMood::asleep)
        m_growth.startMorning(day, growth::morningAfter(store->memory(), day), m_nowMs);
    m_growth.endMorningBy(m_nowMs);
    const LifeStage stage = store != nullptr ? store->temper().feelings.stage : LifeStage::grown;
    m_growth.setNudge(growth::growthNudge(localHourOf(m_nowMs), localMonthOf(m_nowMs), m_growth.morning(), stage,
        ambient.temperature));
}

void EyesModel::stepBubbles(double dt)
{
    const bool asleep = mood() == EyeMood::asleep;
    const std::optional<DreamKind> dreaming = m_engine->dreaming();
    // The dream was read before the snort is triggered, so the dream bubble below steps with the
    // dream this frame began with.
    if (m_bubbles.stepSnot(dt, asleep, dreaming, m_drive))
        trigger(EyeGesture::snort);
    m_bubbles.stepDream(dt, dreaming, m_engine->routine());
}

void EyesModel::stepChatter(double dt)
{
    if (!m_speech.stepDue(dt))
        return;
    const bool asleep = mood() == EyeMood::asleep;
    // Set before the tests, so a blocked attempt costs a whole turn. Roll 0.5 gives 285 s awake
    // and 570 s asleep.
    m_speech.waitFor((150 + 270 * roll()) * (asleep ? 2 : 1));
    if (ambient.inCall || keepsQuiet() || config.paused || !m_engine->isIdle()
        || !m_interrupts.take(m_nowMs, interruptWeight::chatter, roll(), calm()))
        return;
    // An unknown temperature becomes 20, which lies between the limits below and sets neither cold
    // nor hot.
    const double temperature = ambient.temperature.value_or(20.0);
    const TimeOfDay24 time = ambient.timeOfDay();
    const WeatherCondition weather = ambient.weather;
    MusingFlags flags;
    flags.dreaming = asleep;
    flags.loving = m_mind.bond() > 0.5;
    flags.cold = temperature < 8;
    flags.hot = temperature > 32;
    flags.lowBattery = Power::flagging() > 0.4;
    flags.mealtime = ambient.hour == 13 || ambient.hour == 20;
    flags.morning = time == TimeOfDay24::dawn || time == TimeOfDay24::morning;
    flags.music = ambient.playing;
    flags.night = ambient.isNight();
    flags.rainy = weather == WeatherCondition::rain || weather == WeatherCondition::drizzle
        || weather == WeatherCondition::thunder;
    flags.snowy = weather == WeatherCondition::snow;
    flags.sunny = weather == WeatherCondition::clear && ambient.hour >= 9 && ambient.hour <= 17;
    const Topic topic = chatter::musing(flags, roll());
    // Goes straight to muse because sayLine would silence a sleeping pet, whose musings are wanted
    // here.
    m_speech.muse(std::string(chatter::phraseFor(topic, roll())));
}

void EyesModel::sayLine(const std::string& text, bool interrupt)
{
    if (ambient.inCall || keepsQuiet() || config.paused || mood() == EyeMood::asleep)
        return;
    // An interrupting line may cut into speech or come while the desk pet moves, but calls, quiet,
    // pause and sleep above still silence it.
    if ((m_speech.saying() || desk.moving) && !interrupt)
        return;
    m_speech.say(text);
}

void EyesModel::say(Topic topic)
{
    sayLine(std::string(chatter::phraseFor(topic, roll())));
}

void EyesModel::sayDream(DreamKind kind)
{
    if (ambient.inCall || config.paused || m_speech.saying() || m_bubbles.dream())
        return;
    const bool sweet = kind == DreamKind::happy || kind == DreamKind::chasing || kind == DreamKind::flying;
    if (desk.favouriteGlyph && sweet && roll() < 0.35)
        m_speech.muse("💭 " + *desk.favouriteGlyph + " ✨");
    else
        m_speech.muse(std::string(dreams::dreamLine(kind, roll())));
}

// Both paths return a value, which dreamNow relies on when it reads the result unchecked.
std::optional<DreamInputs> EyesModel::dreamSource() const
{
    const double annoyance = m_engine->feed().annoyance;
    const TemperStore* store = m_mind.store();
    if (store == nullptr)
        return DreamInputs::fromTemper(Temper {}, annoyance);
    const Temper& temper = store->temper();
    return dreams::dreamInputsOfDay(
        store->dayFeelings(m_nowMs), annoyance, temper.neglect(m_nowMs), temper.mischief, temper.spark);
}

void EyesModel::dreamNow()
{
    const DreamKind kind = dreams::pickDream(*dreamSource(), roll());
    PetBrain& mind = brain();
    // Clearing both times keeps the brain from holding the pet awake or settling while it is sent
    // to sleep.
    mind.awakeUntil = 0;
    mind.settleUntil = 0;
    m_engine->feed().mood = EyeMood::asleep;
    const double seconds = m_engine->playDream(kind);
    // The sleep outlasts the dream by 4 s: a dream of 12.5 s gives 12500 + 4000 = 16500 ms.
    m_sleepUntilMs = m_nowMs + std::llround(1000 * seconds) + 4000;
}

bool EyesModel::wakeToGreet()
{
    if (mood() != EyeMood::asleep)
        return false;
    syncPet();
    brain().rouse(m_nowMs, behaviour(), wasTired());
    m_mind.saveBrain();
    // Ends the sleep that dreamNow may have set; left in place, its end time would still lie
    // ahead.
    m_sleepUntilMs = 0;
    trigger(EyeGesture::yawn);
    return true;
}

}
