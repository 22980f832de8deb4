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

WeatherBeat weatherBeat(WeatherCondition weather, bool idle, std::optional<EyeGesture> rainGesture, double roll)
{
    switch (weather) {
    case WeatherCondition::snow:
        return { 45 + 60 * roll, idle ? std::optional(EyeGesture::shiver) : std::nullopt };
    case WeatherCondition::thunder:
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
    return { 12, std::nullopt };
}

std::optional<EyeGesture> signatureStep(bool& greeted, bool condition, std::optional<EyeGesture> gesture,
    bool gesturesEnabled, bool asleep, bool idle)
{
    if (!condition) {
        greeted = false;
        return std::nullopt;
    }
    if (greeted)
        return std::nullopt;
    if (!gesture || !gesturesEnabled || asleep) {
        greeted = true;
        return std::nullopt;
    }
    if (!idle)
        return std::nullopt;
    greeted = true;
    return gesture;
}

void dance(Dance& phases, double dt, double bpm, EyeDrive& drive)
{
    const double tempo = bpm > 30 ? clampTo(bpm / 110, 0.7, 1.5) : 1.0;
    phases.sway = floorMod(phases.sway + 0.17 * dt * tempo, 1.0);
    phases.bob = floorMod(phases.bob + 0.41 * dt * tempo, 1.0);
    constexpr double turn = 2 * std::numbers::pi;
    const double a = std::sin(turn * phases.sway);
    const double b = std::sin(turn * phases.bob);
    const double c = std::cos(turn * phases.sway);
    drive.setBodyOffset(drive.bodyOffset() + QPointF(0.03 * a, -0.016 - 0.018 * b));
    drive.setRotation(drive.rotation() + 0.028 * c);
    drive.setPupilMul(drive.pupilMul() * (1 + 0.035 * (0.5 * b + 0.5)));
}

bool meetingDue(const MeetingCheck& check)
{
    const std::int64_t m = check.meetingMs;
    if (m == 0 || check.nowMs >= m || m == check.greetedMs || m - check.nowMs >= meetingLeadMs || check.asleep)
        return false;
    return check.gesturesEnabled && check.idle && !check.inCall && !check.keepsQuiet && !check.paused;
}

FocusEnd focusEnd(std::int64_t focusUntilMs, std::int64_t seenUntilMs, std::int64_t nowMs)
{
    if (focusUntilMs <= 0 || nowMs < focusUntilMs || focusUntilMs == seenUntilMs)
        return FocusEnd::nothing;
    constexpr std::int64_t freshForMs = 300'001;
    return nowMs - focusUntilMs < freshForMs ? FocusEnd::react : FocusEnd::seenQuietly;
}

double ambientClockAfter(double clock, double dt)
{
    return floorMod(finiteOr(clock + dt, 0.0), ambientCycleS);
}

double ambientEnergyAt(double clock)
{
    constexpr double shownS = 7;
    constexpr double fadeS = 1.5;
    if (clock < shownS)
        return 1;
    if (clock < shownS + fadeS)
        return 1 - (clock - shownS) / fadeS;
    return 0;
}

}

namespace pemmo {

namespace {

constexpr std::int64_t visitLongMs = 16'000;
constexpr std::int64_t visitCheckEveryMs = 29'999;
constexpr std::int64_t visitGapMs = 72'000'000;
constexpr std::int64_t lonelyAfterMs = 10'800'000;
constexpr std::int64_t growthCheckEveryMs = 29'999;
constexpr std::int64_t morningLastsMs = 10'800'000;
constexpr std::int64_t askLastsMs = 720'000;
constexpr std::int64_t quietWishGrantedAfterMs = 119'999;
constexpr std::int64_t askRetryMs = 59'999;

bool keepsQuiet(const AmbientState& ambient)
{
    return ambient.followDoNotDisturb && ambient.quiet;
}

void settleAsk(EyesModel& model)
{
    const Temper& temper = model.store->temper();
    const bool answerable = model.askedWant == Want::attention || model.askedWant == Want::play;
    const bool calmNow = model.mood() != EyeMood::asleep && model.engine->isIdle();
    if (answerable && temper.touchedMs > model.askedAtMs) {
        model.store->wishMet(model.nowMs);
        model.store->remember(Moment::wishGranted);
        reactions::closeAsk(model, true);
        if (calmNow)
            model.trigger(EyeGesture::happy);
    } else if (model.nowMs - model.askedAtMs > askLastsMs) {
        reactions::closeAsk(model, false);
        if (calmNow)
            model.trigger(EyeGesture::sadDroop);
    }
}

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

Feelings feelingsOf(const EyesModel& model)
{
    return model.store != nullptr ? model.store->temper().feelings : Feelings {};
}

void touchBrain(EyesModel& model)
{
    model.brain().touch(model.nowMs, model.wasTired());
    if (model.store != nullptr)
        model.store->saveBrain();
}

bool reacts(EyesModel& model, double strength)
{
    if (!chatter::reactionSpeaks(model.nowMs - model.lastLineMs, strength, model.roll()))
        return false;
    model.lastLineMs = model.nowMs;
    return true;
}

void closeAsk(EyesModel& model, bool answered)
{
    if (!model.askOpen || !model.askedWant)
        return;
    model.askOpen = false;
    if (model.store != nullptr)
        model.store->askEnded(enumName(*model.askedWant), answered);
}

}

// ---- Surroundings ----

void EyesModel::stepWeatherReactions(double dt)
{
    if (!config.reactToWeather)
        return;
    if (ambient.weather != lastWeather) {
        lastWeather = ambient.weather;
        weatherWait = std::min(weatherWait, reactions::weatherChangeWaitS);
    }
    weatherWait -= dt;
    if (weatherWait > 0)
        return;
    if (mood() == EyeMood::asleep || ambient.inCall) {
        weatherWait = reactions::weatherChangeWaitS;
        return;
    }
    const reactions::WeatherBeat beat
        = reactions::weatherBeat(ambient.weather, engine->isIdle(), behaviour().weatherGesture, roll());
    weatherWait = beat.wait;
    if (beat.gesture)
        trigger(*beat.gesture);
}

void EyesModel::stepMusic(double dt)
{
    const bool asleep = mood() == EyeMood::asleep;
    if (const std::optional<EyeGesture> gesture = reactions::signatureStep(
            musicGreeted, ambient.playing, behaviour().musicGesture, config.gesturesEnabled, asleep, engine->isIdle()))
        trigger(*gesture);
    if (!ambient.playing) {
        musicSway = 0;
        musicBob = 0;
        return;
    }
    reactions::Dance phases { musicSway, musicBob };
    reactions::dance(phases, dt, finiteOr(ambient.bpm, 0.0), drive);
    musicSway = phases.sway;
    musicBob = phases.bob;
}

void EyesModel::stepNightfall()
{
    if (const std::optional<EyeGesture> gesture = reactions::signatureStep(nightGreeted, ambient.isNight(),
            behaviour().nightGesture, config.gesturesEnabled, mood() == EyeMood::asleep, engine->isIdle()))
        trigger(*gesture);
}

void EyesModel::stepBattery()
{
    if (const std::optional<EyeGesture> gesture = reactions::signatureStep(batteryGreeted, Power::flagging() > 0.6,
            behaviour().lowBatteryGesture, config.gesturesEnabled, mood() == EyeMood::asleep, engine->isIdle()))
        trigger(*gesture);
}

void EyesModel::stepCalendar()
{
    const reactions::MeetingCheck check { .meetingMs = nextMeetingMs,
        .nowMs = nowMs,
        .greetedMs = meetingGreetedMs,
        .asleep = mood() == EyeMood::asleep,
        .gesturesEnabled = config.gesturesEnabled,
        .idle = engine->isIdle(),
        .inCall = ambient.inCall,
        .keepsQuiet = keepsQuiet(ambient),
        .paused = config.paused };
    if (!reactions::meetingDue(check))
        return;
    meetingGreetedMs = nextMeetingMs;
    trigger(EyeGesture::lockOn);
    say(Topic::soon);
    if (store != nullptr)
        store->rememberOnce(Moment::meeting, 300'000);
}

void EyesModel::stepFocus()
{
    const std::int64_t until = config.focusUntilMs;
    const reactions::FocusEnd end = reactions::focusEnd(until, focusSeenUntilMs, nowMs);
    if (end == reactions::FocusEnd::nothing)
        return;
    focusSeenUntilMs = until;
    if (end == reactions::FocusEnd::seenQuietly)
        return;
    brain().rouse(nowMs, behaviour(), wasTired());
    trigger(EyeGesture::sparkleExcited);
    if (store != nullptr) {
        store->onTouch();
        store->saveBrain();
    }
}

void EyesModel::stepAmbientEnergy(double dt)
{
    ambientClock = reactions::ambientClockAfter(ambientClock, dt);
    drive.ambientEnergy = reactions::ambientEnergyAt(ambientClock);
}

void EyesModel::wakeAmbient()
{
    ambientClock = 0;
}

void EyesModel::stepFestival()
{
    const std::int64_t wall = wallMs();
    const int minute = static_cast<int>(wall / 60'000 - (wall % 60'000 < 0 ? 1 : 0));
    if (minute == festivalMinute)
        return;
    festivalMinute = minute;
    if (store == nullptr) {
        festival.reset();
        return;
    }
    const std::int64_t born = store->temper().bornMs;
    festival = festival::onAt(wall, born >= 1 ? std::optional(born) : std::nullopt, ownerBirthday);
}

// ---- The pet's life ----

void EyesModel::stepBrain(double)
{
    if (quietDozing())
        return;
    PetBrain& mind = brain();
    const bool idle = engine->isIdle();
    if (idle && (mind.held || nowMs < mind.awakeUntil)) {
        drive.setLidLeft(std::min(drive.lidLeft(), 0.15));
        drive.setLidRight(std::min(drive.lidRight(), 0.15));
    }
    const double irritation = mind.irritation(nowMs);
    if (idle && irritation > 0) {
        drive.setLidTilt(0.22 * irritation);
        drive.setBrowAmount(0.8 * irritation);
        drive.setBrowAngle(0.28 * irritation);
        drive.setLidLeft(0.2 * irritation);
        drive.setLidRight(0.2 * irritation);
    }
    if (idle && mind.settling(nowMs)) {
        const double lid = 0.12 + 0.85 * mind.drowsiness(nowMs);
        drive.setRestLid(lid);
        drive.setLidLeft(lid);
        drive.setLidRight(lid);
    }
}

void EyesModel::stepWish(double)
{
    if (want && engine->current() == EyeGesture::wish) {
        drive.wish(*want);
        return;
    }
    if (store == nullptr || !config.gesturesEnabled) {
        want.reset();
        return;
    }
    if (askOpen)
        settleAsk(*this);
    const Temper& temper = store->temper();
    want = want::wantFor(temper, nowMs, ambient.isNight());
    if (want != lastWant) {
        lastWant = want;
        wantSinceMs = nowMs;
    }
    if (!want)
        return;
    const bool quietWant = want == Want::rest || want == Want::quiet;
    if (quietWant && askOpen && askedWant == want && temper.touchedMs < askedAtMs
        && nowMs - askedAtMs > quietWishGrantedAfterMs) {
        store->wishMet(nowMs);
        store->remember(Moment::wishGranted);
        reactions::closeAsk(*this, true);
        want.reset();
        if (mood() != EyeMood::asleep && engine->isIdle())
            trigger(EyeGesture::content);
        return;
    }
    if (nowMs - wantSinceMs > askLastsMs || mood() == EyeMood::asleep || brain().irritation(nowMs) > 0
        || !engine->isIdle() || askedAtMs >= wantSinceMs || !store->mayAsk(nowMs)
        || nowMs - askCheckMs <= askRetryMs)
        return;
    if (!interrupts.take(nowMs, interruptWeight::wish, roll(), calm())) {
        askCheckMs = nowMs;
        return;
    }
    reactions::closeAsk(*this, false);
    askedAtMs = nowMs;
    askOpen = true;
    askedWant = want;
    store->asked(enumName(*want));
    drive.wish(*want);
    trigger(EyeGesture::wish);
}

void EyesModel::stepVisit()
{
    const bool alone = leaveAlone();
    if (visit && nowMs - visit->startMs < visitLongMs && !alone) {
        drive.setGazeOverride(QPointF(visit->fromLeft ? -0.75 : 0.75, 0.05));
        drive.setGazeWeight(std::max(drive.gazeWeight(), 0.8 * visitorReach()));
        return;
    }
    visit.reset();
    if (!config.gesturesEnabled || alone || nowMs - visitCheckMs <= visitCheckEveryMs)
        return;
    visitCheckMs = nowMs;
    if (store == nullptr)
        return;
    const Temper& temper = store->temper();
    if (temper.visitAtMs > 0 && nowMs - temper.visitAtMs < visitGapMs)
        return;
    const bool lonely = temper.touchedMs > 0 && nowMs - temper.touchedMs >= lonelyAfterMs;
    if (roll() >= (lonely ? 0.12 : 0.02))
        return;
    if (!interrupts.take(nowMs, interruptWeight::visit, roll(), calm()))
        return;
    const std::vector<EyeStyle> friends = reactions::visitorsFor(config.style);
    if (friends.empty())
        return;
    const EyeStyle chosen = friends[static_cast<std::size_t>(random.nextInt(static_cast<int>(friends.size())))];
    visit = Visit { std::string(styleId(chosen)), roll() < 0.5, nowMs };
    store->noteVisit(nowMs);
    if (engine->isIdle())
        trigger(EyeGesture::wave);
}

void EyesModel::clearVisitor()
{
    visit.reset();
}

void EyesModel::stepGrowth()
{
    if (nowMs - growthCheckMs <= growthCheckEveryMs)
        return;
    growthCheckMs = nowMs;
    const std::int64_t day = PetMemory::localDay(nowMs);
    if (growthStyleId != styleIdNow()) {
        growthStyleId = std::string(styleIdNow());
        morningDay = 0;
        morningUntilMs = 0;
        morning = Morning::none;
    }
    if (store != nullptr && day != morningDay && mood() != EyeMood::asleep) {
        morningDay = day;
        morning = growth::morningAfter(store->memory(), day);
        morningUntilMs = nowMs + morningLastsMs;
    }
    if (morningUntilMs < nowMs)
        morning = Morning::none;
    const LifeStage stage = store != nullptr ? store->temper().feelings.stage : LifeStage::grown;
    nudge = growth::growthNudge(localHourOf(nowMs), localMonthOf(nowMs), morning, stage, ambient.temperature);
}

void EyesModel::stepBubbles(double dt)
{
    const auto next = [this] { return bubbleRandom.nextDouble(); };
    const bool asleep = mood() == EyeMood::asleep;
    const std::optional<DreamKind> dreaming = engine->dreaming();
    if (asleep && !snotBubble) {
        const bool snoring = dreaming == DreamKind::snoring || dreaming == DreamKind::deep;
        if (next() < dt / (snoring ? 40.0 : 240.0))
            snotBubble = SnotBubble::roll(next);
    }
    if (snotBubble) {
        snotBubble->step(dt);
        if (!snotBubble->poppedAt && !asleep) {
            snotBubble->pop();
        } else if (snotBubble->due()) {
            snotBubble->pop();
            trigger(EyeGesture::snort);
        }
        if (snotBubble->poppedAt && snotBubble->age - *snotBubble->poppedAt > 0.4)
            snotBubble.reset();
        else if (snotBubble->poppedAt)
            drive.wear(FaceProp::snotPop, snotBubble->popAmount());
        else
            drive.wear(FaceProp::snotBubble, snotBubble->size());
    }
    if (dreaming && engine->routine() != lastDreamRoutine) {
        lastDreamRoutine = engine->routine();
        if (!dreamBubble && next() < 0.6)
            dreamBubble = DreamBubble::roll(*dreaming, next);
    }
    if (dreamBubble) {
        dreamBubble->step(dt);
        if (dreaming != dreamBubble->kind)
            dreamBubble->end();
        const bool popGone = dreamBubble->poppedAt && dreamBubble->age - *dreamBubble->poppedAt > 0.45;
        const bool endGone = dreamBubble->endedAt && dreamBubble->age - *dreamBubble->endedAt > 0.9;
        if (popGone || endGone)
            dreamBubble.reset();
    }
}

void EyesModel::stepChatter(double dt)
{
    if (saying) {
        saying->age += dt;
        if (saying->done())
            saying.reset();
        return;
    }
    chatterWait -= dt;
    if (chatterWait > 0)
        return;
    const bool asleep = mood() == EyeMood::asleep;
    chatterWait = (150 + 270 * roll()) * (asleep ? 2 : 1);
    if (ambient.inCall || keepsQuiet(ambient) || config.paused || !engine->isIdle()
        || !interrupts.take(nowMs, interruptWeight::chatter, roll(), calm()))
        return;
    const double temperature = ambient.temperature.value_or(20.0);
    const TimeOfDay24 time = ambient.timeOfDay();
    const WeatherCondition weather = ambient.weather;
    MusingFlags flags;
    flags.dreaming = asleep;
    flags.loving = store != nullptr && store->temper().bond > 0.5;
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
    saying.emplace(std::string(chatter::phraseFor(topic, roll())));
}

void EyesModel::sayLine(const std::string& text, bool interrupt)
{
    if (ambient.inCall || keepsQuiet(ambient) || config.paused || mood() == EyeMood::asleep)
        return;
    if ((saying || moving) && !interrupt)
        return;
    saying.emplace(text);
    chatterWait = std::max(chatterWait, 25.0);
}

void EyesModel::say(Topic topic)
{
    sayLine(std::string(chatter::phraseFor(topic, roll())));
}

void EyesModel::sayDream(DreamKind kind)
{
    if (ambient.inCall || config.paused || saying || dreamBubble)
        return;
    const bool sweet = kind == DreamKind::happy || kind == DreamKind::chasing || kind == DreamKind::flying;
    if (favouriteGlyph && sweet && roll() < 0.35)
        saying.emplace("💭 " + *favouriteGlyph + " ✨");
    else
        saying.emplace(std::string(dreams::dreamLine(kind, roll())));
}

std::optional<DreamInputs> EyesModel::dreamSource()
{
    const double annoyance = engine->feed().annoyance;
    if (store == nullptr)
        return DreamInputs::fromTemper(Temper {}, annoyance);
    const Temper& temper = store->temper();
    return dreams::dreamInputsOfDay(
        store->dayFeelings(nowMs), annoyance, temper.neglect(nowMs), temper.mischief, temper.spark);
}

void EyesModel::dreamNow()
{
    const DreamKind kind = dreams::pickDream(*dreamSource(), roll());
    PetBrain& mind = brain();
    mind.awakeUntil = 0;
    mind.settleUntil = 0;
    engine->feed().mood = EyeMood::asleep;
    const double seconds = engine->playDream(kind);
    sleepUntilMs = nowMs + std::llround(1000 * seconds) + 4000;
}

bool EyesModel::wakeToGreet()
{
    if (mood() != EyeMood::asleep)
        return false;
    syncPet();
    brain().rouse(nowMs, behaviour(), wasTired());
    if (store != nullptr)
        store->saveBrain();
    sleepUntilMs = 0;
    trigger(EyeGesture::yawn);
    return true;
}

}
