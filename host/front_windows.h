#pragma once

#include <cstdint>
#include <optional>

namespace pemmo {

// The window the user works in, as the window manager tells it, and a way to bring a
// window back to the front.
class FrontWindows {
public:
    using WindowId = std::uint32_t;

    virtual ~FrontWindows() = default;
    // The active window; none when there is none or nobody says.
    [[nodiscard]] virtual std::optional<WindowId> active() const = 0;
    // Asks the window manager to activate that window.
    virtual void activate(WindowId window) = 0;
};

// The EWMH answers of the X server Qt runs on (_NET_ACTIVE_WINDOW on the root window);
// without an X11 display nothing is ever active and nothing is activated.
class X11FrontWindows final : public FrontWindows {
public:
    [[nodiscard]] std::optional<WindowId> active() const override;
    void activate(WindowId window) override;
};

}
