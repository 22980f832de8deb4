#pragma once

#include "host/desk_shape.h"
#include "host/desk_window.h"
#include "host/screen_source.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace pemmo {

class BrowserScriptingChain;
class DeskApp;
class ClosedTabs;
class DeskBrowser;
class DeskHandlers;
class DeskNotices;
class DeskSound;
class DeskStage;
class DeskVisibility;
class DesktopOpener;
class DesktopSenses;
class DesktopWindows;
class DevToolsBrowser;
class DoomscrollGuard;
class DoNotDisturb;
class EntryPoints;
class ExtensionBrowsers;
class FocusFilter;
class FrontWindows;
class HostSettings;
class InProcessEngine;
class LoginItem;
class NativeHandlers;
class PanelHost;
class PopUpMenu;
class ShareHost;
class Relauncher;
class ScreenWatch;
class ShooMenu;
class SingleInstance;
class StatusItem;
class ToggleListener;
class WebAuth;
class X11PointerMotion;

// The host around the desk engine: the desk window with the engine's root view, the
// handlers of its channels, the screens, the cursor, visibility and calls, sound, the
// panel window and the widget's toggle.
class DeskHost : public QObject {
    Q_OBJECT
public:
    explicit DeskHost(SingleInstance& instance, QObject* parent = nullptr);
    ~DeskHost() override;

    // Whether a pet the user hid stays hidden at start-up.
    enum class StartAs : std::uint8_t { asKept, shown };

    // Starts the desk engine and shows the window; false when the engine could not start.
    // What the first frame does not need (the session bus, the tray, the browsers)
    // starts once the pet's first frame is on screen.
    [[nodiscard]] bool start(const EntryPoints& entryPoints, StartAs startAs = StartAs::asKept);
    // Whether those have started.
    [[nodiscard]] bool servicesStarted() const { return m_servicesStarted; }

    // What a later `pemmo` on this data folder asked for: "--toggle" shows or hides
    // the pet; a plain start brings it back into view.
    void takeCommandLine(const QStringList& arguments);
    // Shows a pet the user hid, or hides a shown one.
    void toggleHidden();
    // Calls the pet back into view, showing it when the user had hidden it.
    void fetch();

    // Writes the pet's records now, as its shutdown does: for an end that skips it.
    void flushRecords();
    // The pet is ending (its event loop has ended): its windows and tray item go at once,
    // nothing the desk asks for shows anything from now on, the panel and share windows
    // are asked to close, and a later start waits for this pet's end instead of being
    // handed to it.
    void stop();

    DeskWindow& window() { return m_window; }
    // The pet's face for the status-bar item; null until the desk sends one.
    const QImage& menuFace() const { return m_menuFace; }

signals:
    void menuFaceChanged(const QImage& face);

private:
    void startServices();
    StatusItem& statusItem();
    // The pointer started moving: it is read now and at the pace until it rests.
    void cursorMoving();
    void pollCursor();
    // Tells the desk where the cursor is; false while the throttle holds that back.
    bool readCursor();

    SingleInstance& m_instance;
    std::unique_ptr<HostSettings> m_settings;
    std::unique_ptr<DesktopSenses> m_senses;
    std::unique_ptr<DoNotDisturb> m_doNotDisturb;
    std::unique_ptr<FocusFilter> m_focusFilter;
    std::unique_ptr<DesktopOpener> m_opener;
    QtScreenSource m_screens;
    std::unique_ptr<InProcessEngine> m_engine;
    DeskWindow m_window;
    QPointer<DeskApp> m_desk;
    std::unique_ptr<DeskNotices> m_notices;
    std::unique_ptr<DeskStage> m_stage;
    std::unique_ptr<DeskVisibility> m_visibility;
    std::unique_ptr<DeskSound> m_sound;
    std::unique_ptr<PanelHost> m_panels;
    std::unique_ptr<ShareHost> m_share;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<WebAuth> m_webAuth;
    std::unique_ptr<Relauncher> m_relauncher;
    std::unique_ptr<PopUpMenu> m_menus;
    std::unique_ptr<DeskBrowser> m_browser;
    std::unique_ptr<ClosedTabs> m_closedTabs;
    std::unique_ptr<DesktopWindows> m_desktopWindows;
    std::unique_ptr<ExtensionBrowsers> m_extensions;
    std::unique_ptr<DevToolsBrowser> m_devTools;
    std::unique_ptr<BrowserScriptingChain> m_scripting;
    std::unique_ptr<DoomscrollGuard> m_guard;
    std::unique_ptr<ShooMenu> m_shooMenu;
    std::unique_ptr<FrontWindows> m_front;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<DeskHandlers> m_deskHandlers;
    std::unique_ptr<NativeHandlers> m_nativeHandlers;
    std::unique_ptr<ScreenWatch> m_screenWatch;
    std::unique_ptr<ToggleListener> m_toggle;
    std::unique_ptr<DeskShape> m_shape;
    // Null where the X server does not tell of raw motion: the cursor is then polled.
    std::unique_ptr<X11PointerMotion> m_pointerMotion;
    QTimer m_cursorTimer;
    QImage m_menuFace;
    bool m_servicesStarted = false;
    bool m_isEnding = false;
};

}
