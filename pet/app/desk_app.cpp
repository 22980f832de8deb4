#include "pet/app/desk_app.h"

#include "pet/ambient/ambient_controller.h"
#include "pet/cloud/cloud.h"
#include "pet/cloud/hunt.h"
#include "pet/cloud/social.h"
#include "pet/cloud/social_services.h"
#include "pet/mind/finds.h"
#include "pet/core/moment.h"
#include "pet/custom/custom_store.h"
#include "pet/desk/desk_pet.h"
#include "pet/desk/desk_view.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/config_store.h"
#include "pet/host_link/desk_channel.h"
#include "pet/mind/festival.h"
#include "pet/mind/temper_store.h"
#include "pet/services/pipe.h"
#include "pet/services/service_settings.h"
#include "pet/settings/eye_config_controller.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/prefs_store.h"
#include "toolkit/app_folders.h"
#include "toolkit/secret_vault.h"
#include "toolkit/session_events.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace pemmo {

namespace {

// The test variable that seeds remembered moments at start.
constexpr const char* memoryVariable = "QORVANELLE_MEMORY";

std::int64_t totalMoments(const PetMemory& memory)
{
    std::int64_t total = 0;
    for (const auto& [day, counts] : memory.days) {
        for (const std::int64_t count : counts)
            total += count;
    }
    return total;
}

void logLoadedTemper(const TemperStore& store, std::int64_t nowMs)
{
    const Temper& temper = store.temper();
    const PetMemory& memory = store.memory();
    const std::int64_t runningMs = memory.chosenAt > 0 && nowMs > memory.chosenAt ? nowMs - memory.chosenAt : 0;
    const double companyMinutes = static_cast<double>(memory.livedMs + runningMs) / 60'000.0;
    qDebug("desk memory: %s hurt=%.3f warmth=%.3f age=%lldd (%.1f min) moments=%lld (%s)", store.petId().c_str(),
        temper.feelings.hurt, temper.feelings.warmth, static_cast<long long>(store.ageDays(nowMs)), companyMinutes,
        static_cast<long long>(totalMoments(memory)), std::string(store.relationship()).c_str());
}

}

std::optional<SeededMoments> seededMomentsFrom(const QByteArray& variable)
{
    if (variable.isNull())
        return std::nullopt;
    const QList<QByteArray> parts = variable.split(':');
    SeededMoments seeded;
    seeded.strokes = parts.value(0) == "pat";
    if (parts.size() > 1) {
        bool ok = false;
        const int count = parts[1].trimmed().toInt(&ok);
        if (ok)
            seeded.count = std::max(0, count);
    }
    return seeded;
}

DeskApp::DeskApp(const Clock& clock, BinaryMessenger& host, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_controller(std::make_unique<EyeConfigController>(clock))
    , m_host(std::make_unique<DeskChannel>(host))
    , m_view(new DeskView(clock, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_PaintOnScreen, m_view->testAttribute(Qt::WA_PaintOnScreen));
    connect(m_controller.get(), &EyeConfigController::changed, this, &DeskApp::buildPet);
    // A custom pet's document may come after the settings; with it comes the pet's own id.
    connect(&CustomStore::instance(), &CustomStore::changed, this, &DeskApp::buildPet);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DeskApp::flush);
}

DeskApp::~DeskApp()
{
    // Before the settings controller writes its last change, which must come after these.
    ConfigStore::flushWrites();
    m_view->showPet(nullptr);
    m_pet.reset();
    if (m_social && Social::instance() == &m_social->social())
        Social::setInstance(nullptr);
    if (m_cloud && Cloud::instance() == m_cloud.get()) {
        Cloud::setInstance(nullptr);
        EyeConfigController::setChoiceHook({});
        Pipe::setTokenSource({});
    }
}

QPaintEngine* DeskApp::paintEngine() const
{
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

// The pet's place first, then its mind.
void DeskApp::flush()
{
    if (m_pet)
        m_pet->remember();
    TemperStore& store = TemperStore::instance();
    if (store.isLoaded())
        store.flush();
    ConfigStore::flushWrites();
}

// Every step waits for the one before it, as the services depend on each other; none
// of them leaves the machine, so the pet shows at once. The settings written meanwhile
// (on a first start, every default) reach the disk once the first frame is shown.
void DeskApp::start()
{
    ConfigStore::holdWrites();
    QPointer<DeskApp> self(this);
    m_controller->init([self] {
        if (self)
            self->afterSettings();
    });
}

void DeskApp::afterSettings()
{
    QPointer<DeskApp> self(this);
    ConfigStore::get("ownerBirthday", Value(""), [self](const Result<Value>& stored) {
        if (!self)
            return;
        const std::string text = stored ? stored->textOr("") : std::string();
        self->m_ownerBirthday = festival::ownerBirthdayFrom(text);
        self->afterBirthday();
    });
}

void DeskApp::afterBirthday()
{
    // Music reactions default to on, once per installation; the update marks the choice.
    PrefsStore* prefs = EnginePrefs::store();
    const std::string musicKey(musicDefaultKey);
    if (prefs && prefs->getBool(musicKey) != true) {
        // A newcomer who starts the pet at night learns why it sleeps.
        qInfo("desk: the pet keeps hours. It sleeps at night, from 23:00 until about 05:00 at first (it learns when "
              "your evenings end and your mornings begin); it is dreamy before and groggy after. A tap or a stroke "
              "wakes it for a few minutes, then it dozes off again until morning.");
        ConfigStore::put(musicKey, Value(true));
        EyeConfig next = m_controller->config();
        next.reactToMusic = true;
        m_controller->update(next);
    }

    TemperStore& store = TemperStore::instance();
    store.load();
    if (const std::optional<SeededMoments> seeded = seededMomentsFrom(qgetenv(memoryVariable))) {
        for (int i = 0; i < seeded->count; ++i)
            store.remember(seeded->strokes ? Moment::stroke : Moment::thrown);
        store.flush();
    }
    logLoadedTemper(store, m_clock.nowMs());
    m_started = true;
    buildPet();
    emit started();
    awaitFirstFrame();
}

// The window shows the pet once its picture is painted; a hidden window or a desk without
// one shows nothing, and then nothing waits. Should no frame come, what waits starts
// after firstFrameLatestMs all the same.
void DeskApp::awaitFirstFrame()
{
    if (!m_view->isVisible() || m_view->hasShownPet()) {
        QTimer::singleShot(0, this, &DeskApp::firstFrameShown);
        return;
    }
    // Queued: the slot runs once the frame has gone to the screen.
    connect(m_view, &DeskView::petShown, this, &DeskApp::firstFrameShown,
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(firstFrameLatestMs, this, &DeskApp::firstFrameShown);
}

void DeskApp::firstFrameShown()
{
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    ConfigStore::flushWrites();
    emit firstFrame();
    // The ambient services (the weather among them) and the cloud may take long to
    // answer, and the pet's first frame needs none of them.
    startAmbient();
}

void DeskApp::startAmbient()
{
    m_ambient = std::make_unique<AmbientController>(ambientSettingsOf(m_controller->config()), m_clock,
        WeatherSource::service());
    connect(m_controller.get(), &EyeConfigController::changed, m_ambient.get(), [this] {
        m_ambient->onConfigChanged(ambientSettingsOf(m_controller->config()));
    });
    if (m_pet)
        m_pet->setAmbient(m_ambient.get());
    m_ambient->init();
    startCloud();
}

void DeskApp::startCloud()
{
    PrefsStore* prefs = EnginePrefs::store();
    if (!prefs)
        return;
    m_vault = SecretVault::open(appDataFolder());
    CloudHooks hooks;
    hooks.webAuth = [this](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
        m_host->webAuth(request, [done](const Result<std::optional<std::string>>& url) { done(url); });
    };
    hooks.settings = [this](std::function<void(const ValueMap&)> done) { done(m_controller->config().toPrefs()); };
    hooks.styleId = [this](std::function<void(const std::string&)> done) {
        EyeConfig::load(m_clock, [done](const EyeConfig& stored) { done(std::string(styleId(stored.style))); });
    };
    hooks.adoptStyle = [this](const std::string& id) { return adoptStyleId(id); };
    // A sign-in with services from the environment puts them in the settings file, so the
    // next start without them still reaches them.
    hooks.signedInWith = [](const CloudEndpoints& used) {
        if (!used.writeTo(ServiceSettings::standardPath()))
            qWarning("cloud: the services could not be written to %s", qUtf8Printable(ServiceSettings::standardPath()));
    };
    m_cloud = std::make_unique<Cloud>(*prefs, *m_vault, m_clock, CloudEndpoints::configured(ServiceSettings::standard()),
        std::move(hooks));
    Cloud::setInstance(m_cloud.get());
    EyeConfigController::setChoiceHook([](const std::string& petId) {
        if (Cloud* cloud = Cloud::instance())
            cloud->chose(petId);
    });
    m_session = std::make_unique<SessionEvents>();
    connect(m_session.get(), &SessionEvents::resumed, m_cloud.get(), &Cloud::resumed);
    connect(m_session.get(), &SessionEvents::paused, m_cloud.get(), &Cloud::paused);
    // A sync may bring habits from another computer.
    connect(m_cloud.get(), &Cloud::syncedChanged, this, [this] {
        if (m_pet)
            m_pet->reloadHabits();
    });
    m_cloud->init();
    // Error reports carry the signed-in user's token where there is one.
    Pipe::setTokenSource([cloud = m_cloud.get()](std::function<void(const std::string&)> done) {
        if (!cloud->email()) {
            done({});
            return;
        }
        cloud->bearer([done](Result<std::string> token) { done(token ? *token : std::string()); });
    });
    startSocial();
}

void DeskApp::startSocial()
{
    PrefsStore& prefs = *EnginePrefs::store();
    m_social = std::make_unique<SocialServices>(*m_cloud, prefs, m_clock, m_cloud->endpoints().backend,
        [this] { return std::string(styleId(m_controller->config().style)); });
    Social::setInstance(&m_social->social());
    m_social->start();
    if (m_pet)
        m_pet->setFriends(m_cloud.get(), m_social.get());
    // The shown pet buries some of its finds for friends once a start, every 6 hours at most.
    m_social->hunt().buryOnOpen([this, store = &prefs](auto done) {
        const std::string style(styleId(m_controller->config().style));
        const std::string pet = TemperStore::identity(style);
        const Finds finds = Finds::decode(store->getText("deskFinds:" + pet).value_or(""),
            store->getText("deskFindTally:" + pet).value_or(""));
        Hunt::FindCounts counts;
        for (const FindTally& entry : finds.tally())
            counts.emplace_back(entry.id, entry.count);
        done(style, counts);
    });
}

bool DeskApp::adoptStyleId(const std::string& id)
{
    for (const EyeStyle style : visibleStyles()) {
        if (style != EyeStyle::custom && styleId(style) == id) {
            m_controller->applyStyle(style);
            return true;
        }
    }
    return false;
}

void DeskApp::setStageWindow(StageWindow* window)
{
    m_view->setStageWindow(window);
}

void DeskApp::setShaped(bool shaped)
{
    m_view->setShaped(shaped);
}

// A new pet (another style, or the custom pet's own id once its document is known)
// builds a new desk pet, started before the old one goes; any other change reaches the
// pet it has.
void DeskApp::buildPet()
{
    if (!m_started)
        return;
    const EyeConfig& config = m_controller->config();
    if (m_pet && m_pet->model().config.style == config.style && m_pet->petId() == TemperStore::identity(styleId(config.style))) {
        m_pet->setConfig(config);
        return;
    }
    EyeConfigController* controller = m_controller.get();
    DeskPetServices services { .clock = m_clock,
        .host = *m_host,
        .prefs = EnginePrefs::store(),
        .updateSettings = [controller](const EyeConfig& next, ForgetChoices forget) { controller->update(next, forget); },
        .applyStyle = [controller](EyeStyle style) { controller->applyStyle(style, AdoptPalette::yes); } };
    auto pet = std::make_unique<DeskPet>(config, std::move(services));
    pet->setObjectName(QString::fromUtf8(styleId(config.style).data(), static_cast<qsizetype>(styleId(config.style).size())));
    pet->setAmbient(m_ambient.get());
    if (m_cloud)
        pet->setFriends(m_cloud.get(), m_social.get());
    pet->start();
    m_view->showPet(pet.get());
    m_pet = std::move(pet);
    emit petRebuilt();
}

void DeskApp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

}
