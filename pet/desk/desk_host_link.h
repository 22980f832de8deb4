#pragma once

#include "pet/host_link/desk_channel.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>

namespace pemmo {

class Sounds;

// The desk pet's side of "pet/desk": what it last told the host and heard from it.
// Outgoing calls are never awaited by the frame loop; their failures are dropped.
class DeskHostLink {
public:
    explicit DeskHostLink(DeskChannel& channel);

    // Installs the desk's handlers for what the host says; they stay for the rest of the
    // run, until the next desk pet installs its own.
    void listen(DeskChannel::HostHandlers handlers);
    // Sounds reach the host as "playSound" and "playPcm".
    void playSoundsThrough(Sounds& sounds);

    // Sends the hot area (desk points) unless every edge of its rectangle and of each
    // rectangle of its shape lies within a point of the one sent last. True when it went.
    bool tellHot(const HotArea& hot);
    // The next `tellHot` sends whatever the area is.
    void forgetHot() { m_hotSent = {}; }
    [[nodiscard]] const DeskRect& hotSent() const { return m_hotSent.rect; }
    // Whether `hot` differs from `sent` by a point or more in any edge.
    [[nodiscard]] static bool hotMoved(const DeskRect& hot, const DeskRect& sent);

    // Asks the host to move its window; `done` runs when it answered, successfully or not.
    void requestWindow(const DeskRect& frame, std::function<void()> done);
    void askScreens(DeskChannel::Answer<std::vector<DeskRect>> answer);
    void sendFace(QByteArray png);
    void openPanel(const OpenPanel& panel);
    // The window for sharing a GIF clip of the pet.
    void openShare();

    // The host reports the window as not shown.
    [[nodiscard]] bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // The last cursor position the host reported, desk points, with when it came.
    struct Cursor {
        DeskPoint at;
        std::int64_t ms = 0;
    };
    [[nodiscard]] const std::optional<Cursor>& cursor() const { return m_cursor; }
    void sawCursor(DeskPoint at, std::int64_t nowMs) { m_cursor = Cursor { at, nowMs }; }

private:
    DeskChannel& m_channel;
    HotArea m_hotSent;
    bool m_hidden = false;
    std::optional<Cursor> m_cursor;
};

}
