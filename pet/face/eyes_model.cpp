#include "pet/face/eyes_model.h"

#include "pet/ambient/power.h"
#include "pet/core/moment.h"
#include "pet/core/temperament.h"
#include "pet/face/excitement.h"
#include "pet/face/face_mood.h"
#include "pet/mind/keepsake.h"
#include "pet/mind/naps.h"
#include "pet/mind/temper_store.h"
#include "pet/settings/outfit.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/clock.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Second and third streams of a seeded model, apart from its general rolls.
constexpr std::uint64_t bubbleSeedOffset = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t engineSeedOffset = 0x5851F42D4C957F2DULL;

std::unique_ptr<GestureEngine> freshEngine(std::optional<std::uint64_t> seed)
{
    return std::make_unique<GestureEngine>(seed);
}

double length(QPointF p)
{
    return std::hypot(p.x(), p.y());
}

// Toward `aim` by the share of the way a rate covers in dt.
QPointF followed(QPointF from, QPointF aim, double rate, double dt)
{
    return from + (aim - from) * (1 - std::exp(-dt * rate));
}

PropAnchor anchorOf(FaceProp prop)
{
    return propAnchors[static_cast<std::size_t>(prop)];
}

bool wardrobeHasAnchor(const Wardrobe& wardrobe, PropAnchor anchor)
{
    for (int i = 0; i < wardrobe.count(); ++i) {
        if (anchorOf(static_cast<FaceProp>(wardrobe.props()[static_cast<std::size_t>(i)])) == anchor)
            return true;
    }
    return false;
}

// The fidget's rise over the first 30 % of its time and its slower fall after.
double fidgetShape(double p)
{
    if (p <= 0 || p >= 1)
        return 0;
    if (p < 0.3)
        return smoothstep(p / 0.3);
    return 1 - smoothstep((p - 0.3) / 0.7);
}

}

EyesModel::EyesModel(EyesModelSources sources)
    : random(sources.seed ? Random(*sources.seed) : Random::unseeded())
    , life(static_cast<std::int64_t>(random.nextInt(1 << 30)))
    , profile(MoodProfile::of(EyeMood::alert))
    , bubbleRandom(sources.seed ? Random(*sources.seed ^ bubbleSeedOffset) : Random::unseeded())
    , m_seeded(sources.seed.has_value())
    , m_styleChannels(std::move(sources.styleChannels))
{
    clock = sources.clock ? std::move(sources.clock) : [] { return SystemClock::instance().nowMs(); };
    nowMs = clock();
    engine = makeEngine();
}

EyesModel::~EyesModel() = default;

std::unique_ptr<GestureEngine> EyesModel::makeEngine()
{
    auto fresh = freshEngine(m_seeded ? std::optional(random.nextU64() ^ engineSeedOffset) : std::nullopt);
    fresh->setDreamSource([this] { return dreamSource(); });
    return fresh;
}

std::string_view EyesModel::styleIdNow() const
{
    return styleId(config.style);
}

PetBrain& EyesModel::brain()
{
    if (store != nullptr)
        return store->brain();
    const std::string_view id = styleIdNow();
    auto it = fallbackBrains.find(id);
    if (it == fallbackBrains.end())
        it = fallbackBrains.emplace(std::string(id), PetBrain {}).first;
    return it->second;
}

PetProfile EyesModel::behaviour() const
{
    return PetProfile::forId(petId.empty() ? styleIdNow() : std::string_view(petId));
}

double EyesModel::calm() const
{
    if (store == nullptr)
        return Interrupts::calmFor(0, 0);
    return Interrupts::calmFor(static_cast<double>(store->ageDays(nowMs)), store->temper().feelings.wary());
}

double EyesModel::energy() const
{
    return store != nullptr ? store->temper().energy : 1.0;
}

bool EyesModel::wasTired()
{
    return pemmo::wasTired(ambient.mood(), energy());
}

bool EyesModel::napping()
{
    const EyeMood surroundings = ambient.mood();
    NapInputs in { .surroundings = surroundings,
        .audioPlaying = ambient.playing,
        .peekabooRunning = peekabooRounds > 0,
        .inCall = ambient.inCall,
        .napsAsleep = false };
    if (isSleepyMood(surroundings) || in.audioPlaying || in.peekabooRunning || in.inCall)
        return false;
    const PetProfile who = behaviour();
    const std::string id = petId.empty() ? TemperStore::identity(styleIdNow()) : petId;
    in.napsAsleep = naps::asleep(nameOf(who.temperament), nowMs, id, energy(), who.rate);
    return isNapping(in);
}

bool EyesModel::quietDozing()
{
    const PetBrain& b = brain();
    return isQuietDozing(ambient.followDoNotDisturb && ambient.quiet, b.held, nowMs, b.updatedAt);
}

EyeMood EyesModel::mood()
{
    PetBrain& b = brain();
    FaceMoodInputs in;
    in.nowMs = nowMs;
    in.focusUntilMs = config.focusUntilMs;
    in.dozing = dozing;
    in.sleepUntilMs = sleepUntilMs;
    in.held = b.held;
    in.awakeUntilMs = b.awakeUntil;
    in.settling = b.settling(nowMs);
    in.inCall = ambient.inCall;
    in.napping = napping();
    in.quietDozing = quietDozing();
    in.surroundings = ambient.mood();
    return faceMood(in);
}

bool EyesModel::leaveAloneAwake()
{
    return pemmo::leaveAloneAwake(isFocusRunning(config.focusUntilMs, nowMs), brain().irritation(nowMs));
}

bool EyesModel::leaveAlone()
{
    return pemmo::leaveAlone(dozing, ambient.mood(), leaveAloneAwake());
}

bool EyesModel::asking() const
{
    return want.has_value() && engine->current() == EyeGesture::wish && drive.wishAmount() > 0.2;
}

std::optional<EyeConfig> EyesModel::visitor() const
{
    if (!visit)
        return std::nullopt;
    EyeConfig friendConfig = config;
    for (EyeStyle style : styleOrder()) {
        if (styleId(style) == visit->styleId) {
            friendConfig.style = style;
            break;
        }
    }
    return friendConfig;
}

double EyesModel::visitorReach() const
{
    if (!visit)
        return 0;
    const std::int64_t d = nowMs - visit->startMs;
    if (d < 1 || d > 15999)
        return 0;
    if (d <= 899)
        return static_cast<double>(d) / 900.0;
    if (d <= 15100)
        return 1;
    return static_cast<double>(16000 - d) / 900.0;
}

EyeGeometry EyesModel::geometry() const
{
    const double w = size.width();
    const double h = size.height();
    const double r = std::min(w, h) * 0.22 * config.widgetEyeScale * styleSpec(config.style).eyeSize
        * (config.mouthEnabled ? 0.85 : 1.0);
    const double cx = w / 2 + config.widgetOffsetX * w / 2;
    const double cy = h / 2 + config.widgetOffsetY * h / 2 - (config.mouthEnabled ? 0.4 * r : 0.0);
    const double dx = r * config.widgetEyeSpacing;
    return { QPointF(cx - dx, cy), QPointF(cx + dx, cy), r };
}

void EyesModel::trigger(EyeGesture gesture)
{
    engine->trigger(gesture);
}

void EyesModel::syncPet()
{
    nowMs = std::max(nowMs, wallMs());
    const std::string id = TemperStore::identity(styleIdNow());
    if (id == petId)
        return;
    if (!petId.empty()) {
        if (store != nullptr) {
            store->brain().held = false;
            store->flush();
        }
        engine = makeEngine();
        touchPoint.reset();
        touchFollow = 0;
    }
    petId = id;
    if (store != nullptr) {
        store = &TemperStore::forPet(petId);
        store->load();
    }
}

const ChannelSet& EyesModel::styleChannels()
{
    if (m_channelsStyle != config.style) {
        m_channels = m_styleChannels ? m_styleChannels(config.style) : ChannelSet().set();
        m_channelsStyle = config.style;
    }
    return m_channels;
}

void EyesModel::feedEngine(double dt)
{
    GestureFeed& feed = engine->feed();
    const PetProfile who = behaviour();
    feed.pace = store != nullptr ? who.rate : 1.0;
    feed.tiredness = Power::flagging();
    feed.charging = Power::isCharging();
    stepGrowth();
    feed.livelyWeight = nudge.lively;
    feed.fondWeight = nudge.fond;
    PetBrain& b = brain();
    feed.spontaneous = !b.held && b.irritation(nowMs) == 0 && !b.settling(nowMs);
    if (engine->isIdle() && config.gesturesEnabled) {
        if (const std::optional<EyeGesture> reaction = b.reaction(nowMs)) {
            trigger(*reaction);
            if (store != nullptr)
                store->saveBrain();
        } else if (store != nullptr && mood() != EyeMood::asleep && !ambient.inCall) {
            if (b.habitDue(nowMs, who, roll()))
                trigger(PetBrain::habitGesture(who.temperament, roll()));
        }
    }
    feed.mood = mood();
    const EyeStyleSpec& spec = styleSpec(config.style);
    feed.rate = spec.gestureTimeScale();
    feed.scales = spec.gestureDurations;
    feed.playable = styleChannels();
    feed.annoyance = dreams::dreamAnnoyance(brain().annoyedUntil, nowMs);
    if (store != nullptr) {
        feed.nowMs = wallMs();
        feed.temper = store->onFrame(dt);
        if (engine->takeMischiefSpent())
            store->onMischief();
        if (engine->takeRarityPlayed())
            store->onRarity();
    } else {
        feed.nowMs = 0;
    }
}

void EyesModel::advance(double dt)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    dt = std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    syncPet();
    nowMs = std::max(wallMs(), nowMs + static_cast<std::int64_t>(std::llround(dt * 1000)));
    stepLanding(dt);
    stepDouble();
    profile = MoodProfile::of(mood());
    feedEngine(dt);

    drive.reset(profile.lidDroop);
    drive.rest.setMotif(Channel::mouthShape, static_cast<std::int32_t>(profile.restMouth));
    const EyeMood now = mood();
    const AmbientEffect effect = ambient.ambientEffect();
    drive.effect = effect == AmbientEffect::zzz && now != EyeMood::asleep ? AmbientEffect::none : effect;
    drive.ambientIntensity = ambient.intensity;

    stepShake(dt);
    stepEyeLife(dt);
    stepWeatherReactions(dt);

    if (config.gesturesEnabled || !engine->isIdle())
        engine->advance(drive, profile, dt);
    else
        drive.time += dt;

    stepFestival();
    stepProps();

    stepMusic(dt);
    stepNightfall();
    stepBattery();
    stepCalendar();
    stepAmbientEnergy(dt);
    stepBrain(dt);
    stepFocus();
    stepVisit();
    if (peekabooRounds > 0)
        stepGame();
    stepWish(dt);
    stepLife(dt);
    stepExcitement(dt);
    stepFidget(dt);
    stepHeadset(dt);
    stepBubbles(dt);

    if (const std::optional<DreamKind> mumble = engine->takeMumble())
        sayDream(*mumble);
    stepChatter(dt);
    stepSaccadeClock(dt);

    drive.offset = gravity * 0.5;

    const bool following = config.touchEnabled && touchPoint.has_value() && !touchReleased;
    const double target = following ? 1.0 : 0.0;
    touchFollow += (target - touchFollow) * (1 - std::exp(-8 * dt));
    if (target == 0 && touchFollow < 0.02) {
        touchFollow = 0;
        touchReleased = false;
        touchPoint.reset();
    }

    const EyeGeometry g = geometry();
    gazeLeft = eyeStep(gazeLeft, g.left, g.radius, dt);
    gazeRight = eyeStep(gazeRight, g.right, g.radius, dt);

    const double k = profile.reach * (1 - touchFollow);
    pupilLeft = gazeLeft + QPointF(life.leftX(), life.leftY()) * k;
    pupilRight = gazeRight + QPointF(life.rightX(), life.rightY()) * k;

    drive.setLidShift(std::clamp((pupilLeft.y() + pupilRight.y()) / 2 * 0.28, -0.1, 0.22));

    const EyeMood finalMood = mood();
    const bool restart = engine->finishedCount() != lastGestureCount || lastMood != finalMood;
    lastGestureCount = engine->finishedCount();
    lastMood = finalMood;
    ease.apply(drive.pose, restart, dt);
}

QPointF EyesModel::eyeStep(QPointF gaze, QPointF centre, double radius, double dt) const
{
    const double d = (config.tiltEnabled ? config.gravityGain : 0.0) * profile.reach;
    QPointF restAim = gravity * d;
    const double restLength = length(restAim);
    if (restLength > d && restLength > 0)
        restAim *= d / restLength;
    QPointF touchAim = restAim;
    if (config.touchEnabled && touchPoint) {
        const QPointF v = *touchPoint - centre;
        const double n = length(v);
        touchAim = n > 0 && radius > 0 ? v / n * std::min(1.0, n / (2.2 * radius)) : QPointF();
    }
    const QPointF aim = restAim + (touchAim - restAim) * touchFollow;
    const double rate = (fastFollow > 0 ? 42.0 : 6.5) * profile.speed;
    return followed(gaze, aim, rate, dt);
}

void EyesModel::stepSaccadeClock(double dt)
{
    if (length(gravity - lastGravity) > 0.035)
        fastFollow = 0.065;
    lastGravity = gravity;
    if (fastFollow > 0)
        fastFollow = std::max(0.0, fastFollow - dt);
}

void EyesModel::stepEyeLife(double dt)
{
    const EyeLifeInputs in { .mood = mood(),
        .dtS = dt,
        .blinkMaxS = config.blinkMaxSeconds,
        .blinkMinS = config.blinkMinSeconds,
        .blinkFactor = profile.blinkFactor,
        .speed = profile.speed };
    if (const std::optional<EyeGesture> blink = life.step(in); blink && engine->isIdle())
        trigger(*blink);
}

void EyesModel::stepShake(double dt)
{
    shakeEnergy *= std::exp(-dt / 0.35);
    if (shakeCooldown > 0) {
        shakeCooldown = std::max(0.0, shakeCooldown - dt);
        return;
    }
    if (shakeEnergy < 85)
        return;
    shakeEnergy = 0;
    shakeCooldown = 3;
    if (store != nullptr)
        store->remember(Moment::shaken);
    if (engine->isIdle()) {
        trigger(EyeGesture::dizzySpiral);
        wakeAmbient();
    }
}

void EyesModel::stepProps()
{
    const FaceProp festivalProp = festival ? festival::lookOf(*festival).prop : FaceProp::none;
    if (store != nullptr && (festivalProp == FaceProp::none || anchorOf(festivalProp) != PropAnchor::ground)) {
        if (const std::optional<Keepsake> kept = keepsake::wornKeepsake(store->temper(), config.keepsake)) {
            const double amount = keepsake::keptAmount(nowMs, keepsake::stableHash(styleIdNow()));
            if (amount > 0.01)
                drive.wear(keepsake::propOf(*kept), amount);
        }
    }
    const bool headsetOn = headset > 0.01;
    std::optional<PropAnchor> outfitAnchor;
    if (const std::optional<FaceProp> worn = outfitProp(config.outfit); worn && *worn != FaceProp::none) {
        const PropAnchor anchor = anchorOf(*worn);
        const bool hidden = anchor == PropAnchor::crown && headsetOn;
        if (!hidden && !wardrobeHasAnchor(drive.pose.wardrobe(), anchor)) {
            drive.wear(*worn, 1);
            outfitAnchor = anchor;
        }
    }
    if (festivalProp != FaceProp::none) {
        const PropAnchor anchor = anchorOf(festivalProp);
        const bool hidden = anchor == PropAnchor::crown && headsetOn;
        if (!hidden && outfitAnchor != anchor)
            drive.wear(festivalProp, 1);
    }
}

void EyesModel::stepLife(double dt)
{
    breathClock += dt;
    const double t = breathClock * twoPi;
    const double s = std::sin(0.24 * t);
    drive.setSquash(drive.squash() * (1 + 0.012 * s));
    drive.setBodyOffset(drive.bodyOffset() + QPointF(0, 0.008 * s));
    drive.setLidLeft(drive.lidLeft() + 0.014 * std::sin(0.19 * t));
    drive.setLidRight(drive.lidRight() + 0.014 * std::sin(0.23 * t + 1.4));
    if (boop > 0.01) {
        drive.setLidLeft(drive.lidLeft() + 0.4 * boop);
        drive.setLidRight(drive.lidRight() + 0.4 * boop);
        drive.setSquash(drive.squash() * (1 - 0.04 * boop));
        boop *= std::exp(-dt / 0.07);
    }
    drive.setLidLeft(std::clamp(drive.lidLeft(), 0.0, 1.0));
    drive.setLidRight(std::clamp(drive.lidRight(), 0.0, 1.0));
}

void EyesModel::stepExcitement(double dt)
{
    const bool visiting = visitorReach() > 0 || meeting;
    const double target = Excitement::target(engine->current(), moving, brain().held, mood(), visiting);
    double e = drive.excitement;
    const double tau = target > e ? 1.2 : 4.0;
    e += (target - e) * (1 - std::exp(-dt / tau));
    drive.excitement = e;
    drive.phase += e * dt;
    if (e < 0.5 && twirlProgress < 0.4) {
        twirlProgress = 0;
    } else {
        twirlProgress += dt / 4.5;
        if (twirlProgress >= 1)
            twirlProgress = e >= 0.5 ? twirlProgress - 1 : 0;
    }
    drive.twirl = Excitement::twirlTurn(twirlProgress);
}

void EyesModel::stepFidget(double dt)
{
    const double x = drive.excitement;
    const bool asleep = mood() == EyeMood::asleep;
    const bool idle = engine->isIdle();
    fidgetClock += dt * (1 + 1.5 * x);
    const double t = fidgetClock * twoPi;
    const double e = (idle ? 1.0 : 0.4) * (asleep ? 0.35 : 1.0);

    Pose& pose = drive.pose;
    const double f = 0.07 * e * (1 + 0.4 * x);
    pose.add(Channel::armLeft, f * (0.6 * std::sin(0.13 * t + 0.3) + 0.4 * std::sin(0.29 * t + 1.9)));
    pose.add(Channel::armRight, f * (0.6 * std::sin(0.11 * t + 2.2) + 0.4 * std::sin(0.31 * t + 0.7)));
    pose.add(Channel::tail, 0.16 * e * (1 + 1.5 * x) * (0.6 * std::sin(0.17 * t + 1.1) + 0.4 * std::sin(0.07 * t)));
    pose.add(Channel::earLeft, 0.06 * e * (1 + x) * std::sin(0.19 * t + 0.5));
    pose.add(Channel::earRight, 0.06 * e * (1 + x) * std::sin(0.23 * t + 2.6));

    constexpr double fidgetSeconds = 1.1;
    fidgetWait -= dt;
    if (fidgetLeft <= 0 && fidgetWait <= 0) {
        fidgetWait = (2.5 + 4.5 * roll()) * (asleep ? 3.0 : 1.0);
        if (idle) {
            const double u = roll();
            fidgetKind = u < 0.25 ? 0 : u < 0.5 ? 1 : u < 0.6 ? 2 : u < 0.85 ? 3 : 4;
            fidgetSize = 0.6 + 0.4 * roll();
            fidgetSide = random.nextBool() ? 1.0 : -1.0;
            fidgetLeft = fidgetSeconds;
        }
    }
    if (fidgetLeft <= 0)
        return;
    fidgetLeft = std::max(0.0, fidgetLeft - dt);
    const double s = fidgetShape(1 - fidgetLeft / fidgetSeconds) * fidgetSize * (asleep ? 0.35 : 1.0);
    switch (fidgetKind) {
    case 0:
        pose.add(Channel::armLeft, 0.34 * s);
        break;
    case 1:
        pose.add(Channel::armRight, 0.34 * s);
        break;
    case 2:
        pose.add(Channel::armLeft, 0.2 * s);
        pose.add(Channel::armRight, 0.2 * s);
        break;
    case 3:
        pose.add(Channel::tail, 0.55 * s * fidgetSide);
        break;
    default:
        pose.add(fidgetSide > 0 ? Channel::earLeft : Channel::earRight, -0.4 * s);
        break;
    }
}

void EyesModel::stepHeadset(double dt)
{
    const double target = ambient.inCall ? 1.0 : 0.0;
    headset += (target - headset) * std::min(1.0, 3 * dt);
    if (headset > 0.01)
        drive.wear(FaceProp::headset, headset);
}

}
