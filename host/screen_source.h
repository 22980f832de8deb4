#pragma once

#include "host/desk_geometry.h"

#include <vector>

namespace pemmo {

// Where the host learns the screens; tests give a fake.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // In the host's screen order: the primary screen first.
    virtual std::vector<ScreenArea> screens() const = 0;
};

// The screens Qt knows.
class QtScreenSource final : public ScreenSource {
public:
    std::vector<ScreenArea> screens() const override;
};

}
