#pragma once

#include "pet/host_link/host_messages.h"
#include "pet/host_link/host_protocol.h"
#include "tests/support/event_loop.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <optional>
#include <string>
#include <vector>

namespace pemmo::test {

// The host's end of "pet/desk" for a desk engine in the test: it records every call,
// answers "screens" with its screens (or an error), a menu when the test says, every other
// call with success, and tells the desk what a host would.
class FakeDeskHost {
public:
    FakeDeskHost()
    {
        m_host.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            calls.push_back(call);
            if (call.method == deskCall::screens && screensFail)
                responder.error("screens", "no screens today");
            else if (call.method == deskCall::menu && keepMenusOpen)
                openMenus.push_back(responder);
            else if (call.method == deskCall::screens)
                responder.success(screenListValue(screens));
            else
                responder.success();
        });
    }
    FakeDeskHost(const FakeDeskHost&) = delete;
    FakeDeskHost& operator=(const FakeDeskHost&) = delete;

    // The desk engine's end.
    BinaryMessenger& engine() { return m_link.engine(); }

    // Sends a host message and waits for the desk's reply.
    MethodReply tell(const std::string& method, const Value& args = {})
    {
        std::optional<MethodReply> reply;
        m_host.invokeMethod(method, args, [&](const MethodReply& r) { reply = r; });
        waitUntil([&] { return reply.has_value(); });
        return reply.value_or(MethodReply::notImplemented());
    }

    // Every "hot" rectangle the desk sent, in order.
    std::vector<DeskRect> hotRects() const
    {
        std::vector<DeskRect> sent;
        for (const HotArea& area : hotAreas())
            sent.push_back(area.rect);
        return sent;
    }

    // Every "hot" area the desk sent, in order.
    std::vector<HotArea> hotAreas() const
    {
        std::vector<HotArea> sent;
        for (const MethodCall& call : calls) {
            if (call.method == deskCall::hot)
                sent.push_back(HotArea::fromValue(call.arguments).value_or(HotArea {}));
        }
        return sent;
    }

    std::vector<MethodCall> calls;
    std::vector<DeskRect> screens { { 0, 0, 1280, 800 } };
    bool screensFail = false;
    // Menus stay open until the test answers them here.
    bool keepMenusOpen = false;
    std::vector<MethodResponder> openMenus;

private:
    LinkedMessengers m_link;
    MethodChannel m_host { hostChannel::desk, m_link.host() };
};

}
