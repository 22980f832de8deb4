#pragma once

#include <optional>

namespace pemmo {

// How long the user has not touched keyboard or mouse; tests pass a fake.
class IdleTime {
public:
    virtual ~IdleTime() = default;

    // Seconds since the last input; none when the display cannot tell.
    virtual std::optional<double> idleSeconds() = 0;
};

// The X server's screen-saver extension, on the program's own display connection;
// none off X11 (the offscreen platform of tests) or without the extension.
class X11IdleTime final : public IdleTime {
public:
    std::optional<double> idleSeconds() override;
};

}
