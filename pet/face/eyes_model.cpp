/*
 * Runs the frames of a drawn pet's face and answers questions about its state. `advance` brings
 * the clock and the pet up to date, takes the mood's profile, feeds the gesture engine, then
 * resets `m_drive` and lets the later steps write onto it, easing the finished pose last. The mood
 * is not stored: `mood` works it out from the clock, brain, surroundings and desk facts whenever
 * asked, so a step that changes one of these changes what later steps see. `dueInS` and the
 * queries ending in `Ahead` look forward from the same state without stepping it.
 */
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

#include <algorithm>
#include <cmath>
#include <limits>

namespace pemmo {

namespace {

// Second and third streams of a seeded model, apart from its general rolls.
constexpr std::uint64_t bubbleSeedOffset = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t engineSeedOffset = 0x5851F42D4C957F2DULL;

// The face's share of the shorter side of its box, which sizes the eyes.
constexpr double eyeScale = 0.22;

// An offset of 0 leaves the seed as it is, which gives the model's general rolls; another offset
// gives a separate, repeatable stream. Without a seed the offset plays no part.
Random seededOr(std::optional<std::uint64_t> seed, std::uint64_t offset)
{
    return seed ? Random(*seed ^ offset) : Random::unseeded();
}

PropAnchor anchorOf(FaceProp prop)
{
    // The prop's enum value is the index, so the table must hold its entries in the order of
    // `FaceProp`.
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

}

// Members are initialised in the order the class declares them, not the order of this list:
// `m_clock` must precede the first time reading, and `m_random` must precede `m_life`, which draws
// its seed from it. A seeded model repeats itself only while these draws keep their order, the eye
// life's first and the engine's after it.
EyesModel::EyesModel(EyesModelSources sources)
    : m_clock(sources.clock ? std::move(sources.clock) : [] { return SystemClock::instance().nowMs(); })
    , m_nowMs(m_clock())
    , m_seeded(sources.seed.has_value())
    , m_random(seededOr(sources.seed, 0))
    , m_mind(sources.mind)
    , m_profile(MoodProfile::of(EyeMood::alert))
    , m_life(static_cast<std::int64_t>(m_random.nextInt(1 << 30)))
    , m_bubbles(seededOr(sources.seed, bubbleSeedOffset))
    , m_styleChannels(std::move(sources.styleChannels))
{
    m_engine = makeEngine();
}

EyesModel::~EyesModel() = default;

std::unique_ptr<GestureEngine> EyesModel::makeEngine()
{
    // Each call draws again, so the engine made for a new pet follows a different but still
    // repeatable sequence. An unseeded model passes no seed and draws nothing.
    const std::optional<std::uint64_t> seed
        = m_seeded ? std::optional(m_random.nextU64() ^ engineSeedOffset) : std::nullopt;
    auto fresh = std::make_unique<GestureEngine>(seed);
    // The callback holds `this`, which stays valid because the model owns the engine and can be
    // neither copied nor moved.
    fresh->setDreamSource([this] { return dreamSource(); });
    return fresh;
}

// ---- Queries ----

std::string_view EyesModel::styleIdNow() const
{
    return styleId(config.style);
}

PetBrain& EyesModel::brain()
{
    return m_mind.brain(styleIdNow());
}

const PetBrain& EyesModel::brain() const
{
    return m_mind.brain(styleIdNow());
}

PetProfile EyesModel::behaviour() const
{
    // The id is empty until a pet has been followed; the current style then stands in for it.
    const std::string& id = m_mind.petId();
    return PetProfile::forId(id.empty() ? styleIdNow() : std::string_view(id));
}

double EyesModel::calm() const
{
    return m_mind.calm(m_nowMs);
}

bool EyesModel::keepsQuiet() const
{
    return ambient.followDoNotDisturb && ambient.quiet;
}

bool EyesModel::wasTired() const
{
    return pemmo::wasTired(ambient.mood(), energy());
}

bool EyesModel::napping() const
{
    const EyeMood surroundings = ambient.mood();
    NapInputs in { .surroundings = surroundings,
        .audioPlaying = ambient.playing,
        .peekabooRunning = m_peekaboo.isRunning(),
        .inCall = ambient.inCall,
        .napsAsleep = false };
    // The nap schedule is only asked when nothing else keeps the pet from a nap.
    if (isSleepyMood(surroundings) || in.audioPlaying || in.peekabooRunning || in.inCall)
        return false;
    // With `napsKept` off the schedule is not consulted and the pet counts as awake here.
    in.napsAsleep = desk.napsKept && napsAsleep();
    return isNapping(in);
}

bool EyesModel::napsAsleep() const
{
    const std::string& petId = m_mind.petId();
    const double power = energy();
    const std::int64_t slot = naps::slotOf(m_nowMs);
    // A pet not yet followed takes its identity from settings that may change beneath it.
    const bool keepable = !petId.empty();
    // What is kept is the window, not the answer, so the time is tested against it on every call.
    // The energy is compared exactly: the slightest change finds the window anew.
    if (keepable && m_napAnswer.known && m_napAnswer.slot == slot && m_napAnswer.energy == power
        && m_napAnswer.petId == petId)
        return m_napAnswer.window.contains(m_nowMs);
    const PetProfile who = behaviour();
    // `id` below is only a view, so this string needs a name that outlives the call to `windowOf`;
    // a view of a temporary would dangle.
    const std::string unsynced = petId.empty() ? TemperStore::identity(styleIdNow()) : std::string();
    const std::string_view id = petId.empty() ? std::string_view(unsynced) : std::string_view(petId);
    const naps::Window window = naps::windowOf(nameOf(who.temperament), slot, id, power, who.rate);
    if (keepable) {
        // Assigned only when it differs, which spares a string copy when just the slot or the
        // energy has changed.
        if (m_napAnswer.petId != petId)
            m_napAnswer.petId = petId;
        m_napAnswer.slot = slot;
        m_napAnswer.energy = power;
        m_napAnswer.window = window;
        m_napAnswer.known = true;
    }
    return window.contains(m_nowMs);
}

bool EyesModel::quietDozing() const
{
    const PetBrain& b = brain();
    return isQuietDozing(keepsQuiet(), b.held, m_nowMs, b.updatedAt);
}

EyeMood EyesModel::mood() const
{
    const PetBrain& b = brain();
    FaceMoodInputs in;
    in.nowMs = m_nowMs;
    in.focusUntilMs = config.focusUntilMs;
    in.dozing = desk.dozing;
    in.sleepUntilMs = m_sleepUntilMs;
    in.held = b.held;
    in.awakeUntilMs = b.awakeUntil;
    in.settling = b.settling(m_nowMs);
    in.inCall = ambient.inCall;
    in.napping = napping();
    in.quietDozing = quietDozing();
    in.surroundings = ambient.mood();
    return faceMood(in);
}

bool EyesModel::leaveAloneAwake() const
{
    return pemmo::leaveAloneAwake(isFocusRunning(config.focusUntilMs, m_nowMs), brain().irritation(m_nowMs));
}

bool EyesModel::leaveAlone() const
{
    return pemmo::leaveAlone(desk.dozing, ambient.mood(), leaveAloneAwake());
}

bool EyesModel::asking() const
{
    // Having a want is not enough: its gesture must be the one playing, and the drive must show it
    // by more than 0.2.
    return m_wish.want().has_value() && m_engine->current() == EyeGesture::wish && m_drive.wishAmount() > 0.2;
}

std::optional<EyeConfig> EyesModel::visitor() const
{
    const std::optional<Visit>& visit = m_visits.current();
    if (!visit)
        return std::nullopt;
    // The friend takes on this face's settings and differs in style alone. If no listed style has
    // the visit's id, the copy keeps this pet's own style.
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
    const std::optional<Visit>& visit = m_visits.current();
    return visit ? visit->reach(m_nowMs) : 0.0;
}

EyeGeometry EyesModel::geometry() const
{
    const double w = size.width();
    const double h = size.height();
    // For a 200 x 100 box with the scales at 1, no offsets and no mouth, r = 100 * 0.22 = 22 and
    // the eyes sit at y = 50. With a mouth r = 22 * 0.85 = 18.7, and the eyes rise by 0.4 * 18.7 =
    // 7.48 to y = 42.52, leaving room below. An offset of 1 moves them by half the box.
    const double r = std::min(w, h) * eyeScale * config.widgetEyeScale * styleSpec(config.style).eyeSize
        * (config.mouthEnabled ? 0.85 : 1.0);
    const double cx = w / 2 + config.widgetOffsetX * w / 2;
    const double cy = h / 2 + config.widgetOffsetY * h / 2 - (config.mouthEnabled ? 0.4 * r : 0.0);
    const double dx = r * config.widgetEyeSpacing;
    return { QPointF(cx - dx, cy), QPointF(cx + dx, cy), r };
}

// ---- Operations ----

void EyesModel::trigger(EyeGesture gesture)
{
    m_engine->trigger(gesture);
}

void EyesModel::syncPet()
{
    // Taking the later time keeps the model's clock from running backwards when the wall clock is
    // set back.
    m_nowMs = std::max(m_nowMs, wallMs());
    if (!m_mind.follow(TemperStore::identity(styleIdNow())))
        return;
    // A new engine leaves behind any gesture the former pet was playing, and the touch is dropped
    // so that it does not carry over either.
    m_engine = makeEngine();
    m_touch.drop();
}

const ChannelSet& EyesModel::styleChannels()
{
    // `m_channelsStyle` starts empty, so the first call fills the cache; after that the source is
    // asked again only when the style differs.
    if (m_channelsStyle != config.style) {
        m_channels = m_styleChannels ? m_styleChannels(config.style) : ChannelSet().set();
        m_channelsStyle = config.style;
    }
    return m_channels;
}

void EyesModel::feedEngine(double dt)
{
    GestureFeed& feed = m_engine->feed();
    const PetProfile who = behaviour();
    TemperStore* const store = m_mind.store();
    feed.pace = store != nullptr ? who.rate : 1.0;
    feed.tiredness = Power::flagging();
    feed.charging = Power::isCharging();
    stepGrowth();
    feed.livelyWeight = nudge().lively;
    feed.fondWeight = nudge().fond;
    PetBrain& b = brain();
    feed.spontaneous = !b.held && b.irritation(m_nowMs) == 0 && !b.settling(m_nowMs);
    // A reaction from the brain goes before a habit, and both wait for an idle engine, so neither
    // cuts a gesture short. A habit also needs a mind, a pet that is awake and no call. Its second
    // roll is drawn only when the habit is due, so the number of draws varies from frame to frame.
    if (m_engine->isIdle() && config.gesturesEnabled) {
        if (const std::optional<EyeGesture> reaction = b.reaction(m_nowMs)) {
            trigger(*reaction);
            m_mind.saveBrain();
        } else if (store != nullptr && mood() != EyeMood::asleep && !ambient.inCall) {
            if (b.habitDue(m_nowMs, who, roll()))
                trigger(PetBrain::habitGesture(who.temperament, roll()));
        }
    }
    feed.mood = mood();
    const EyeStyleSpec& spec = styleSpec(config.style);
    feed.rate = spec.gestureTimeScale();
    feed.scales = spec.gestureDurations;
    feed.playable = styleChannels();
    feed.annoyance = dreams::dreamAnnoyance(b.annoyedUntil, m_nowMs);
    // Without a mind the feed gets time 0, its `temper` is not written here, and the engine's
    // mischief and rarity are not collected.
    if (store == nullptr) {
        feed.nowMs = 0;
        return;
    }
    feed.nowMs = wallMs();
    feed.temper = store->onFrame(dt);
    if (m_engine->takeMischiefSpent())
        store->onMischief();
    if (m_engine->takeRarityPlayed())
        store->onRarity();
}

void EyesModel::advance(double dt)
{
    // Leaves before the clock, the rolls or the drive are touched, so a face without area resumes
    // from the state it had.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    dt = std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    syncPet();
    // With the clock at 10000, the wall at 10010 and dt 0.016, `syncPet` has lifted the clock to
    // 10010 and this line makes it 10026. If the wall clock stands still or falls back, time still
    // moves on by dt.
    m_nowMs = std::max(wallMs(), m_nowMs + static_cast<std::int64_t>(std::llround(dt * 1000)));
    stepLanding(dt);
    stepDouble();
    // Read after the landing and double tap steps, so that the profile used below reflects any
    // mood change they made.
    m_profile = MoodProfile::of(mood());
    feedEngine(dt);

    // Starts the frame's drive afresh from the mood's resting lids. Whatever writes to the pose
    // must come after this line, or it is lost.
    m_drive.reset(m_profile.lidDroop);
    m_drive.rest.setMotif(Channel::mouthShape, static_cast<std::int32_t>(m_profile.restMouth));
    const EyeMood now = mood();
    const AmbientEffect effect = ambient.ambientEffect();
    // The sleep effect is held back while the pet itself is awake, even if the surroundings call
    // for it.
    m_drive.effect = effect == AmbientEffect::zzz && now != EyeMood::asleep ? AmbientEffect::none : effect;
    m_drive.ambientIntensity = ambient.intensity;

    // The shake comes before the eye life so that its dizzy gesture is triggered first; a blink
    // falling due in the same frame then finds the engine busy. Both come before the engine
    // advances, so what they trigger is played from this frame.
    stepShake(dt);
    stepEyeLife(dt);
    stepWeatherReactions(dt);

    // The second condition lets a gesture already under way play out after gestures are turned
    // off. When the engine is not advanced, the drive's time is moved on by hand.
    if (config.gesturesEnabled || !m_engine->isIdle())
        m_engine->advance(m_drive, m_profile, dt);
    else
        m_drive.time += dt;

    // Goes before `stepProps`, which reads the day's festival to choose what the pet wears.
    stepFestival();
    stepProps();

    stepMusic(dt);
    stepNightfall();
    stepBattery();
    stepCalendar();
    stepAmbientEnergy(dt);
    stepBrain();
    stepFocus();
    stepVisit();
    if (m_peekaboo.isRunning())
        stepGame();
    stepWish();
    m_body.breath.step(dt, m_drive);
    // The twirl that follows the excitement touches nothing the mood reads.
    const EyeMood settled = mood();
    stepExcitement(dt, settled);
    m_body.fidget.step(dt, m_drive.excitement, settled == EyeMood::asleep, m_engine->isIdle(), m_random, m_drive.pose);
    m_body.headset.step(ambient.inCall, dt, m_drive);
    stepBubbles(dt);

    if (const std::optional<DreamKind> mumble = m_engine->takeMumble())
        sayDream(*mumble);
    stepChatter(dt);
    stepTouchAndGaze(dt);

    const EyeMood finalMood = mood();
    // The easing starts anew when a gesture has finished or the mood has turned since the last
    // frame. `m_lastMood` is empty at first, so the first frame counts as a turn.
    const bool restart = m_engine->finishedCount() != m_lastGestureCount || m_lastMood != finalMood;
    m_lastGestureCount = m_engine->finishedCount();
    m_lastMood = finalMood;
    // Must stay last: it eases the pose that the steps above have put together.
    m_ease.apply(m_drive.pose, restart, dt);
}

void EyesModel::poseAhead(double laterS, Pose& out) const
{
    // Starts from the pose as drawn; only breath and fidget are then moved on, so everything else
    // stays as it is now.
    out.copyFrom(m_drive.pose);
    m_body.breath.ahead(laterS, out);
    m_body.fidget.ahead(laterS, out);
}

std::pair<QPointF, QPointF> EyesModel::pupilsAhead(double laterS) const
{
    // An asleep face's eye life stands still.
    return m_gaze.pupilsAhead(laterS, m_life.ahead(mood() == EyeMood::asleep ? 0.0 : laterS));
}

double EyesModel::dueInS(double leastPupil) const
{
    const bool asleep = mood() == EyeMood::asleep;
    // The eye life's offsets move the pupils by the gaze's gain.
    const double gain = m_gaze.lifeGain();
    // Turns pupil units into the eye radii that `EyeLife` measures in: a least move of 0.01 at
    // gain 0.5 becomes 0.02. At gain 0 no eye motion can reach the pupils, so the threshold is
    // infinite; a `leastPupil` of 0 filters nothing.
    const double least = leastPupil > 0 ? (gain > 0 ? leastPupil / gain : std::numeric_limits<double>::infinity()) : 0.0;
    double due = std::min({ m_life.dueInS(mood(), least), m_body.fidget.dueInS(), m_speech.dueInS(),
        m_bubbles.dueInS(asleep, m_engine->dreaming()) });
    // The same condition as in `advance`: an engine that will not be advanced has nothing to
    // announce.
    if (config.gesturesEnabled || !m_engine->isIdle())
        due = std::min(due, m_engine->dueInS());
    // The mood may turn when one of its hours passes (a dream ends, a roused pet tires).
    const PetBrain& b = brain();
    // Times that are unset (0) or already past are skipped. One that lies 1500 ms ahead limits the
    // wait to 1.5 s.
    for (const std::int64_t atMs : { m_sleepUntilMs, b.awakeUntil, b.settleUntil, config.focusUntilMs }) {
        if (atMs > m_nowMs)
            due = std::min(due, static_cast<double>(atMs - m_nowMs) / 1000);
    }
    return due;
}

void EyesModel::stepTouchAndGaze(double dt)
{
    m_gaze.stepFollowClock(dt);
    m_drive.offset = Gaze::gravity * 0.5;
    // The touch steps before the aim is built, since the aim takes its point and follow strength
    // from it.
    m_touch.step(config.touchEnabled, dt);
    const GazeAim aim { .reach = m_profile.reach,
        .speed = m_profile.speed,
        .gravityGain = config.tiltEnabled ? config.gravityGain : 0.0,
        .touch = config.touchEnabled ? m_touch.point() : std::nullopt,
        .touchFollow = m_touch.follow() };
    m_gaze.step(geometry(), aim, m_life, dt);
    // The lids follow the pupils' mean height, within limits: a mean y of 0.5 shifts them by 0.14,
    // while 1 would give 0.28 and is held to 0.22, and -0.5 would give -0.14 and is held to -0.1.
    const double lidShift = (m_gaze.pupilLeft().y() + m_gaze.pupilRight().y()) / 2 * 0.28;
    m_drive.setLidShift(std::clamp(lidShift, -0.1, 0.22));
}

void EyesModel::stepEyeLife(double dt)
{
    const EyeLifeInputs in { .mood = mood(),
        .dtS = dt,
        .blinkMaxS = config.blinkMaxSeconds,
        .blinkMinS = config.blinkMinSeconds,
        .blinkFactor = m_profile.blinkFactor,
        .speed = m_profile.speed };
    // The eye life is stepped whatever the engine does, so its timers and offsets keep running. A
    // blink that falls due during a gesture is dropped, not put off.
    if (const std::optional<EyeGesture> blink = m_life.step(in); blink && m_engine->isIdle())
        trigger(*blink);
}

void EyesModel::stepShake(double dt)
{
    if (!m_body.shake.step(dt))
        return;
    // The mind remembers the shake even when a gesture is playing; only the dizzy reaction needs
    // an idle engine.
    m_mind.remember(Moment::shaken);
    if (m_engine->isIdle()) {
        trigger(EyeGesture::dizzySpiral);
        wakeAmbient();
    }
}

void EyesModel::stepProps()
{
    const FaceProp festivalProp = festival() ? festival::lookOf(*festival()).prop : FaceProp::none;
    const TemperStore* store = m_mind.store();
    // A keepsake needs a mind to come from, and gives way to a festival prop that stands on the
    // ground.
    if (store != nullptr && (festivalProp == FaceProp::none || anchorOf(festivalProp) != PropAnchor::ground)) {
        if (const std::optional<Keepsake> kept = keepsake::wornKeepsake(store->temper(), config.keepsake)) {
            const double amount = keepsake::keptAmount(m_nowMs, keepsake::stableHash(styleIdNow()));
            if (amount > 0.01)
                m_drive.wear(keepsake::propOf(*kept), amount);
        }
    }
    // `advance` steps the headset after the props, so this is the amount left by the frame before.
    const bool headsetOn = m_body.headset.amount() > 0.01;
    std::optional<PropAnchor> outfitAnchor;
    if (const std::optional<FaceProp> worn = outfitProp(config.outfit); worn && *worn != FaceProp::none) {
        const PropAnchor anchor = anchorOf(*worn);
        const bool hidden = anchor == PropAnchor::crown && headsetOn;
        // The outfit gives way to anything already worn at its anchor, such as a keepsake put on
        // above, and to the headset on the crown. `outfitAnchor` is set only when the outfit is
        // really put on, so an outfit left off does not block the festival prop.
        if (!hidden && !wardrobeHasAnchor(m_drive.pose.wardrobe(), anchor)) {
            m_drive.wear(*worn, 1);
            outfitAnchor = anchor;
        }
    }
    if (festivalProp != FaceProp::none) {
        const PropAnchor anchor = anchorOf(festivalProp);
        const bool hidden = anchor == PropAnchor::crown && headsetOn;
        // Of what is worn already, only the outfit is weighed here, and only at the same anchor:
        // an outfit elsewhere is worn together with the festival prop.
        if (!hidden && outfitAnchor != anchor)
            m_drive.wear(festivalProp, 1);
    }
}

void EyesModel::stepExcitement(double dt, EyeMood mood)
{
    // A visitor counts as company as soon as any of its reach shows, not only once it has fully
    // arrived.
    const bool company = visitorReach() > 0 || desk.meeting;
    const double target = Excitement::target(m_engine->current(), desk.moving, brain().held, mood, company);
    m_body.twirl.step(target, dt, m_drive);
}

}
