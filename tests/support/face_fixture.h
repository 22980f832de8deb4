#pragma once

#include "pet/face/eyes_model.h"
#include "pet/rig/capability.h"
#include "tests/support/fake_clock.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace pemmo::test {

inline constexpr double faceFrameS = 1.0 / 60;
// A Tuesday, 10:00 UTC.
inline constexpr std::int64_t faceStartMs = 1'780'000'000'000;

// How a test face starts.
struct FaceSetup {
    std::uint64_t seed = 7;
    EyeConfig config {};
    // The pet's mind; none for a face like the panels'.
    TemperStore* mind = nullptr;
};

// A live face in a 240 px box on a fake clock that its frames move, seeded, with the
// channels of its style's rig. Nothing is stepped until the test steps it.
struct LiveFace {
    FakeClock clock { faceStartMs };
    EyesModel model;

    explicit LiveFace(FaceSetup setup = {})
        : model(EyesModelSources { .clock = [this] { return clock.nowMs(); },
              .seed = setup.seed,
              .styleChannels = &capability::styleChannels,
              .mind = setup.mind })
    {
        model.config = std::move(setup.config);
        model.size = QSizeF(240, 240);
    }

    void wait(std::int64_t ms) { clock.advance(ms); }

    // One frame of dt seconds, the clock moved with it.
    void frame(double dt = faceFrameS)
    {
        clock.advance(static_cast<std::int64_t>(std::llround(dt * 1000)));
        model.advance(dt);
    }

    void frames(int count, double dt = faceFrameS)
    {
        for (int i = 0; i < count; ++i)
            frame(dt);
    }

    // Frames for a span of seconds; true when the gesture played at some frame.
    bool playFor(double seconds, std::optional<EyeGesture> watch = std::nullopt)
    {
        bool seen = false;
        for (double t = 0; t < seconds; t += faceFrameS) {
            frame();
            seen = seen || (watch && model.engine().current() == watch);
        }
        return seen;
    }

    // Frames of dt until the condition holds or the time runs out; whether it held.
    template<typename Done>
    bool until(double seconds, Done done, double dt = faceFrameS)
    {
        for (double t = 0; t < seconds; t += dt) {
            frame(dt);
            if (done())
                return true;
        }
        return false;
    }
};

}
