#pragma once

#include "pet/host_link/host_messages.h"
#include "pet/host_link/host_protocol.h"
#include "toolkit/method_channel.h"
#include "toolkit/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

// The desk engine's side of "pet/desk": typed calls to the host's desk window,
// and the handlers for what the host tells the desk. Calls are not guarded: an
// error or not-implemented reply, or a reply of the wrong kind, arrives as a
// failure for the caller to end its operation with. Null replies that mean
// "nothing" arrive as the empty value.
class DeskChannel {
public:
    template<typename T>
    using Answer = std::function<void(const Result<T>& reply)>;
    // Empty when the host took the call.
    using Done = std::function<void(const std::optional<Failure>& failure)>;

    // The error code of a host message whose argument could not be read.
    static constexpr const char* unusableArgument = "argument";

    // What the host tells the desk. A missing handler ignores its message; a message
    // whose argument cannot be read reaches no handler and is answered with an error.
    struct HostHandlers {
        std::function<void(const DeskPoint& cursor)> mouse;
        std::function<void(const std::vector<DeskRect>& screens)> screens;
        std::function<void(bool isShown)> shown;
        std::function<void()> fetch;
        std::function<void(const SliderMove& move)> slider;
        // Answers whether the page counts as a feed.
        std::function<bool(const TabReport& report)> tab;
        std::function<void(const PanelMessage& message)> fromPanel;
    };

    explicit DeskChannel(BinaryMessenger& messenger);
    ~DeskChannel();
    DeskChannel(const DeskChannel&) = delete;
    DeskChannel& operator=(const DeskChannel&) = delete;

    // Replaces the handlers for the rest of the run.
    void setHostHandlers(HostHandlers handlers);
    void clearHostHandlers();

    void hot(const HotArea& area, Done done = {});
    // Done once the host has set the frame.
    void window(const DeskRect& frame, Done done = {});
    void screens(Answer<std::vector<DeskRect>> answer);
    // The chosen item's id; nothing when dismissed.
    void menu(const std::vector<MenuItem>& items, Answer<std::optional<std::string>> answer);
    void menuFace(Bytes png, Done done = {});
    // Switches starting at login on or off, or only asks with nothing; whether the
    // program now starts at login.
    void login(std::optional<bool> on, Answer<bool> answer);
    // No answer arrives: the host ends.
    void quit();
    void playSound(const PlaySound& sound, Done done = {});
    void playPcm(const PlayPcm& sound, Done done = {});
    // The callback URL; nothing when the user cancelled.
    void webAuth(const WebAuthRequest& request, Answer<std::optional<std::string>> answer);
    // An alert with buttons: the index of the chosen one (0 = first).
    void alert(AlertRequest request, Answer<std::int64_t> answer);
    // An alert with a text field: its text when the first button was chosen.
    void askText(AlertRequest request, Answer<std::optional<std::string>> answer);
    void relaunch(Done done = {});
    void deskState(Answer<std::optional<DeskState>> answer);
    // Whether calendar access was granted; false when switched off.
    void setMeetings(bool on, Answer<bool> answer);
    void setQuiet(bool on, Done done = {});
    void setHideInCalls(bool on, Done done = {});
    void openFocus(Done done = {});
    void frontTab(Answer<std::optional<BrowserTab>> answer);
    // Whether the tab was closed.
    void closeTab(const BrowserTab& tab, Answer<bool> answer);
    void openPanel(const OpenPanel& panel, Done done = {});
    void hidePet(const HidePet& hide, Done done = {});
    void openShare(Done done = {});

private:
    void tell(const char* method, const Value& args, Done done);
    template<typename T, typename Decode>
    void ask(const char* method, const Value& args, Answer<T> answer, Decode decode);
    void onHostCall(const MethodCall& call, const MethodResponder& responder) const;

    MethodChannel m_channel;
    HostHandlers m_handlers;
};

}
