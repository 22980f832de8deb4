#include "host/desk_host.h"

#include "host/alert_dialog.h"
#include "host/desk_bus_names.h"
#include "host/desk_handlers.h"
#include "host/desk_notices.h"
#include "host/desk_stage.h"
#include "host/desk_visibility.h"
#include "host/desktop_opener.h"
#include "host/front_windows.h"
#include "host/guard/closed_tabs.h"
#include "host/guard/desk_browser.h"
#include "host/guard/desktop_windows.h"
#include "host/guard/devtools_browser.h"
#include "host/guard/doomscroll_guard.h"
#include "host/guard/extension_browsers.h"
#include "host/guard/shoo_menu.h"
#include "host/host_settings.h"
#include "host/login_item.h"
#include "host/native_handlers.h"
#include "host/panel_host.h"
#include "host/pop_up_menu.h"
#include "host/share_host.h"
#include "host/relauncher.h"
#include "host/screen_watch.h"
#include "host/senses/desktop_senses.h"
#include "host/senses/do_not_disturb.h"
#include "host/senses/focus_filter.h"
#include "host/single_instance.h"
#include "host/status_item.h"
#include "host/sound/desk_sound.h"
#include "host/toggle_listener.h"
#include "host/web_auth.h"
#include "host/x11_pointer_motion.h"
#include "pet/app/desk_app.h"
#include "pet/services/pipe.h"
#include "toolkit/app_folders.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/clock.h"
#include "toolkit/in_process_engine.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

namespace pemmo {

namespace {

// The cursor is read at this pace while it moves: X11 tells a window where the pointer is
// only while it is over it, and the raw motion that wakes the reading carries no place.
constexpr int cursorPollMs = 40;
constexpr const char* toggleArgument = "--toggle";
// How long the pet's end waits for the bus to take its name back.
constexpr int releaseNameLimitMs = 300;

}

DeskHost::DeskHost(SingleInstance& instance, QObject* parent)
    : QObject(parent)
    , m_instance(instance)
    , m_settings(HostSettings::openDefault())
    , m_senses(std::make_unique<DesktopSenses>(SenseSettings {
          .meetingsOn = [this] { return m_settings->meetings(); },
          .calendarFiles = [this] { return m_settings->calendarFiles(); },
      }))
    , m_opener(std::make_unique<SystemOpener>())
    , m_engine(std::make_unique<InProcessEngine>(EntryPoint::main))
{
    const Clock& clock = SystemClock::instance();
    m_notices = std::make_unique<DeskNotices>(m_engine->hostMessenger());

    DeskStage::Window stageWindow;
    stageWindow.setHotRect
        = [this](const QRectF& rect, std::vector<QRectF> shape) { m_window.setHotRect(rect, std::move(shape)); };
    stageWindow.setFrame = [this](const QRectF& rect) { m_window.setFrame(rect.toAlignedRect()); };
    stageWindow.frame = [this] { return QRectF(m_window.frame()); };
    // A cursor that rests where the desk was told of is not read again each time the pet
    // moves: that would ask the X server at each step of a walk. Where no motion is told,
    // it is read.
    stageWindow.cursor = [this]() -> std::optional<QPointF> {
        if (m_pointerMotion && !m_cursorTimer.isActive())
            return std::nullopt;
        return QCursor::pos();
    };
    m_stage = std::make_unique<DeskStage>(m_screens, clock, std::move(stageWindow), *m_notices);

    DeskVisibility::Stage visibilityStage;
    visibilityStage.orderFront = [this] {
        if (!m_isEnding)
            m_window.orderFront();
    };
    visibilityStage.orderOut = [this] { m_window.orderOut(); };
    visibilityStage.tellShown = [this](bool isShown) {
        m_notices->shown(isShown);
        // A pet shown again learns where the cursor went meanwhile.
        if (isShown && m_pointerMotion)
            m_cursorTimer.start();
    };
    m_visibility = std::make_unique<DeskVisibility>(*m_settings, m_senses->senses(), clock, std::move(visibilityStage));

    m_sound = std::make_unique<DeskSound>(AssetBundle::instance());
    m_panels = std::make_unique<PanelHost>([this](const PanelMessage& message) { m_notices->fromPanel(message); });
    m_share = std::make_unique<ShareHost>();
    m_loginItem = std::make_unique<LoginItem>(QCoreApplication::applicationFilePath(), appHomeFolder());
    m_webAuth = std::make_unique<WebAuth>(*m_opener);
    m_relauncher = std::make_unique<Relauncher>(m_instance, [] { QCoreApplication::exit(0); });

    m_menus = std::make_unique<PopUpMenu>([this](const SliderMove& move) { m_notices->slider(move); },
        [this] { m_window.cancelPress(); },
        [this](QMenu& menu, const std::string& id) { return statusItem().addHostRow(menu, id); });
    m_browser = std::make_unique<DeskBrowser>(*m_settings, clock);
    m_closedTabs = std::make_unique<ClosedTabs>(ClosedTabs::defaultPath());
    m_desktopWindows = std::make_unique<X11DesktopWindows>();
    m_extensions = std::make_unique<ExtensionBrowsers>();
    m_devTools = std::make_unique<DevToolsBrowser>([this] { return m_browser->debugPort(); });
    // A browser with our extension is asked first; Chromium's debugging port stands in.
    m_scripting = std::make_unique<BrowserScriptingChain>(std::vector<BrowserScripting*> { m_extensions.get(), m_devTools.get() });
    m_guard = std::make_unique<DoomscrollGuard>(DoomscrollGuard::Parts {
        .browser = *m_browser,
        .scripting = *m_scripting,
        .windows = *m_desktopWindows,
        .closedTabs = *m_closedTabs,
        .clock = clock,
        .isShown = [this] { return m_visibility->isShown(); },
        .desk = [this] { return m_stage->geometry(); },
        .sendTab = [this](const TabReport& report, std::function<void(bool)> isFeed) { m_notices->tab(report, std::move(isFeed)); },
    });
    m_shooMenu = std::make_unique<ShooMenu>(*m_guard, *m_opener, ShooMenu::extensionGuideIn(AssetBundle::instance()));

    m_front = std::make_unique<X11FrontWindows>();
    // The handlers are in place before the engine runs, so its first calls find them.
    m_deskHandlers = std::make_unique<DeskHandlers>(m_engine->hostMessenger(),
        DeskHandlers::Parts {
            .stage = *m_stage,
            .visibility = *m_visibility,
            .settings = *m_settings,
            .calendar = m_senses->calendar(),
            .sound = *m_sound,
            .panels = *m_panels,
            .loginItem = *m_loginItem,
            .webAuth = *m_webAuth,
            .opener = *m_opener,
            .guard = *m_guard,
            .quit = [] { QCoreApplication::quit(); },
            .relaunch = [this] { m_relauncher->relaunch(); },
            .menuFace =
                [this](const QImage& face) {
                    m_menuFace = face;
                    if (m_statusItem)
                        m_statusItem->setFace(face);
                    emit menuFaceChanged(face);
                },
            .openShare = [this] { m_share->open(); },
            .trayShown = [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
            .menu =
                [this](const std::vector<MenuItem>& items, DeskHandlers::MenuAnswer answer) {
                    m_menus->show(items, QCursor::pos(), std::move(answer));
                },
        });
    m_nativeHandlers = std::make_unique<NativeHandlers>(m_engine->hostMessenger(),
        NativeHandlers::Parts { *m_settings, m_senses->senses(), *m_visibility, clock });

    m_cursorTimer.setInterval(cursorPollMs);
    connect(&m_cursorTimer, &QTimer::timeout, this, &DeskHost::pollCursor);
    m_pointerMotion = X11PointerMotion::open();
    if (m_pointerMotion)
        connect(m_pointerMotion.get(), &X11PointerMotion::moved, this, &DeskHost::cursorMoving);
    connect(&m_instance, &SingleInstance::commandLineReceived, this, &DeskHost::takeCommandLine);
}

DeskHost::~DeskHost()
{
    // The handlers go before the parts they use; the view before the engine.
    m_deskHandlers.reset();
    m_nativeHandlers.reset();
    m_menus.reset();
    // The pet's bus name is free before the data folder is, so a pet started in this
    // one's place can take both.
    if (m_focusFilter) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Asked within a short limit: a bus that stopped answering must not hold up the
        // pet's end (its name goes with its connection anyway).
        QDBusMessage release = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
        release << QString::fromLatin1(deskBus::service);
        bus.call(release, QDBus::Block, releaseNameLimitMs);
        bus.unregisterObject(QString::fromLatin1(deskBus::path));
    }
}

bool DeskHost::start(const EntryPoints& entryPoints, StartAs startAs)
{
    if (startAs == StartAs::shown) {
        m_settings->setHidden(false);
        m_settings->setHiddenUntil(0);
    }
    Result<QWidget*> view = m_engine->start(entryPoints);
    if (!view) {
        qWarning("Host: the desk engine did not start: %s", view.failure().message.c_str());
        return false;
    }
    m_window.setRootView(*view);
    // The desk's view shows only the box of the stage it draws on.
    auto* desk = qobject_cast<DeskApp*>(*view);
    m_desk = desk;
    if (desk)
        desk->setStageWindow(&m_window);

    // Until the pet places the window, it stands on the first screen and lets every click
    // through.
    m_stage->fitScreens(DeskStage::Tell::no);
    m_window.orderFront();
    m_visibility->start();
    if (desk)
        m_shape = std::make_unique<DeskShape>(m_window, [desk](bool shaped) { desk->setShaped(shaped); });
    m_screenWatch = std::make_unique<ScreenWatch>();
    connect(m_screenWatch.get(), &ScreenWatch::changed, this, [this] { m_stage->fitScreens(DeskStage::Tell::yes); });
    // What the pet's first frame does not need comes after it: the session bus, the tray
    // and the browsers.
    if (desk && !desk->hasShownFirstFrame())
        connect(desk, &DeskApp::firstFrame, this, &DeskHost::startServices, Qt::SingleShotConnection);
    else
        QTimer::singleShot(0, this, &DeskHost::startServices);
    return true;
}

void DeskHost::flushRecords()
{
    if (m_desk)
        m_desk->flush();
}

void DeskHost::stop()
{
    m_isEnding = true;
    m_instance.tellLaterStartsToWait();
    m_deskHandlers->stopShowing();
    m_cursorTimer.stop();
    m_panels->close();
    m_share->close();
    m_statusItem.reset();
    // The desk window, and a menu or an alert that was open.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
}

void DeskHost::startServices()
{
    if (m_servicesStarted || m_isEnding)
        return;
    m_servicesStarted = true;
    // The toggle is listened for before the pet takes its bus name: the bus handles one
    // connection's requests in order, so whoever sees the name owned knows a toggle sent
    // now is heard.
    m_toggle = std::make_unique<ToggleListener>(SystemClock::instance());
    connect(m_toggle.get(), &ToggleListener::toggled, this, &DeskHost::toggleHidden);
    (void)m_toggle->listen(QDBusConnection::sessionBus());

    // The desktop's do-not-disturb puts the pet to sleep; so may anyone on the bus.
    m_doNotDisturb = desktopDoNotDisturb(QDBusConnection::sessionBus());
    m_focusFilter = std::make_unique<FocusFilter>(
        FocusFilter::Setting { [this] { return m_settings->focusQuiet(); }, [this](bool on) { m_settings->setFocusQuiet(on); } },
        m_doNotDisturb.get(), SystemClock::instance());
    m_focusFilter->offer(QDBusConnection::sessionBus());
    statusItem().show();
    (void)m_extensions->listen(ExtensionBrowsers::socketPath(appDataFolder()));
    m_guard->start();
    // Without raw motion the cursor is read at the pace all the time.
    if (!m_pointerMotion)
        m_cursorTimer.start();
}

// The tray item and its menu are made once the pet has shown, or when the pet's own menu
// first asks for the tray's rows: the first frame need not wait for them.
StatusItem& DeskHost::statusItem()
{
    if (m_statusItem)
        return *m_statusItem;
    m_statusItem = std::make_unique<StatusItem>(StatusItem::Parts {
        .settings = *m_settings,
        .visibility = *m_visibility,
        .front = *m_front,
        .deskWindow = [this]() -> std::optional<FrontWindows::WindowId> {
            if (const QWindow* window = m_window.windowHandle(); window && window->handle())
                return static_cast<FrontWindows::WindowId>(window->winId());
            return std::nullopt;
        },
        .fetch = [this] { fetch(); },
        .openFocusSettings =
            [this] {
                if (const std::optional<AlertRequest> problem = m_opener->openFocusSettings())
                    AlertDialog::show(*problem, [](const Value&) { });
            },
        .quit = [] { QCoreApplication::quit(); },
        .guardActive = [this] { return m_browser->active(); },
        .fillGuard = [this](QMenu& menu) { m_shooMenu->fill(menu); },
        .guardOpening = [this] { m_guard->statusMenuOpening(); },
        .hasReportAddress = !BackendConnection::configured().baseUrl.isEmpty(),
        .ownFolder = appHomeFolder(),
    });
    if (!m_menuFace.isNull())
        m_statusItem->setFace(m_menuFace);
    return *m_statusItem;
}

void DeskHost::takeCommandLine(const QStringList& arguments)
{
    if (arguments.contains(QLatin1String(toggleArgument)))
        toggleHidden();
    else
        fetch();
}

void DeskHost::toggleHidden()
{
    m_visibility->toggleHidden();
}

void DeskHost::fetch()
{
    m_visibility->fetch();
    m_notices->fetch();
}

void DeskHost::cursorMoving()
{
    readCursor();
    m_cursorTimer.start();
}

void DeskHost::pollCursor()
{
    const bool told = readCursor();
    // Once it rests and the desk knows where, reading stops until it moves again.
    if (m_pointerMotion && !m_pointerMotion->takeMotion() && told)
        m_cursorTimer.stop();
}

bool DeskHost::readCursor()
{
    return !m_visibility->isShown() || m_stage->cursorMoved(QCursor::pos());
}

}
