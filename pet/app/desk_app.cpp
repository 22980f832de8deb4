#include "pet/app/desk_app.h"

#include "pet/ambient/ambient_controller.h"
#include "pet/cloud/cloud.h"
#include "pet/core/moment.h"
#include "pet/host_link/config_store.h"
#include "pet/host_link/desk_channel.h"
#include "pet/mind/festival.h"
#include "pet/mind/temper_store.h"
#include "pet/settings/eye_config_controller.h"
#include "pet/ui/eyes_widget.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/prefs_store.h"
#include "toolkit/app_folders.h"
#include "toolkit/secret_vault.h"
#include "toolkit/session_events.h"

#include <QCoreApplication>
#include <QPointer>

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

DeskApp::DeskApp(const Clock& clock, BinaryMessenger* host, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_controller(std::make_unique<EyeConfigController>(clock))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    if (host)
        m_host = std::make_unique<DeskChannel>(*host);
    connect(m_controller.get(), &EyeConfigController::changed, this, &DeskApp::buildPetView);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DeskApp::flush);
}

DeskApp::~DeskApp()
{
    if (m_cloud && Cloud::instance() == m_cloud.get()) {
        Cloud::setInstance(nullptr);
        EyeConfigController::setChoiceHook({});
    }
}

void DeskApp::flush()
{
    TemperStore& store = TemperStore::instance();
    if (store.isLoaded())
        store.flush();
}

// Every step waits for the one before it, as the services depend on each other.
void DeskApp::start()
{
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
    m_ambient = std::make_unique<AmbientController>(ambientSettingsOf(m_controller->config()), m_clock,
        WeatherSource::service());
    connect(m_controller.get(), &EyeConfigController::changed, m_ambient.get(), [this] {
        m_ambient->onConfigChanged(ambientSettingsOf(m_controller->config()));
    });
    connect(m_ambient.get(), &AmbientController::changed, this, [this] {
        if (m_petView)
            m_ambient->applyTo(m_petView->model().ambient);
    });

    // Music reactions default to on, once per installation; the update marks the choice.
    PrefsStore* prefs = EnginePrefs::store();
    const std::string musicKey(musicDefaultKey);
    if (prefs && prefs->getBool(musicKey) != true) {
        prefs->put(musicKey, PrefValue(true));
        EyeConfig next = m_controller->config();
        next.reactToMusic = true;
        m_controller->update(next);
    }

    QPointer<DeskApp> self(this);
    m_ambient->init([self] {
        if (self)
            self->afterAmbient();
    });
}

void DeskApp::afterAmbient()
{
    TemperStore& store = TemperStore::instance();
    store.load();
    if (const std::optional<SeededMoments> seeded = seededMomentsFrom(qgetenv(memoryVariable))) {
        for (int i = 0; i < seeded->count; ++i)
            store.remember(seeded->strokes ? Moment::stroke : Moment::thrown);
        store.flush();
    }
    logLoadedTemper(store, m_clock.nowMs());
    startCloud();
    m_started = true;
    buildPetView();
    emit started();

    // The window covers the first screen; the pet sits in its lower right corner.
    if (!m_host)
        return;
    QPointer<DeskApp> self(this);
    m_host->screens([self](const Result<std::vector<DeskRect>>& screens) {
        if (!self || !screens || screens->empty())
            return;
        const DeskRect& first = screens->front();
        self->m_screen = QRectF(first.x, first.y, first.w, first.h);
        self->m_host->window(first);
        self->placePet();
    });
}

void DeskApp::startCloud()
{
    PrefsStore* prefs = EnginePrefs::store();
    if (!prefs)
        return;
    m_vault = SecretVault::open(appDataFolder());
    CloudHooks hooks;
    if (m_host) {
        hooks.webAuth = [this](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
            m_host->webAuth(request, [done](const Result<std::optional<std::string>>& url) { done(url); });
        };
    }
    hooks.settings = [this](std::function<void(const ValueMap&)> done) { done(m_controller->config().toPrefs()); };
    hooks.styleId = [this](std::function<void(const std::string&)> done) {
        EyeConfig::load(m_clock, [done](const EyeConfig& stored) { done(std::string(styleId(stored.style))); });
    };
    hooks.adoptStyle = [this](const std::string& id) { return adoptStyleId(id); };
    m_cloud = std::make_unique<Cloud>(*prefs, *m_vault, m_clock, CloudEndpoints::fromEnvironment(), std::move(hooks));
    Cloud::setInstance(m_cloud.get());
    EyeConfigController::setChoiceHook([](const std::string& petId) {
        if (Cloud* cloud = Cloud::instance())
            cloud->chose(petId);
    });
    m_session = std::make_unique<SessionEvents>();
    connect(m_session.get(), &SessionEvents::resumed, m_cloud.get(), &Cloud::resumed);
    connect(m_session.get(), &SessionEvents::paused, m_cloud.get(), &Cloud::paused);
    m_cloud->init();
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

// A new style throws the old pet away; any other change reaches the pet it has.
void DeskApp::buildPetView()
{
    if (!m_started)
        return;
    const EyeConfig& config = m_controller->config();
    if (m_petView && m_builtStyle == config.style) {
        m_petView->setParameters(config, EyesWidget::defaultScale, EyeSurface::floating);
        return;
    }
    if (m_petView)
        m_petView->deleteLater();
    m_builtStyle = config.style;
    // Until the desk controller exists, the pet is a live face in a fixed box.
    m_petView = new EyesWidget(config, EyesWidget::defaultScale, EyeSurface::floating,
        [this](EyesModel& model) {
            if (m_ambient)
                m_ambient->applyTo(model.ambient);
        },
        {}, this);
    m_petView->setObjectName(QString::fromUtf8(styleId(config.style).data(), static_cast<qsizetype>(styleId(config.style).size())));
    m_petView->show();
    placePet();
    emit petViewRebuilt();
}

void DeskApp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePet();
}

void DeskApp::placePet()
{
    if (!m_petView)
        return;
    const QRect box(width() - petSizePx, height() - petSizePx, petSizePx, petSizePx);
    m_petView->setGeometry(box);
    if (m_host && m_screen)
        m_host->hot({ m_screen->x() + box.x(), m_screen->y() + box.y(), double(box.width()), double(box.height()) });
}

}
