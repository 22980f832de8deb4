#include "pet/desk/desk_pet.h"

#include "pet/ambient/ambient_controller.h"
#include "pet/ambient/power.h"
#include "pet/cloud/cloud.h"
#include "pet/custom/custom_store.h"
#include "pet/desk/desk_pet_friends.h"
#include "pet/desk/desk_piece_steps.h"
#include "pet/desk/menus/menu_face.h"
#include "pet/desk/menus/menu_reports.h"
#include "pet/desk/painting/desk_picture.h"
#include "pet/desk/painting/desk_pictures.h"
#include "pet/desk/painting/saying_painter.h"
#include "pet/mind/diary.h"
#include "pet/mind/pet_names.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/keepsake.h"
#include "pet/mind/temper_store.h"
#include "pet/rig/capability.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config_controller.h"
#include "pet/sound/sounds.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/canvas.h"
#include "toolkit/clock.h"
#include "toolkit/numbers.h"
#include "toolkit/pixel_rect.h"
#include "toolkit/prefs_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;
// The frame's motion may catch up by at most this much; the face by a quarter second a
// step, in as many steps as a still pet's longest sleep between frames needs. A frame
// later than that comes after a stall (the machine slept, the loop hung, the clock
// jumped), which the face does not make up: it lives on by one step.
constexpr double maxMotionStepS = 0.05;
constexpr double maxFaceStepS = 0.25;
constexpr double maxFaceCatchUpS = desk_pace::asleepLongestS + maxFaceStepS;
// How far ahead a sleeping pet's drawing is read for its next change: past it, a step comes
// to look again.
constexpr double lookAheadS = 10.0;
// An awake pet's look ahead: from a period on, in steps growing by half the time ahead,
// narrowed to a quarter of a step, and no more than ten looks, which reach a second.
AheadSearch awakeSearch(double periodS)
{
    return { .shortest = periodS, .share = 0.5, .halvings = 2, .looks = 10 };
}
// Speeds from which the motion itself keeps the scene changing, points per second.
constexpr double busySpeed = 3000.0 / 13;
// Seconds a sharp turn's traces keep fading.
constexpr double turnFadeS = 0.16;
// How far traces reach: speed lines in body radii around the path, dust and cracks in
// mark sizes around a mark, and a few points for their strokes.
constexpr double traceLineReach = 3;
constexpr double traceMarkReach = 4;
constexpr double traceSlack = 4;
// The path behind the pet that its traces follow: after-images reach 0.13 s back, speed
// lines less than 3.4 body radii.
constexpr double traceSeconds = 0.25;
// What is drawn beside the face counts as moved once it moved a point (RepaintGate's), or
// faded or popped by this amount.
constexpr double asideAmount = 0.02;
// A travel this many sizes long makes the pet look where it goes, for 60 % of it, at most 1.5 s.
constexpr double lookTravel = 0.3;
constexpr double lookShare = 600;
constexpr std::int64_t lookMaxMs = 1500;
constexpr double lookReach = 0.9;
// Impact marks of landings.
constexpr double dropMark = 0.38;
constexpr double pounceMark = 0.3;
constexpr double floorSlack = 1.5;
constexpr double markMinSize = 45;
constexpr double edgeShare = 0.1;
// The user is working after 10 minutes of one stretch with input in the last 20 s.
constexpr double workingIdleS = 20;
constexpr std::int64_t workingStretchMs = 600'000;
// A gap of five minutes between two inputs is an absence the pet greets.
constexpr std::int64_t welcomeGapMs = 300'000;
// A user idle for less than a minute is at the desk.
constexpr double busyIdleS = 60;
// The returned moment is remembered at most once in six hours.
constexpr std::int64_t returnedGapMs = 21'600'000;
constexpr int helloDelayMs = 3000;
constexpr int faceDelayMs = 2000;
constexpr std::int64_t musicAskGapMs = 5000;
// The test aid that opens a panel screen a little after the start.
constexpr const char* panelVariable = "QORVANELLE_PANEL";
constexpr int panelDelayMs = 3000;
constexpr std::int64_t panelAge = 3;
// The measurement aid that keeps the pet out of its naps, so that an awake minute can be
// measured at any time of day (tools/measure-rest-cpu); set, the pet never naps.
constexpr const char* awakeVariable = "PEMMO_AWAKE";
// The body radius for speed lines: the head around the eyes.
constexpr double bodyFactor = 1.32;

}

namespace desk_sense {

bool readsPower(int tick)
{
    return tick % 12 == 0;
}

}

// ---- The behaviours' side ----

// The desk as its own behaviours see it.
class DeskPet::Behaviours final : public BehaviourDesk {
public:
    explicit Behaviours(DeskPet& pet)
        : m_pet(pet)
    {
    }

    std::int64_t nowMs() const override { return m_pet.m_clock.nowMs(); }
    std::int64_t monotonicMs() const override { return m_pet.m_clock.monotonicMs(); }
    double random() override { return m_pet.m_random.nextDouble(); }
    Roam& roam() override { return m_pet.m_roam; }
    bool held() const override { return m_pet.isHeld(); }
    bool inCall() const override { return m_pet.m_model->ambient.inCall; }
    bool quiet() const override { return m_pet.m_model->ambient.quiet && m_pet.m_model->ambient.followDoNotDisturb; }
    bool paused() const override { return m_pet.m_model->config.paused; }
    bool onErrand() const override { return m_pet.m_errands.onErrand(); }
    bool leashOn() const override { return m_pet.m_leash.isOn(); }
    std::int64_t leashQuietUntilMs() const override { return m_pet.m_leash.quietUntilMs(); }
    bool mayDoOwnThing() const override
    {
        return !held() && !quiet() && !inCall() && !paused() && !m_pet.m_model->leaveAlone();
    }
    bool friendVisiting() const override { return m_pet.m_visits && m_pet.m_visits->isRunning(); }
    double screenMidX() const override { return m_pet.m_stage.screenMidX(); }
    FindConditions findConditions() const override
    {
        const EyesModel& model = *m_pet.m_model;
        const WeatherCondition weather = model.ambient.weather;
        return { .temperament = std::string(nameOf(model.behaviour().temperament)),
            .month = QDateTime::fromMSecsSinceEpoch(nowMs()).date().month(),
            .night = model.ambient.isNight(),
            .snowing = weather == WeatherCondition::snow,
            .wet = weather == WeatherCondition::rain || weather == WeatherCondition::drizzle
                || weather == WeatherCondition::thunder };
    }
    KeptHabits& habits() override { return m_pet.m_habits; }
    DeskKeeper& keeper() override { return m_pet.m_keeper; }

    void trigger(EyeGesture gesture) override { m_pet.m_model->trigger(gesture); }
    void say(Topic topic) override { m_pet.m_model->say(topic); }
    void sayLine(const std::string& text, bool interrupt) override { m_pet.m_model->sayLine(text, interrupt); }
    void holdLook(std::int64_t ms, double x, double y) override { m_pet.m_watch.holdLook(nowMs(), ms, x, y); }
    bool flourishAllowed() override
    {
        EyesModel& model = *m_pet.m_model;
        const double roll = random();
        return model.interrupts().take(nowMs(), interruptWeight::flourish, roll, model.calm());
    }
    void sound(std::string_view name, double loud) override { m_pet.sound(name, loud); }
    bool hush() override { return m_pet.hush(); }
    void remember(Moment moment) override
    {
        if (m_pet.m_mind)
            m_pet.m_mind->remember(moment);
    }
    void keep() override { m_pet.keep(); }
    void later(std::int64_t ms, std::function<void()> act) override { m_pet.later(ms, std::move(act)); }
    void after(std::int64_t ms, std::function<void()> act) override
    {
        m_pet.m_timers.after(ms, [&pet = m_pet, alive = std::weak_ptr<bool>(m_pet.m_alive), act = std::move(act)] {
            if (!alive.lock())
                return;
            pet.catchUp();
            act();
        });
    }
    void setAfterRest(std::function<void()> act) override { m_pet.m_wander.setAfterRest(std::move(act)); }
    // An errand on its way (to the edge, off, or back in) waits for its pending step, so
    // dropping the step ends the errand; one out of sight waits for its return timer.
    void dropAfterRest() override
    {
        if (!m_pet.m_errands.offScreen())
            m_pet.m_errands.cancel();
        m_pet.m_wander.dropAfterRest();
    }
    bool hasAfterRest() const override { return m_pet.m_wander.hasAfterRest(); }
    void scheduleWander() override { m_pet.m_wander.scheduleWander(); }
    void cancelWander() override { m_pet.m_wander.cancelWander(); }
    void repace(Force force) override { m_pet.repace(force); }
    void repaint() override { m_pet.requestRepaint(); }
    void tellHostNow() override
    {
        m_pet.m_link.forgetHot();
        m_pet.tellHost();
    }
    void restartFrameClock() override { m_pet.m_lastStepUs = m_pet.m_clock.monotonicUs(); }

private:
    DeskPet& m_pet;
};

DeskPet::DeskPet(const EyeConfig& config, DeskPetServices services, QObject* parent)
    : QObject(parent)
    , m_clock(services.clock)
    , m_channel(services.host)
    , m_prefs(services.prefs)
    , m_updateSettings(std::move(services.updateSettings))
    , m_applyStyle(std::move(services.applyStyle))
    , m_ownTimers(services.timers ? nullptr : std::make_unique<EventLoopTimers>())
    , m_timers(services.timers ? *services.timers : *m_ownTimers)
    , m_ownRandom(services.random ? nullptr
                                  : std::make_unique<Random>(services.seed ? Random(*services.seed) : Random::unseeded()))
    , m_random(services.random ? *services.random : *m_ownRandom)
    , m_soundRandom(services.seed ? Random(*services.seed + 1) : Random::unseeded())
    , m_mind(&TemperStore::forPet(TemperStore::identity(styleId(config.style))))
    , m_model(std::make_unique<EyesModel>(EyesModelSources { .clock = [&clock = m_clock] { return clock.nowMs(); },
          .seed = services.seed,
          .styleChannels = &capability::styleChannels,
          .mind = m_mind }))
    , m_roam(services.seed ? Random(~*services.seed) : Random::unseeded())
    , m_stage(m_roam)
    , m_link(services.host)
    , m_keeper(services.prefs, m_mind->petId())
    , m_pacer(services.clock, [this] { step(); })
    , m_behaviours(std::make_unique<Behaviours>(*this))
    , m_life { .desk = *m_behaviours,
        .model = *m_model,
        .watch = m_watch,
        .random = m_random,
        .mind = m_mind,
        .prefs = m_prefs }
    , m_wander(m_life)
    , m_rhythm(m_life, m_wander)
    , m_cursor(m_life, m_wander)
    , m_touch(m_life, m_wander, m_rhythm)
    , m_errands(*m_behaviours, m_clock.nowMs())
    , m_leash(*m_behaviours)
    , m_shoo(*m_behaviours, m_channel)
{
    m_aside.limit([](std::size_t i) { return i == 0 || i == 3 || i == 5 ? asideAmount : RepaintGate::channelPoints; });
    m_model->config = config;
    m_model->size = QSizeF(m_stage.size(), m_stage.size());
    // Fitted from the first: a pet stepped before it is started weighs its changes by its
    // size, not by thresholds of nothing that repaint it at every step.
    m_gate.fit(m_stage.size(), pet_stage::deskEyeRadius(config, m_stage.size()));
    m_wander.hooks.festivalHello = [this] { return m_rhythm.festivalHello(); };
    m_wander.hooks.leashTurn = [this] { return m_leash.turn(); };
    m_wander.hooks.errandAllowed = [this] { return errandAllowed(); };
    m_wander.hooks.startErrand = [this] { return m_errands.start(m_errands.awayFor()); };
    m_wander.hooks.revisitFind = [this] { return m_errands.revisitFind(); };
    m_rhythm.hooks.layOutFinds = [this](int days, std::int64_t gapMs) { m_errands.layOutFinds(days, gapMs); };
    m_senseTimer.setInterval(desk_sense::periodS * 1000);
    connect(&m_senseTimer, &QTimer::timeout, this, &DeskPet::sense);
    m_faceTimer.setSingleShot(true);
    makeVisits(services.seed);
}

DeskPet::~DeskPet()
{
    *m_alive = false;
    remember();
    m_pacer.setPace(Pace::stopped);
}

// ---- The menu's side ----

class DeskPet::MenuSide final : public MenuDesk {
public:
    explicit MenuSide(DeskPet& pet)
        : m_pet(pet)
    {
    }

    void remember() override { m_pet.remember(); }
    std::int64_t ageDays() const override { return m_pet.m_mind->ageDays(m_pet.m_clock.nowMs()); }
    bool leashOn() const override { return m_pet.m_leash.isOn(); }
    void setLeash(bool on) override { m_pet.m_leash.setLeash(on); }
    void setLeashAnchor(const std::string& peg) override { m_pet.m_leash.setAnchor(peg); }
    void setLeashLength(double factor) override { m_pet.m_leash.setLength(factor); }
    void moveNow(const std::string& key) override { m_pet.m_wander.moveNow(key); }
    void leashShow(const std::string& name) override { m_pet.m_leash.show(name); }
    void resize(double size) override { m_pet.resize(size); }
    void pollQuiet() override
    {
        if (m_pet.m_ambient)
            m_pet.m_ambient->pollQuiet();
    }
    EyeConfig config() const override { return m_pet.m_model->config; }
    void updateConfig(const EyeConfig& config) override
    {
        if (m_pet.m_updateSettings)
            m_pet.m_updateSettings(config, ForgetChoices::no);
    }
    void applyStyle(EyeStyle style) override
    {
        if (m_pet.m_applyStyle)
            m_pet.m_applyStyle(style);
    }
    bool doze() const override { return m_pet.m_doze; }
    void setDoze(bool on) override
    {
        m_pet.m_doze = on;
        if (!on)
            m_pet.m_model->desk.dozing = false;
        m_pet.repace();
        store(deskKey::doze, on);
    }
    void refreshNextMeeting() override
    {
        const std::weak_ptr<bool> alive = m_pet.m_alive;
        NativeBridge::nextMeeting([this, alive](std::int64_t startMs) {
            if (alive.lock())
                m_pet.m_model->desk.nextMeetingMs = startMs;
        });
    }
    void prepareFriends(std::function<void()> ready) override { m_pet.prepareFriends(std::move(ready)); }
    std::vector<MenuItem> friendItems() override { return m_pet.friendItems(); }
    std::vector<MenuItem> accountItems() override { return m_pet.accountItems(); }
    void friendPicked(const std::string& id) override { m_pet.friendPicked(id); }
    void account(const std::string& id) override { m_pet.account(id); }
    void holdStill(bool on) override { m_pet.holdStill(on); }

private:
    void store(const char* key, PrefValue value) const
    {
        if (m_pet.m_prefs)
            m_pet.m_prefs->put(key, value);
    }

    DeskPet& m_pet;
};

void DeskPet::openMenu()
{
    if (!m_menu) {
        m_menuSide = std::make_unique<MenuSide>(*this);
        m_menu = std::make_unique<DeskMenu>(m_channel, *m_menuSide, [this] { return m_clock.nowMs(); });
    }
    const EyeConfig& config = m_model->config;
    const ShapeDoc* shape = CustomStore::instance().doc();
    const std::string customName = shape ? shape->name : std::string();
    const std::int64_t now = m_clock.nowMs();
    MenuView view {
        .petName = stylename::petName(PetNames::instance(), config.style, customName),
        .config = config,
        .customShapeName = customName,
        .hasCustomShape = shape != nullptr && !shape->shapes.empty(),
        .size = m_stage.size(),
        .leashOn = m_leash.isOn(),
        .movesBlocked = {},
        .leashAnchor = m_leash.anchor(),
        .leashLength = m_leash.length(),
        .doze = m_doze,
        .signedIn = signedIn(),
        .signInProvider = m_cloud ? m_cloud->endpoints().providerName : std::string(),
        .treasures = menu_reports::treasureItems(m_habits.finds, m_habits.milestones, m_habits.friends, customName),
        .diary = {},
    };
    for (std::string& line : diary::menuItems(m_mind ? &m_mind->memory() : nullptr, m_habits.diary, now))
        view.diary.push_back(MenuItem { .label = std::move(line) });
    for (const MoveSpec& move : moveCatalogue) {
        if (!m_wander.canStart(move.move))
            view.movesBlocked.push_back(move.move);
    }
    m_menu->open(std::move(view));
}

void DeskPet::holdStill(bool on)
{
    catchUp();
    if (on && m_menuHolds++ == 0) {
        // Stopped where it stands, as a hand holding it would stop it.
        if (!m_errands.offScreen())
            cancelErrand();
        m_roam.setReeling(false);
        if (m_roam.motion() != RoamMotion::rest)
            m_roam.put(m_roam.x(), m_roam.y());
        m_wander.cancelWander();
    } else if (!on && m_menuHolds > 0 && --m_menuHolds == 0) {
        m_wander.scheduleWander();
    }
    repace();
}

bool DeskPet::isHeld() const
{
    return m_touch.isHeld() || m_menuHolds > 0;
}

// ---- The user's hand ----

DeskPoint DeskPet::deskPoint(QPointF windowPoint) const
{
    const DeskRect window = m_stage.window();
    return { windowPoint.x() + window.x, windowPoint.y() + window.y };
}

void DeskPet::tapDown(QPointF windowPoint)
{
    catchUp();
    m_touch.tapDown(deskPoint(windowPoint));
}

void DeskPet::tapUp()
{
    catchUp();
    m_touch.tapUp();
}

void DeskPet::panStart(QPointF windowPoint, std::optional<std::int64_t> stampMs)
{
    catchUp();
    m_touch.panStart(deskPoint(windowPoint), stampMs);
}

void DeskPet::panUpdate(QPointF windowPoint, std::optional<std::int64_t> stampMs)
{
    catchUp();
    m_touch.panUpdate(deskPoint(windowPoint), stampMs);
}

void DeskPet::panEnd()
{
    catchUp();
    m_touch.panEnd();
    // The face hears at once that the hand let go: a pet put down may say what waited.
    m_model->desk.moving = ownMotion();
    sayHello();
}

// ---- Start-up ----

void DeskPet::start()
{
    installHostHandlers();
    if (const std::optional<PanelScreen> screen = panelScreenNamed(qgetenv(panelVariable).toStdString());
        qEnvironmentVariableIsSet(panelVariable) && screen)
        later(panelDelayMs, [this, screen] { m_link.openPanel(OpenPanel { *screen, panelAge }); });
    m_model->desk.napsKept = !qEnvironmentVariableIsSet(awakeVariable);
    m_sounds = std::make_unique<Sounds>(m_clock, m_soundRandom, m_timers);
    m_life.sounds = m_sounds.get();
    m_link.playSoundsThrough(*m_sounds);
    m_sounds->load(AssetBundle::instance());
    findScreens();
    sendFace(faceDelayMs, true);
    linkMind();
    m_roam.pace.style = styleSpec(m_model->config.style).motionStyle;
    fitReach();
    installRoamCallbacks();
    connect(&Textures::instance(), &Textures::changed, this, &DeskPet::picturesArrived);
    connect(&CustomStore::instance(), &CustomStore::changed, this, &DeskPet::requestRepaint);
    m_lastStepUs = m_clock.monotonicUs();
    repace(Force::yes);
    m_wander.scheduleWander();
    m_senseTimer.start();
    sense();
    // A pet held at that moment says it once it is put down.
    m_timers.after(helloDelayMs, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.lock())
            return;
        m_helloWaits = true;
        if (!m_touch.isHeld())
            sayHello();
    });
}

void DeskPet::sayHello()
{
    if (!std::exchange(m_helloWaits, false))
        return;
    m_model->say(Topic::hello);
    repace();
}

void DeskPet::installHostHandlers()
{
    DeskChannel::HostHandlers handlers;
    // Each message lands at its moment (see `catchUp`).
    const auto landing = [this](auto handler) {
        return [this, handler](const auto&... message) {
            catchUp();
            return handler(message...);
        };
    };
    handlers.mouse = landing([this](const DeskPoint& at) { onMouse(at); });
    handlers.screens = landing([this](const std::vector<DeskRect>& screens) { onScreens(screens); });
    handlers.shown = landing([this](bool isShown) { onShown(isShown); });
    handlers.fetch = landing([this] { onFetch(); });
    handlers.slider = landing([this](const SliderMove& move) { resize(move.value); });
    handlers.fromPanel = landing([this](const PanelMessage& message) { onPanel(message); });
    handlers.tab = landing([this](const TabReport& report) { return m_shoo.tab(report); });
    m_link.listen(std::move(handlers));
}

void DeskPet::linkMind()
{
    m_mind->load();
    if (m_mind->shouldGreetOnAppearing()) {
        m_model->engine().greetSoon();
        m_mind->rememberOnce(Moment::returned, returnedGapMs);
    }
}

void DeskPet::installRoamCallbacks()
{
    m_roam.hooks.onPuff = [this](const MovePuff& puff) {
        if (againstEdge(puff.dx, puff.dy))
            markAt(puff.dx, puff.dy, puff.size);
    };
    m_roam.hooks.onCue = [this](const MoveCue& cue) { m_model->trigger(cue.gesture); };
    m_roam.hooks.onTravel = [this](double dx, double dy) {
        const double d = std::hypot(dx, dy);
        if (d < lookTravel * m_stage.size())
            return;
        const auto ms = std::min<std::int64_t>(std::llround(m_roam.travel().duration * lookShare), lookMaxMs);
        m_watch.holdLook(m_clock.nowMs(), ms, lookReach * dx / d, lookReach * dy / d);
    };
    m_roam.hooks.onLand = [this](Route route) {
        const double strength = route == Route::drop ? dropMark : route == Route::pounce ? pounceMark : 0.0;
        if (strength > 0 && m_roam.y() >= m_roam.walls().b - floorSlack)
            markAt(0, -1, strength);
        if (route != Route::line && m_random.nextDouble() < m_model->nudge().flinch) {
            m_model->trigger(EyeGesture::flinch);
            m_wander.flourishes().startWiggle();
        }
    };
    m_roam.hooks.onRest = [this] {
        m_touch.rested({ m_roam.x(), m_roam.y() });
        const DeskPoint c = m_roam.centre();
        if (!m_errands.onErrand() && m_stage.hasScreens() && !m_roam.areaAt(c.x, c.y)) {
            const DeskPoint back = m_roam.onScreen(m_roam.x(), m_roam.y());
            m_roam.travelTo(back.x, back.y);
            return;
        }
        if (std::function<void()> act = m_wander.takeAfterRest()) {
            act();
            return;
        }
        if (m_leash.reelIn())
            return;
        m_wander.scheduleWander();
        remember();
    };
    m_roam.hooks.onHit = [this](const RoamHit& hit) {
        const double k = m_carry.hit(hit.speed, hit.nx, hit.ny);
        if (k > 0) {
            m_model->onImpact(k, hit.nx, hit.ny);
            markAt(hit.nx, hit.ny, k);
        }
    };
}

void DeskPet::setConfig(const EyeConfig& config)
{
    const bool refit = config.widgetEyeScale != m_model->config.widgetEyeScale
        || config.widgetEyeSpacing != m_model->config.widgetEyeSpacing || config.mouthEnabled != m_model->config.mouthEnabled
        || config.faceColor != m_model->config.faceColor || config.backgroundColor != m_model->config.backgroundColor;
    catchUp();
    m_model->config = config;
    m_scene.configChanged();
    if (refit) {
        m_outline.reset();
        fitReach();
    }
    requestRepaint();
    repace();
}

void DeskPet::setAmbient(AmbientController* ambient)
{
    if (m_ambient)
        disconnect(m_ambient, nullptr, this, nullptr);
    m_ambient = ambient;
    if (!m_ambient)
        return;
    const auto sync = [this] {
        catchUp();
        m_ambient->applyTo(m_model->ambient);
    };
    connect(m_ambient, &AmbientController::changed, this, sync);
    sync();
}

void DeskPet::findScreens()
{
    const std::weak_ptr<bool> alive = m_alive;
    m_link.askScreens([this, alive](const Result<std::vector<DeskRect>>& screens) {
        if (!alive.lock())
            return;
        if (screens)
            m_stage.takeScreens(*screens);
        else
            qWarning("DeskPet: no screens from the host: %s", screens.failure().message.c_str());
        // The habits are restored even without screens: keeping them later must not
        // write empty ones over what the user's pet has learned.
        restore();
    });
}

void DeskPet::restore()
{
    // Every custom pet once kept its records under the style id; the custom pet shown now,
    // once its document is known, takes them over.
    if (m_model->config.style == EyeStyle::custom && CustomStore::instance().doc()
        && m_keeper.petKey() == TemperStore::identity(styleId(EyeStyle::custom)))
        m_keeper.takeOver(styleId(EyeStyle::custom));
    StoredDesk stored = m_keeper.read();
    if (stored.size) {
        m_stage.setSize(*stored.size);
        fitReach();
    }
    // A first start puts the pet in the middle of the first screen. Without screens the
    // stored position is only kept within the desk.
    const DeskRect first = m_stage.hasScreens() ? m_roam.room.areas.front() : DeskRect { 0, 0, m_roam.room.deskW, m_roam.room.deskH };
    const DeskPoint wanted = stored.position.value_or(
        DeskPoint { first.x + first.w / 2 - m_stage.size() / 2, first.y + first.h / 2 - m_stage.size() / 2 });
    const DeskPoint at = m_roam.onScreen(wanted.x, wanted.y);
    m_roam.put(at.x, at.y);
    m_errands.restore(stored.errands);
    m_doze = stored.doze;
    m_habits = std::move(stored.habits);
    noteFavourite();
    m_leash.restore(stored.leashOn, stored.leashAnchor, stored.leashLength, stored.leashSince);
    m_rhythm.applyRhythm();
    m_keeper.markRestored();
    m_link.forgetHot();
    tellHost();
    requestRepaint();
}

void DeskPet::sendFace(int delayMs, bool retry)
{
    m_faceTimer.disconnect(this);
    connect(&m_faceTimer, &QTimer::timeout, this, [this, retry] {
        if (std::optional<QByteArray> png = menu_face::menuFace(m_model->config))
            m_link.sendFace(std::move(*png));
        else if (retry)
            sendFace(faceDelayMs, false);
    });
    m_faceTimer.start(delayMs);
}

// ---- Host messages ----

void DeskPet::onFetch()
{
    cancelErrand();
    const double half = m_stage.size() / 2;
    DeskPoint target { m_roam.room.deskW / 2 - half, m_roam.room.deskH / 2 - half };
    if (m_stage.hasScreens()) {
        const DeskRect& first = m_roam.room.areas.front();
        target = { first.x + first.w / 2 - half, first.y + first.h / 2 - half };
    }
    m_roam.put(target.x, target.y);
    m_wander.scheduleWander();
    m_model->trigger(EyeGesture::wideSurprise);
    if (m_mind)
        m_mind->remember(Moment::fetched);
    m_link.forgetHot();
    tellHost();
    requestRepaint();
    repace();
}

void DeskPet::onScreens(const std::vector<DeskRect>& screens)
{
    m_stage.takeScreens(screens);
    // The errand's edge may be gone: it ends, and the pet is put on the screens.
    if (m_errands.onErrand())
        cancelErrand();
    const DeskPoint at = m_roam.onScreen(m_roam.x(), m_roam.y());
    m_roam.put(at.x, at.y);
    m_leash.sync();
    m_wander.scheduleWander();
    m_link.forgetHot();
    tellHost();
    requestRepaint();
}

void DeskPet::onShown(bool isShown)
{
    m_link.setHidden(!isShown);
    repace(Force::yes);
}

void DeskPet::onMouse(const DeskPoint& at)
{
    m_link.sawCursor(at, m_clock.nowMs());
    m_cursor.see(at.x, at.y);
}

void DeskPet::onPanel(const PanelMessage& message)
{
    if (message.what == panelCall::huntFind) {
        const std::string find = message.args["find"].textOr("");
        const std::int64_t now = m_clock.nowMs();
        // Only a real find is recorded, in the finds and in the diary.
        if (!m_habits.finds.add(find, now)) {
            qWarning("DeskPet: a hunt find without a known find id is not recorded");
            return;
        }
        m_habits.diary.add("hunt:" + find, now);
        keep();
    } else if (message.what == panelCall::outfit && m_updateSettings) {
        EyeConfig next = m_model->config;
        next.outfit = OutfitChange::fromValue(message.args).outfit;
        m_updateSettings(next, ForgetChoices::no);
    }
}

// ---- The frame ----

void DeskPet::step()
{
    if (live())
        show();
}

void DeskPet::catchUp()
{
    // A pet not stepping (not started yet, hidden, away) lives on at its next step.
    if (m_pacer.pace() != Pace::stopped && m_clock.monotonicUs() - m_lastStepUs > m_pacer.frameUs())
        (void)live();
}

bool DeskPet::live()
{
    const std::int64_t nowUs = m_clock.monotonicUs();
    const double elapsedS = std::max<double>(static_cast<double>(nowUs - m_lastStepUs) / 1e6, 0.0);
    m_lastStepUs = nowUs;
    EyesModel& model = *m_model;
    if (model.config.paused)
        return false;
    listen();
    const double dt = std::min(elapsedS, maxMotionStepS);
    const std::int64_t now = m_clock.nowMs();

    m_touch.decayDrag(dt);
    if (m_menuHolds == 0)
        m_roam.advance(dt);
    const bool isMoving = moving();
    if (isMoving)
        m_wander.noteActive(now);
    if (model.takeSkillLanding())
        m_wander.flourishes().startSpin();
    m_cursor.tick();
    m_errands.dropOldFind(now);
    m_visits->dropExpired();
    // The face hears of the pet's own motion only: a friend's visit keeps the frames coming
    // but must not silence what the pet says to its friend.
    model.desk.moving = ownMotion();
    const double faceAdvancedS = elapsedS <= maxFaceCatchUpS ? elapsedS : maxFaceStepS;
    double faceS = faceAdvancedS;
    do {
        const double stepS = std::min(faceS, maxFaceStepS);
        model.advance(stepS);
        faceS -= stepS;
    } while (faceS > 0);
    if (const std::optional<DeskPoint>& peg = m_roam.leash().peg) {
        // A taut leash pulls the body toward its peg; a new one slows the pet down.
        const DeskPoint c = m_roam.centre();
        m_carry.setPull(Carry::pullFor(m_roam.tension()), std::atan2(peg->y - c.y, peg->x - c.x));
        m_roam.setLeashTempo(m_leash.tempo());
    } else {
        m_carry.setPull(0, 0);
    }
    m_carry.apply(model, m_roam, dt);
    m_wander.stepFlourish(dt);
    const DeskPoint centre = m_roam.centre();
    m_streaks.advance(dt, centre.x, centre.y, m_bodyRadius, m_carry.vx(), m_carry.vy());
    const bool asleep = model.mood() == EyeMood::asleep;
    m_watch.watch(dt, model.drive(), asleep, m_touch.isHeld(), centre);
    m_watch.lookHeld(now, model.drive(), m_roam,
        m_roam.isLeashed() && !m_touch.isHeld() ? std::optional(m_leash.sinceMs()) : std::nullopt);
    m_visits->step(dt);
    const bool ropeAwake = m_leash.stepRope(dt);
    // Weighed before the marks fade: the step that lets the last one go paints it away.
    m_busyUnshown = m_busyUnshown || busy(ropeAwake);
    m_marks.advance(dt);
    m_unshownS += faceAdvancedS;
    return true;
}

void DeskPet::show()
{
    EyesModel& model = *m_model;
    const double faceAdvancedS = std::exchange(m_unshownS, 0.0);
    // A bubble shown last is shown once more the step it goes: that step paints it away,
    // rather than leaving its last frame, part-way through its fade, until something else is
    // shown.
    const bool isBusy = std::exchange(m_busyUnshown, false) || (m_sayingShown && !model.saying());
    const bool asleep = model.mood() == EyeMood::asleep;
    // A drawing that moves by itself shows a moment of its clock for as long as it moves by
    // less than half a point; falling weather is drawn at every step as it is.
    const bool movesItself = m_scene.movesByItself(model.config, m_stage.size());
    m_momentS = movesItself && !weatherFalls() ? m_scene.momentStepS(model.config, m_stage.size()) : 0.0;
    const DeskSceneFrame looked = lookFrame();
    m_scene.look(looked, m_look);
    // The gate reads how fast the drawing moves over the time the face lived since it was
    // last shown, which a still pet's long sleeps make far longer than a motion step.
    const RepaintGate::Decision due = m_gate.decide(model.drive().pose, model.gaze().pupilLeft(),
        model.gaze().pupilRight(), m_look, faceAdvancedS, looked.petTopLeft, looked.tiltDeg, asleep);
    const bool moved = asideMoved(faceAdvancedS);
    const double moment = DeskScene::momentOf(model.drive().time, m_momentS);
    const bool newMoment = movesItself && (m_momentS == 0 || moment != m_shownMoment);
    // What changes every frame without telling the gate: the scene's traces and ropes, or a
    // drawing that moves by itself at every moment.
    const bool lively = isBusy || (movesItself && m_momentS == 0);
    if (due.whole || moved || lively || newMoment || (m_petLaid && !due.area.isEmpty())) {
        for (std::size_t i = 0; i < asideValues; ++i)
            m_aside.show(i);
        m_sayingPaintedSettled = model.saying() && SayingPainter::settled(*model.saying());
        m_sayingShown = model.saying().has_value();
        // While only what lies around the pet changes (speed lines, a bubble), and perhaps
        // its place, the pet is laid down from its picture rather than drawn again.
        const bool drawnSame = !moved && due.area.isEmpty() && (!due.whole || due.placeAlone);
        m_petLayer = isBusy && !newMoment;
        m_petSame = m_petLayer && drawnSame;
        m_shownMoment = moment;
        if (m_petSame)
            m_gate.shownPlace();
        else
            m_gate.shownWhole();
        m_petLaid = m_petSame;
        requestRepaint();
        m_petLayer = false;
        m_petSame = false;
        tellHost();
    } else if (!due.area.isEmpty()) {
        repaintArea(due);
    }
    repace();
    // A still pet sleeps until the gate or what is drawn beside the face expects a change,
    // or the face's own life is due to change it.
    const double longest = desk_pace::asleepLongestS;
    if (lively) {
        m_pacer.wakeIn(0.0);
        return;
    }
    // The next moment of a drawing that moves by itself, a millisecond into it so that the
    // step finds it begun whatever its wait was rounded to.
    constexpr double intoMomentS = 0.001;
    const double momentDue = m_momentS > 0 ? moment + m_momentS + intoMomentS - model.drive().time : longest;
    const Pace pace = m_pacer.pace();
    if (pace == Pace::asleep || pace == Pace::awake) {
        // The pupils are looked at ahead with the rest: the face tells only of what starts.
        m_pacer.wakeIn(std::min({ dueStillInS(pace), model.dueInS(m_gate.limits().pupil), momentDue }));
        return;
    }
    m_pacer.wakeIn(std::min({ m_gate.dueInS(longest), m_aside.dueInS(longest), model.dueInS(), momentDue }));
}

double DeskPet::dueStillInS(Pace pace)
{
    // What moves a still pet is mostly its breath and the sway of its limbs, which follow
    // from the time: the pet is looked at ahead, so that a step comes once they have moved
    // by a threshold rather than when the speed they had guessed so, as a sway turns back.
    const DeskSceneFrame looked = lookFrame();
    m_model->poseAhead(-m_gate.stepS(), m_poseBack);
    m_gate.driftInto(m_poseBack, m_drift);
    const double periodS = static_cast<double>(desk_pace::periodUs(pace, 0)) / 1e6;
    // Awake, steps come a period apart at the soonest and a second at the latest: the look
    // goes no further, in steps of about a period, and looks a few times only, a step costing
    // little more than a look.
    const bool asleep = pace == Pace::asleep;
    const double longestS = asleep ? lookAheadS : desk_pace::awakeLongestS;
    const AheadSearch search = asleep ? AheadSearch {} : awakeSearch(periodS);
    const double gateDue = m_gate.dueAheadInS(
        [&](double laterS) {
            const Pose& pose = m_scene.lookAhead(looked, laterS, m_drift, m_lookAhead);
            const auto [left, right] = m_model->pupilsAhead(laterS);
            return RepaintGate::Ahead { .pose = pose, .look = m_lookAhead, .pupilLeft = left, .pupilRight = right };
        },
        periodS, longestS, search);
    // The dream cloud bobs and the snot bubble swells as their age tells.
    const double asideDue = firstAheadS(
        [&](double laterS) {
            asideInto(m_asideAhead, laterS);
            return m_aside.beyondAt(m_asideAhead);
        },
        periodS, std::min(longestS, gateDue), search);
    return std::min(gateDue, asideDue);
}

DeskSceneFrame DeskPet::lookFrame() const
{
    const DeskRect window = m_stage.window();
    DeskSceneFrame frame;
    frame.windowTopLeft = QPointF(window.x, window.y);
    frame.petTopLeft = QPointF(m_roam.x(), m_roam.y());
    frame.size = m_stage.size();
    frame.tiltDeg = m_roam.look().spin + m_wander.flourishes().flipDegrees();
    frame.model = m_model.get();
    frame.momentS = m_momentS;
    return frame;
}

bool DeskPet::moving() const
{
    return ownMotion() || m_visits->isRunning();
}

bool DeskPet::ownMotion() const
{
    return (m_touch.isHeld() && !m_touch.isStroking()) || m_roam.motion() != RoamMotion::rest;
}

bool DeskPet::busy(bool ropeAwake) const
{
    const EyesModel& model = *m_model;
    const std::optional<GroundToy> ground = toy();
    const bool toyFading = ground && ground->amount > 0 && ground->amount < 1;
    // Traces once drawn change every frame until they are gone.
    const bool traces = m_streaks.linesDrawn() + m_streaks.ghostsDrawn() > 0;
    // A settled bubble is drawn the same until it fades, once it was painted so.
    const bool saying = model.saying() && !(m_sayingPaintedSettled && SayingPainter::settled(*model.saying()));
    return !m_marks.empty() || traces || std::hypot(m_carry.vx(), m_carry.vy()) >= busySpeed || turning() || saying
        || ropeAwake || weatherFalls() || toyFading || m_visits->isRunning() || m_visits->noteCard()
        || m_visits->friendSay();
}

bool DeskPet::weatherFalls() const
{
    const AmbientEffect effect = m_model->drive().effect;
    return effect == AmbientEffect::rain || effect == AmbientEffect::snow || effect == AmbientEffect::storm;
}

bool DeskPet::turning() const
{
    return m_streaks.turnAt() >= 0 && m_streaks.clock() - m_streaks.turnAt() < turnFadeS;
}

bool DeskPet::asideMoved(double dt)
{
    asideInto(m_aside.now(), 0.0);
    m_aside.step(dt);
    for (std::size_t i = 0; i < asideValues; ++i) {
        if (m_aside.beyond(i))
            return true;
    }
    return false;
}

void DeskPet::asideInto(std::span<double> aside, double laterS)
{
    const EyesModel& model = *m_model;
    const double size = m_stage.size();
    const double a = std::max(0.2 * size, 16.0);
    std::fill(aside.begin(), aside.end(), 0.0);
    // Fades and pops are weighed as amounts, the rest as points moved.
    if (const std::optional<DreamBubble>& dream = model.bubbles().dream()) {
        m_dreamAhead = *dream;
        m_dreamAhead.age += laterS;
        aside[0] = m_dreamAhead.alpha();
        aside[1] = m_dreamAhead.rise() * a * 1.4;
        aside[2] = std::sin(2 * pi * (m_dreamAhead.age / m_dreamAhead.bobPeriod + m_dreamAhead.phase)) * a * 0.08;
        aside[3] = m_dreamAhead.popAmount();
    }
    if (std::optional<SnotBubble> snot = model.bubbles().snot()) {
        snot->age += laterS;
        aside[4] = snot->size() * size * 0.25;
        aside[5] = snot->popAmount();
    }
    aside[6] = model.visitorReach() * size * 0.41;
}

void DeskPet::listen()
{
    EyesModel& model = *m_model;
    const std::optional<EyeGesture> gesture = model.engine().current();
    if (gesture != m_heardGesture) {
        m_heardGesture = gesture;
        if (gesture && m_sounds)
            m_sounds->gesture(enumName(*gesture), styleId(model.config.style),
                model.config.soundsNow(QDateTime::currentDateTime()), hush());
    }
    const std::optional<std::string> saying = model.saying() ? std::optional(model.saying()->text) : std::nullopt;
    if (saying != m_heardSaying) {
        m_heardSaying = saying;
        if (model.saying())
            sound("say", 1, std::clamp(static_cast<int>(model.saying()->glyphs.size()) + 1, 2, 6));
    }
}

void DeskPet::repace(Force force)
{
    // Nothing steps while the window is hidden or the pet is away.
    const bool stopped = m_link.isHidden() || m_errands.offScreen();
    const bool asleep = !stopped && m_model->mood() == EyeMood::asleep;
    const Pace pace = desk_pace::paceFor(stopped, moving(), asleep);
    if (pace == m_pacer.pace() && force == Force::no)
        m_pacer.hurry();
    else
        m_pacer.setPace(pace, force);
}

void DeskPet::tellHost()
{
    if (const std::optional<DeskRect> request = m_stage.place()) {
        const std::weak_ptr<bool> alive = m_alive;
        m_link.requestWindow(*request, [this, alive] {
            if (alive.lock())
                m_stage.placed();
        });
    }
    const double size = m_stage.size();
    const QPointF square(m_roam.x(), m_roam.y());
    QRectF hot(square, QSizeF(size, size));
    const std::optional<QRectF> cloud = tappableCloud();
    if (cloud)
        hot |= *cloud;
    m_hot.rect = DeskRect { hot.x(), hot.y(), hot.width(), hot.height() };
    // Clicks are taken where the pet is drawn, and on the cloud; where the shape cannot be
    // told, in the whole rectangle.
    m_hot.shape.clear();
    const KeptHitShape::Look look = hitLook();
    const std::vector<QRectF>& drawn = m_hitShape.rects(look, lookFrame().tiltDeg, [&] { return measureHitShape(look); });
    const auto tell = [&](const QRectF& part, QPointF from) {
        m_hot.shape.push_back(DeskRect { part.x() + from.x(), part.y() + from.y(), part.width(), part.height() });
    };
    for (const QRectF& part : drawn)
        tell(part, square - hot.topLeft());
    if (!drawn.empty() && cloud)
        tell(*cloud, -hot.topLeft());
    m_link.tellHot(m_hot);
}

KeptHitShape::Look DeskPet::hitLook() const
{
    KeptHitShape::Look look { .drawings = m_scene.drawings(), .size = m_stage.size() };
    // A prop counts once it is more than half on: one coming or going is measured once.
    const Wardrobe& wardrobe = m_model->drive().pose.wardrobe();
    std::size_t worn = 0;
    for (int i = 0; i < wardrobe.count() && worn < look.worn.size(); ++i) {
        if (wardrobe.amounts()[static_cast<std::size_t>(i)] > 0.5)
            look.worn[worn++] = wardrobe.props()[static_cast<std::size_t>(i)];
    }
    std::sort(look.worn.begin(), look.worn.begin() + static_cast<std::ptrdiff_t>(worn));
    return look;
}

HitShape DeskPet::measureHitShape(const KeptHitShape::Look& look) const
{
    const EyeConfig& config = m_model->config;
    EyeDrive drive;
    drive.reset(0.0);
    for (const std::int32_t prop : look.worn) {
        if (prop >= 0)
            drive.wear(static_cast<FaceProp>(prop), 1.0);
    }
    // The farthest the pet reaches at rest or stretched, or what it wears on its head.
    const std::optional<double> worn = pet_stage::wornReach(config, look.size, drive.pose.wardrobe());
    const double reach = std::max({ m_extent, worn.value_or(0.0), look.size / 2 }) + 2 * HitShape::cellPt;
    return HitShape::measure(
        [&](Canvas& canvas) { DeskScene::paintPet(canvas, look.size, PetPicture { .config = config, .drive = drive }); },
        look.size, reach);
}

std::optional<QRectF> DeskPet::tappableCloud() const
{
    const std::optional<DreamBubble>& dream = m_model->bubbles().dream();
    if (!dream || !dream->tappable())
        return std::nullopt;
    const DeskSceneFrame frame = sceneFrame();
    const std::optional<DreamCloud> cloud = DreamBubblePainter::cloudFor(&*dream, frame.anchor);
    if (!cloud)
        return std::nullopt;
    return cloud->body.translated(frame.origin);
}

bool DeskPet::popsDreamBubble(QPointF windowPoint) const
{
    const DeskPoint at = deskPoint(windowPoint);
    const double size = m_stage.size();
    // The pet lies over its bubble: a press on the pet is the pet's.
    if (QRectF(m_roam.x(), m_roam.y(), size, size).contains(at.x, at.y))
        return false;
    const std::optional<QRectF> cloud = tappableCloud();
    return cloud && cloud->contains(at.x, at.y);
}

void DeskPet::popDreamBubble()
{
    catchUp();
    m_model->popDreamBubble();
    repace();
}

std::optional<GroundToy> DeskPet::toy() const
{
    const std::int64_t now = m_clock.nowMs();
    if (const std::optional<ShownFind>& shown = m_errands.shownFind()) {
        const double a = static_cast<double>(now - shown->atMs);
        double amount = 0;
        if (a >= 0 && a < 500)
            amount = a / 500;
        else if (a >= 500 && a <= 28'000)
            amount = 1;
        else if (a > 28'000 && a < 30'000)
            amount = (30'000 - a) / 2000;
        if (amount > 0.01)
            return GroundToy { .glyph = std::string(habits::findGlyph(shown->id)),
                .foot = QPointF(shown->point.x, shown->point.y),
                .amount = amount };
    }
    if (!m_mind || !m_mind->isLoaded())
        return std::nullopt;
    const std::optional<Keepsake> kept = keepsake::wornKeepsake(m_mind->temper(), m_model->config.keepsake);
    if (!kept)
        return std::nullopt;
    const FaceProp prop = keepsake::propOf(*kept);
    if (propAnchor(prop) != PropAnchor::ground)
        return std::nullopt;
    const double amount = keepsake::keptAmount(now, keepsake::stableHash(styleId(m_model->config.style)));
    if (!(amount > 0.01))
        return std::nullopt;
    const double half = m_stage.size() / 2;
    const Reach reach = m_stage.insets();
    return GroundToy { .prop = prop,
        .foot = QPointF(m_roam.x() + half + 0.75 * reach[2], m_roam.y() + half + reach[3]),
        .amount = amount };
}

DeskSceneFrame DeskPet::sceneFrame() const
{
    const DeskRect window = m_stage.window();
    DeskSceneFrame frame;
    frame.view = m_stage.viewSize();
    // The view shows the stage screen: window points are desk points less the window's corner.
    frame.windowTopLeft = QPointF(window.x, window.y);
    frame.origin = m_stage.origin();
    frame.petTopLeft = QPointF(m_roam.x(), m_roam.y());
    frame.size = m_stage.size();
    frame.reach = m_stage.insets();
    frame.extent = m_extent;
    frame.tiltDeg = m_roam.look().spin + m_wander.flourishes().flipDegrees();
    frame.model = m_model.get();
    frame.whole = m_wholePaint;
    frame.petLayer = m_petLayer;
    frame.petSame = m_petSame;
    frame.faceAlone = m_faceAlonePaint;
    frame.momentS = m_momentS;
    frame.streaks = const_cast<Streaks*>(&m_streaks);
    frame.marks = const_cast<Marks*>(&m_marks);
    // What the pet wears on its head stands as high as its head, for what is drawn above it.
    double headTop = m_stage.headTop();
    if (const std::optional<double> worn
        = pet_stage::wornReach(m_model->config, m_stage.size(), m_model->drive().pose.wardrobe()))
        headTop = SayingPainter::headTopWearing(
            headTop, m_stage.headTop() + m_stage.insets()[1] - *worn, m_stage.size());
    frame.anchor = BubbleAnchor { .headX = m_stage.headX(),
        .headTop = headTop,
        .feet = m_stage.feet(),
        .size = m_stage.size(),
        .viewWidth = window.w };
    frame.toy = toy();
    frame.nowMs = m_clock.nowMs();
    frame.visitor = m_visits->visitor();
    frame.noteCard = m_visits->noteCard() ? &*m_visits->noteCard() : nullptr;
    frame.friendSay = m_visits->friendSay() ? &*m_visits->friendSay() : nullptr;
    frame.leash = leashDrawing();
    // Speed lines and after-images show from their speed on and while a turn fades, and
    // the last ones drawn must be cleared; marks stay where they were made.
    frame.tracesShow = !m_marks.empty() || m_streaks.linesDrawn() + m_streaks.ghostsDrawn() > 0 || turning()
        || std::hypot(m_carry.vx(), m_carry.vy()) >= busySpeed;
    if (frame.tracesShow)
        frame.traceArea = traceArea().translated(-frame.windowTopLeft);
    return frame;
}

std::optional<LeashDrawing> DeskPet::leashDrawing() const
{
    const RoamLeash& leash = m_roam.leash();
    if (!leash.peg || (leash.pegArea && *leash.pegArea != m_stage.stage()))
        return std::nullopt;
    // The collar sits on the silhouette's centre, turned with the pet.
    const double turn = m_roam.look().spin * pi / 180;
    const double cosTurn = std::cos(turn);
    const double sinTurn = std::sin(turn);
    QPointF collar(m_roam.centre().x, m_roam.centre().y);
    LeashPainter::RadiusAt radiusAt;
    if (m_outline) {
        collar += QPointF(m_outline->dx() * cosTurn - m_outline->dy() * sinTurn,
            m_outline->dx() * sinTurn + m_outline->dy() * cosTurn);
        radiusAt = [outline = &*m_outline, cosTurn, sinTurn](double dx, double dy) {
            return outline->at(dx * cosTurn + dy * sinTurn, -dx * sinTurn + dy * cosTurn);
        };
    } else {
        const Reach reach = m_stage.insets();
        radiusAt = [reach](double dx, double dy) { return LeashPainter::ellipse(reach, dx, dy); };
    }
    const EyeConfig& config = m_model->config;
    return LeashDrawing { .rope = &m_leash.rope(),
        .peg = QPointF(leash.peg->x, leash.peg->y),
        .collar = collar,
        .length = leash.length,
        .ink = LeashPainter::inkFor(static_cast<Argb>(config.faceColor), static_cast<Argb>(config.backgroundColor)),
        .radiusAt = std::move(radiusAt) };
}

QRectF DeskPet::traceArea() const
{
    // Speed lines and after-images lie along the recent path, a few body radii wide; dust
    // and cracks spread a few mark sizes from where the pet hit.
    QRectF area;
    const double lineReach = traceLineReach * m_bodyRadius + traceSlack;
    for (int i = 0; i < m_streaks.sampleCount(); ++i) {
        const Streaks::Sample& sample = m_streaks.sample(i);
        if (sample.time < m_streaks.clock() - traceSeconds)
            continue;
        area |= QRectF(sample.x - lineReach, sample.y - lineReach, 2 * lineReach, 2 * lineReach);
    }
    for (const Mark& mark : m_marks.marks()) {
        const double reach = traceMarkReach * mark.size + traceSlack;
        area |= QRectF(mark.x - reach, mark.y - reach, 2 * reach, 2 * reach);
    }
    return area;
}

void DeskPet::repaintArea(const RepaintGate::Decision& due)
{
    const QRect view(QPoint(0, 0), m_stage.viewSize().toSize());
    const auto paint = [&](const QRectF& area, bool faceAlone, MoreAreas more) {
        ++m_repaints;
        m_faceAlonePaint = faceAlone;
        emit repaintNeeded(area.toAlignedRect() & view, more);
    };
    m_wholePaint = false;
    // The face changed along with sprites elsewhere: the sprites' area is painted first, and
    // then the face alone, over what lies under it as that paint left it.
    if (due.face && !due.spriteArea.isEmpty() && !due.spriteArea.contains(due.faceArea)) {
        paint(due.spriteArea, false, MoreAreas::yes);
        paint(due.faceArea, true, MoreAreas::no);
    } else {
        paint(due.area, due.faceAlone(), MoreAreas::no);
    }
    m_wholePaint = true;
    m_faceAlonePaint = false;
}

void DeskPet::requestRepaint()
{
    ++m_repaints;
    const DeskSceneFrame frame = sceneFrame();
    const QRect area = coveringPixels(DeskScene::bounds(frame));
    emit repaintNeeded(area | m_painted, MoreAreas::no);
    m_painted = area;
}

void DeskPet::paint(Canvas& canvas)
{
    m_scene.paint(canvas, sceneFrame());
}

QRect DeskPet::paintOn(DeskPicture& picture, Canvas& canvas, const QRect& area)
{
    return picture.paint(
        area,
        [this, &canvas](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            canvas.begin(painter);
            paint(canvas);
            canvas.end();
        },
        reach());
}

void DeskPet::layPictures(DeskPictures& pictures, double pixelRatio)
{
    const DeskSceneFrame frame = sceneFrame();
    pictures.lay(m_scene, frame, pixelRatio, deskPieceSteps(m_scene, frame, pixelRatio, m_gate.limits()));
}

QPointF DeskPet::petTopLeft() const
{
    const DeskRect window = m_stage.window();
    return { m_roam.x() - window.x, m_roam.y() - window.y };
}

QRect DeskPet::reach() const
{
    return coveringPixels(DeskScene::bounds(sceneFrame()));
}

void DeskPet::setViewSize(QSizeF size)
{
    if (size == m_stage.viewSize())
        return;
    m_stage.setViewSize(size);
    if (!m_stage.hasScreens()) {
        m_roam.room.deskW = size.width() > 0 ? size.width() : m_roam.room.deskW;
        m_roam.room.deskH = size.height() > 0 ? size.height() : m_roam.room.deskH;
    }
    // The whole view is painted, the pet wherever it stands now: the next repaint clears it
    // all again, so that a pet not yet in its place leaves no still copy behind.
    m_painted = QRect(QPoint(0, 0), size.toSize());
    emit repaintNeeded(m_painted, MoreAreas::no);
}

void DeskPet::setRefreshHz(double hz)
{
    m_pacer.setRefreshHz(hz);
}

void DeskPet::setPixelRatio(double ratio)
{
    m_gate.setPixelRatio(ratio);
}

// ---- Size, reach and outline ----

void DeskPet::resize(double size)
{
    const double s = PetStage::clampSize(size);
    if (!std::isfinite(size) || s == m_stage.size())
        return;
    if (m_errands.onErrand())
        cancelErrand();
    m_stage.setSize(s);
    fitReach();
    // Putting the pet down ends whatever trip it was on without its rest, so the wander
    // is armed again here.
    const DeskPoint at = m_roam.onScreen(m_roam.x(), m_roam.y());
    m_roam.put(at.x, at.y);
    m_wander.scheduleWander();
    m_link.forgetHot();
    tellHost();
    requestRepaint();
    m_keeper.storeSize(s);
}

void DeskPet::fitReach()
{
    const EyeConfig& config = m_model->config;
    const double size = m_stage.size();
    m_model->size = QSizeF(size, size);
    measureOutline();
    m_extent = DeskScene::measureExtent(config, size);
    const Reach reach = pet_stage::deskReach(config, size);
    m_roam.room.reach = std::array<double, 4> { reach[0], reach[1], reach[2], reach[3] };
    const double r = pet_stage::deskEyeRadius(config, size);
    m_bodyRadius = bodyFactor * (r * config.widgetEyeSpacing + r);
    m_streaks.setShape(styleSpec(config.style).bodyShape);
    m_streaks.setColor(alphaOf(config.faceColor) != 0 ? static_cast<Argb>(config.faceColor) : config.background());
    m_gate.fit(size, r);
}

// A new style's pictures are asked for together, by its first paint, and arrive one by one,
// each in a pass of the loop queued before this one: the pet is measured (three drawings)
// and painted again once, after the last of them, rather than once for each.
void DeskPet::picturesArrived()
{
    if (m_picturesArriving)
        return;
    m_picturesArriving = true;
    QTimer::singleShot(0, this, [this] {
        m_picturesArriving = false;
        measureOutline();
        m_extent = DeskScene::measureExtent(m_model->config, m_stage.size());
        m_scene.picturesChanged();
        requestRepaint();
        // Where the pet takes clicks follows its drawing, whether or not it steps.
        if (isRestored())
            tellHost();
    });
}

void DeskPet::measureOutline()
{
    const double size = m_stage.size();
    if (size == m_outlineSize && m_outline)
        return;
    m_outlineSize = size;
    const EyeConfig& config = m_model->config;
    // Measured on twice the square, the pet's square in the middle: ears, limbs and props
    // reach beyond the square. Both squares share their centre, as the outline's offset does.
    m_outline = Outline::measure(
        [&config](Canvas& canvas, QSizeF box) {
            canvas.translate(box.width() / 4, box.height() / 4);
            DeskScene::paintPetAtRest(canvas, box.width() / 2, config);
        },
        2 * size);
    if (!m_outline)
        m_outlineSize = 0;
}

// ---- Marks ----

void DeskPet::markAt(double nx, double ny, double strength)
{
    const Reach q = m_stage.insets();
    const double e = nx > 0 ? q[0] : nx < 0 ? q[2] : ny > 0 ? q[1] : q[3];
    const DeskPoint c = m_roam.centre();
    m_marks.add(c.x - nx * e, c.y - ny * e, nx, ny, strength, std::max(*std::max_element(q.begin(), q.end()), markMinSize));
}

bool DeskPet::againstEdge(double nx, double ny) const
{
    const double c = edgeShare * m_stage.size();
    const RoamBox w = m_roam.walls();
    if (nx > 0)
        return m_roam.x() <= w.l + c;
    if (nx < 0)
        return m_roam.x() >= w.r - c;
    if (ny > 0)
        return m_roam.y() <= w.t + c;
    return m_roam.y() >= w.b - c;
}

// ---- The five-second poll ----

void DeskPet::sense()
{
    const int tick = m_senseTicks++;
    const std::weak_ptr<bool> alive = m_alive;
    const auto idle = [this, alive] {
        NativeBridge::idleSeconds([this, alive](std::optional<double> seconds) {
            if (alive.lock())
                afterIdle(seconds);
        });
    };
    if (!desk_sense::readsPower(tick)) {
        idle();
        return;
    }
    NativeBridge::battery([this, alive, idle](std::optional<BatteryReading> reading) {
        if (!alive.lock())
            return;
        if (reading)
            Power::record(reading->level, reading->charging);
        NativeBridge::nextMeeting([this, alive, idle](std::int64_t startMs) {
            if (!alive.lock())
                return;
            m_model->desk.nextMeetingMs = startMs;
            idle();
        });
    });
}

void DeskPet::afterIdle(std::optional<double> idleS)
{
    if (!idleS)
        return;
    catchUp();
    const double s = *idleS;
    const std::int64_t now = m_clock.nowMs();
    const std::int64_t input = now - std::llround(s * 1000);
    const std::int64_t previous = m_lastInputMs;
    const std::int64_t gap = previous != 0 ? input - previous : 0;
    m_lastInputMs = input;
    if (previous < input) {
        m_habits.workday.input(input, gap);
        m_rhythm.learnRhythm(input, gap);
    }
    const std::int64_t stretch = m_habits.workday.stretchStart();
    m_wander.setAtWork(s < workingIdleS && (stretch == 0 ? 0 : now - stretch) > workingStretchMs);
    if (gap >= welcomeGapMs)
        m_rhythm.welcomeBack(gap);
    if (m_habits.workday.stretchDue(now) && m_rhythm.stretchBreak())
        m_habits.workday.stretched();
    if (s < busyIdleS) {
        m_rhythm.waitForYou();
        m_rhythm.breakTime();
    }
    if (desk_sense::readsPower(m_senseTicks - 1))
        m_rhythm.milestone();

    const std::weak_ptr<bool> alive = m_alive;
    const auto decideNap = [this, alive, s](bool music) {
        if (!alive.lock())
            return;
        const bool nap = m_doze && s >= desk_sense::napAfterS && !m_model->ambient.inCall && !music
            && !m_behaviours->onErrand() && !m_behaviours->friendVisiting();
        if (nap == m_model->desk.dozing)
            return;
        if (nap)
            m_model->trigger(EyeGesture::yawn);
        sound(nap ? "nap" : "wake");
        m_model->desk.dozing = nap;
        repace();
    };
    if (s < desk_sense::napAfterS) {
        decideNap(false);
        return;
    }
    NativeBridge::musicState([decideNap](const MusicState& music) { decideNap(music.playing); });
}

// ---- Keeping, delays, sounds ----

void DeskPet::keep()
{
    noteFavourite();
    m_keeper.keep(m_habits);
}

void DeskPet::noteFavourite()
{
    const std::optional<std::string> favourite = m_habits.finds.favourite();
    m_model->desk.favouriteGlyph
        = favourite ? std::optional<std::string>(std::string(habits::findGlyph(*favourite))) : std::nullopt;
}

void DeskPet::reloadHabits()
{
    m_keeper.reloadHabits(m_habits);
    noteFavourite();
}

void DeskPet::remember()
{
    m_keeper.remember({ m_roam.x(), m_roam.y() });
}

bool DeskPet::errandAllowed() const
{
    const EyesModel& model = *m_model;
    return !m_leash.isOn() && !m_touch.isHeld() && !model.peekaboo().isRunning() && model.mood() != EyeMood::asleep
        && !m_behaviours->friendVisiting() && !model.ambient.inCall && !m_behaviours->quiet() && m_errands.due();
}

void DeskPet::cancelErrand()
{
    m_errands.cancel();
    m_wander.dropAfterRest();
}

void DeskPet::later(std::int64_t ms, std::function<void()> act)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_timers.after(ms, [this, alive, act = std::move(act)] {
        if (!alive.lock() || isHeld())
            return;
        catchUp();
        act();
        repace();
    });
}

void DeskPet::sound(std::string_view name, double loud, int syllables)
{
    if (!m_sounds)
        return;
    const EyeConfig& config = m_model->config;
    m_sounds->event(name, styleId(config.style), config.soundsNow(QDateTime::currentDateTime()), hush(),
        SoundEventOptions { .loud = loud, .syllables = syllables });
}

bool DeskPet::hush()
{
    const AmbientState& ambient = m_model->ambient;
    if (ambient.quiet || ambient.inCall)
        return true;
    const std::int64_t now = m_clock.nowMs();
    if (now - m_musicAskedMs > musicAskGapMs) {
        m_musicAskedMs = now;
        const std::weak_ptr<bool> alive = m_alive;
        NativeBridge::musicState([this, alive](const MusicState& music) {
            if (alive.lock())
                m_musicOn = music.playing;
        });
    }
    return m_musicOn;
}

}
