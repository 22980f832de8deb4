#pragma once

#include "pet/host_link/host_messages.h"
#include "toolkit/method_channel.h"

#include <QImage>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

class DeskCalendar;
class DeskSound;
class DeskStage;
class DeskVisibility;
class DesktopOpener;
class DoomscrollGuard;
class HostSettings;
class LoginItem;
class PanelHost;
class WebAuth;

// The host's answers to the desk on "pet/desk": every method the desk calls, each
// reading its arguments with their documented defaults. Unknown methods answer not
// implemented.
class DeskHandlers {
public:
    using MenuAnswer = std::function<void(const std::optional<std::string>& chosenId)>;

    struct Parts {
        DeskStage& stage;
        DeskVisibility& visibility;
        HostSettings& settings;
        DeskCalendar& calendar;
        DeskSound& sound;
        PanelHost& panels;
        const LoginItem& loginItem;
        WebAuth& webAuth;
        DesktopOpener& opener;
        DoomscrollGuard& guard;
        std::function<void()> quit;
        std::function<void()> relaunch;
        // The pet's face for the status-bar item, 18 x 18 points.
        std::function<void(const QImage& face)> menuFace;
        // Opens the share window; without it the request does nothing.
        std::function<void()> openShare;
        // Whether a tray shows the status item; without it the desk is told one does.
        std::function<bool()> trayShown;
        // Pops up the pet's menu; without it every menu closes unchosen.
        std::function<void(const std::vector<MenuItem>& items, MenuAnswer answer)> menu;
    };

    DeskHandlers(BinaryMessenger& engine, Parts parts);
    ~DeskHandlers();
    DeskHandlers(const DeskHandlers&) = delete;
    DeskHandlers& operator=(const DeskHandlers&) = delete;

    // The pet is ending: what would show something or start the program anew from now on
    // (a menu, an alert, a sign-in page, a panel, the share window, the focus settings,
    // a relaunch) is answered at once as if closed unseen.
    void stopShowing() { m_isEnding = true; }

    static constexpr int menuFaceSize = 18;

private:
    using Handler = void (DeskHandlers::*)(const Value& args, const MethodResponder& responder);

    void onCall(const MethodCall& call, const MethodResponder& responder);

    void hot(const Value& args, const MethodResponder& responder);
    void window(const Value& args, const MethodResponder& responder);
    void screens(const Value& args, const MethodResponder& responder);
    void menu(const Value& args, const MethodResponder& responder);
    void menuFace(const Value& args, const MethodResponder& responder);
    void login(const Value& args, const MethodResponder& responder);
    void quit(const Value& args, const MethodResponder& responder);
    void playSound(const Value& args, const MethodResponder& responder);
    void playPcm(const Value& args, const MethodResponder& responder);
    void webAuth(const Value& args, const MethodResponder& responder);
    void alert(const Value& args, const MethodResponder& responder);
    void relaunch(const Value& args, const MethodResponder& responder);
    void deskState(const Value& args, const MethodResponder& responder);
    void setMeetings(const Value& args, const MethodResponder& responder);
    void setQuiet(const Value& args, const MethodResponder& responder);
    void setHideInCalls(const Value& args, const MethodResponder& responder);
    void openFocus(const Value& args, const MethodResponder& responder);
    void frontTab(const Value& args, const MethodResponder& responder);
    void closeTab(const Value& args, const MethodResponder& responder);
    void openPanel(const Value& args, const MethodResponder& responder);
    void openShare(const Value& args, const MethodResponder& responder);
    void hidePet(const Value& args, const MethodResponder& responder);

    MethodChannel m_channel;
    Parts m_parts;
    std::map<std::string, Handler, std::less<>> m_handlers;
    bool m_isEnding = false;
};

}
