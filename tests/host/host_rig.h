/*
 * Wires the host's real parts together in one object and puts fakes where they touch the machine.
 * A test calls in through desk() or native(), which send on the engine end of an in-process link
 * and run the event loop until a reply arrives. What the host sends the other way gathers in told,
 * and effects such as moved frames, quits and menus land in plain fields that a test reads or
 * sets. Members are built in declaration order and later ones hold references to earlier ones, so
 * moving a field can leave a part bound to one not yet built.
 */
#pragma once

#include "host/desk_handlers.h"
#include "host/desk_notices.h"
#include "host/desk_stage.h"
#include "host/desk_visibility.h"
#include "host/desktop_opener.h"
#include "host/guard/closed_tabs.h"
#include "host/guard/desk_browser.h"
#include "host/guard/doomscroll_guard.h"
#include "host/host_settings.h"
#include "host/login_item.h"
#include "host/native_handlers.h"
#include "host/panel_host.h"
#include "host/screen_source.h"
#include "host/senses/desk_calendar.h"
#include "host/sound/desk_sound.h"
#include "host/web_auth.h"
#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_browser.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_senses.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace pemmo::test {

class FakeScreens final : public ScreenSource {
public:
    std::vector<ScreenArea> screens() const override { return areas; }

    // One screen, whose second rectangle gives up the top 30 pixels: it starts at y 30 and is 1050
    // high, which ends at 1080 like the first. A test may replace the list to change screens.
    std::vector<ScreenArea> areas { { QRectF(0, 0, 1920, 1080), QRectF(0, 30, 1920, 1050) } };
};

// Opens nothing; remembers what it was asked to open and can act as the browser.
class FakeOpener final : public DesktopOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        // Recorded before the hook runs and whatever opens says, so a refused URL is still in the
        // list.
        opened.push_back(url);
        if (onOpen)
            onOpen(url);
        // Read after the hook, which may therefore change the result of the very call it is
        // handling.
        return opens;
    }
    std::optional<AlertRequest> openFocusSettings() override
    {
        ++focusSettings;
        return focusProblem;
    }

    std::vector<QUrl> opened;
    std::function<void(const QUrl&)> onOpen;
    bool opens = true;
    int focusSettings = 0;
    std::optional<AlertRequest> focusProblem;
};

// The whole host side of the desk engine's channels, with fakes where the machine
// is: its screens, senses, calendar, browser and window. The desk's end of the
// link records what the host tells it.
class HostRig {
public:
    // The body runs after all the members below are built, so a member that read these variables
    // in its own constructor would not see them. Many members hold lambdas that capture this, so a
    // rig has to stay where it was made.
    HostRig()
    {
        // Keeps the login item's autostart entry inside the temporary folder and out of the user's
        // real configuration.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Sounds are mixed but never reach a real audio server.
        qputenv("PULSE_SERVER", "unix:/nonexistent/pemmo-test");
        MethodChannel(hostChannel::desk, link.engine())
            .setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
                // Recorded first, then answered with success, with null as the value unless
                // deskAnswer is set, so the host is not left waiting for the desk.
                told.push_back(call);
                responder.success(deskAnswer ? deskAnswer(call) : Value());
            });
    }
    // PULSE_SERVER stays set, which keeps later tests in the process off a real audio server too.
    ~HostRig() { qunsetenv("XDG_CONFIG_HOME"); }

    // Calls the host as the desk does and waits for the reply.
    MethodReply call(const std::string& channel, const std::string& method, const Value& arguments = {})
    {
        std::optional<MethodReply> reply;
        MethodChannel(channel, link.engine()).invokeMethod(method, arguments, [&](const MethodReply& r) { reply = r; });
        EXPECT_TRUE(waitUntil([&] { return reply.has_value(); })) << method;
        // A timeout has already failed the test without stopping it; this error reply lets the
        // caller carry on without reading an empty optional.
        return reply.value_or(MethodReply::error("test", "no reply"));
    }
    MethodReply desk(const std::string& method, const Value& arguments = {})
    {
        return call(hostChannel::desk, method, arguments);
    }
    MethodReply native(const std::string& method, const Value& arguments = {})
    {
        return call(hostChannel::native, method, arguments);
    }

    // What the host told the desk of one kind, in order; waits a moment for it.
    std::vector<Value> toldOf(const std::string& method)
    {
        // Messages cross the link through the event loop, so it has to turn before the record is
        // read. The record is not cleared: the result covers everything since the rig was made.
        spinEvents(5);
        std::vector<Value> found;
        for (const MethodCall& call : told) {
            if (call.method == method)
                found.push_back(call.arguments);
        }
        return found;
    }

    QTemporaryDir config;
    QTemporaryDir sounds;
    LinkedMessengers link;
    FakeScreens screens;
    FakeClock clock { 1'700'000'000'000 };
    std::unique_ptr<HostSettings> settings = HostSettings::inMemory();
    FakeSenses senses;
    FakeCalendarSource calendarFile;
    // Asks for the meetings setting through a lambda, so a test that changes it later is heeded
    // without rebuilding the calendar.
    DeskCalendar calendar { [this] { return settings->meetings(); }, { &calendarFile } };
    FakeOpener opener;
    std::vector<MethodCall> told;
    // How the desk answers what the host tells it; null when unset.
    std::function<Value(const MethodCall&)> deskAnswer;
    // Filled together with hotShapes, so the same index in both belongs to the same call.
    std::vector<QRectF> hotRects;
    std::vector<std::vector<QRectF>> hotShapes;
    std::vector<QRectF> frames;
    // Starts equal to the second rectangle of the fake screen and then follows whatever the stage
    // sets.
    QRectF frame { 0, 30, 1920, 1050 };
    QPointF cursor { 500, 500 };
    std::vector<std::string> visibility;
    int quits = 0;
    int relaunches = 0;
    std::vector<QImage> faces;
    std::vector<std::vector<MenuItem>> menus;
    // Shows the menus in place of answering with the first item's id.
    std::function<void(const std::vector<MenuItem>&, const DeskHandlers::MenuAnswer&)> menuHook;

    DeskNotices notices { link.host() };
    DeskStage stage { screens, clock,
        { [this](const QRectF& r, std::vector<QRectF> shape) {
              hotRects.push_back(r);
              hotShapes.push_back(std::move(shape));
          },
            [this](const QRectF& r) {
                // Keeps the history and also the current value, which the next lambda hands back,
                // so the stage reads the frame it last set as it would from a real window.
                frames.push_back(r);
                frame = r;
            },
            [this] { return frame; }, [this] { return std::optional<QPointF>(cursor); } },
        notices };
    DeskVisibility shown { *settings, senses, clock,
        { [this] { visibility.push_back("front"); }, [this] { visibility.push_back("out"); },
            [this](bool isShown) { notices.shown(isShown); } } };
    AssetBundle assets { sounds.path() };
    DeskSound sound { assets };
    PanelHost panels { [this](const PanelMessage& message) { notices.fromPanel(message); },
        QStringLiteral(PEMMO_ENGINE_CHILD) };
    // The path holds a space, so an entry written for it needs quoting.
    LoginItem loginItem { QStringLiteral("/opt/Pemmo Pet/bin/pemmo") };
    WebAuth webAuth { opener, WebAuth::Prompt::none };
    DeskBrowser browser { *settings, clock };
    QTemporaryDir data;
    ClosedTabs closedTabs { data.filePath(QStringLiteral("closed-tabs.json")) };
    FakeScripting scripting;
    FakeDesktopWindows desktopWindows;
    // Read by the guard alone. The visibility callback above has a parameter of the same name and
    // leaves this flag untouched, so hiding through shown does not change it.
    bool isShown = true;
    bool trayShown = true;
    DoomscrollGuard guard { DoomscrollGuard::Parts {
        .browser = browser,
        .scripting = scripting,
        .windows = desktopWindows,
        .closedTabs = closedTabs,
        .clock = clock,
        .isShown = [this] { return isShown; },
        .desk = [this] { return stage.geometry(); },
        .sendTab = [this](const TabReport& report, std::function<void(bool)> isFeed) { notices.tab(report, std::move(isFeed)); },
    } };
    // Comes after all the parts it refers to and is therefore destroyed before them.
    DeskHandlers deskHandlers { link.host(),
        DeskHandlers::Parts {
            .stage = stage,
            .visibility = shown,
            .settings = *settings,
            .calendar = calendar,
            .sound = sound,
            .panels = panels,
            .loginItem = loginItem,
            .webAuth = webAuth,
            .opener = opener,
            .guard = guard,
            .quit = [this] { ++quits; },
            .relaunch = [this] { ++relaunches; },
            .menuFace = [this](const QImage& face) { faces.push_back(face); },
            .trayShown = [this] { return trayShown; },
            .menu =
                [this](const std::vector<MenuItem>& items, const DeskHandlers::MenuAnswer& answer) {
                    // Recorded before it is answered, so a hook already finds the menu in the
                    // list. Without a hook the first item is chosen at once, and an empty menu
                    // answers nullopt as if nothing had been picked.
                    menus.push_back(items);
                    if (menuHook)
                        menuHook(items, answer);
                    else
                        answer(items.empty() ? std::nullopt : items.front().id);
                },
        } };
    NativeHandlers nativeHandlers { link.host(), { *settings, senses, shown, clock } };
};

}
