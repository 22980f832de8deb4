#pragma once

#include "pet/host_link/host_protocol.h"

#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace pemmo {

class DeskGeometry;

// The program whose window is active.
struct FrontProgram {
    // The second text of the window's WM_CLASS.
    QString windowClass;
    // The window's process; none when the window does not say.
    std::optional<std::int64_t> pid;

    bool operator==(const FrontProgram&) const = default;
};

// A top-level window as the window manager lists it.
struct ClientWindow {
    std::optional<std::int64_t> pid;
    // The window's area in global screen coordinates.
    QRectF frame;
    // An ordinary application window (not a dock, panel, menu or dialog)...
    bool isNormal = true;
    // ...that is on the screen now: mapped and not minimised.
    bool isShown = true;

    bool operator==(const ClientWindow&) const = default;
};

// What the window manager says of the desktop's windows; tests give a fake.
class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;

    [[nodiscard]] virtual std::optional<FrontProgram> front() const = 0;
    // The top-level windows, the front one first.
    [[nodiscard]] virtual std::vector<ClientWindow> frontToBack() const = 0;
};

// The front window of a process, in desk coordinates: the first shown, normal window
// of it that is wider than 200 and taller than 150 points; none when it has none.
[[nodiscard]] std::optional<DeskRect> frontWindowOf(const std::vector<ClientWindow>& windows, std::int64_t pid,
    const DeskGeometry& desk);

// The EWMH answers of the X server Qt runs on (_NET_ACTIVE_WINDOW, _NET_WM_PID, WM_CLASS,
// _NET_CLIENT_LIST_STACKING); without an X11 display there is no front program and no window.
class X11DesktopWindows final : public DesktopWindows {
public:
    [[nodiscard]] std::optional<FrontProgram> front() const override;
    [[nodiscard]] std::vector<ClientWindow> frontToBack() const override;
};

}
