#pragma once

#include "pet/host_link/host_messages.h"
#include "pet/host_link/host_protocol.h"
#include "toolkit/method_channel.h"

#include <functional>
#include <vector>

namespace pemmo {

// What the host tells the desk on "pet/desk", each without waiting for a reply.
class DeskNotices {
public:
    explicit DeskNotices(BinaryMessenger& engine);

    void mouse(const DeskPoint& cursor) const;
    void screens(const std::vector<DeskRect>& screens) const;
    void shown(bool isShown) const;
    // Calls the pet back into view.
    void fetch() const;
    void fromPanel(const PanelMessage& message) const;
    // A slider of the open pop-up menu moved.
    void slider(const SliderMove& move) const;
    // A doomscrolling report. With `isFeed` the desk's reply is asked for: whether it
    // counts the page as a feed (anything but a bool counts as no).
    void tab(const TabReport& report, std::function<void(bool isFeed)> isFeed = {}) const;

private:
    MethodChannel m_channel;
};

}
