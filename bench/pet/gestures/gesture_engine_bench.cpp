#include "pet/core/eye_drive.h"
#include "pet/core/mood_profile.h"
#include "pet/face/eye_life.h"
#include "pet/gestures/gesture_engine.h"

#include <benchmark/benchmark.h>

namespace {

using namespace pemmo;

constexpr double frameS = 1.0 / 60;

// One face's gesture and eye-life work per frame, left alone so that it plays, waits,
// chains and starts routines as a pet on the desk does.
void BM_GestureFrame(benchmark::State& state)
{
    GestureEngine engine(17);
    EyeLife life(17);
    EyeDrive drive;
    const MoodProfile& profile = MoodProfile::of(EyeMood::alert);
    for (auto _ : state) {
        drive.reset(profile.lidDroop);
        const EyeLifeInputs inputs {
            .mood = EyeMood::alert, .dtS = frameS, .blinkFactor = profile.blinkFactor, .speed = profile.speed
        };
        if (const auto blink = life.step(inputs); blink && engine.isIdle())
            engine.trigger(*blink);
        engine.advance(drive, profile, frameS);
        benchmark::DoNotOptimize(drive.pose[Channel::eyeCloseLeft]);
    }
}
BENCHMARK(BM_GestureFrame);

// A frame with a long gesture always playing: the keyframes, warp and touches.
void BM_GesturePlaying(benchmark::State& state)
{
    GestureEngine engine(5);
    EyeDrive drive;
    const MoodProfile& profile = MoodProfile::of(EyeMood::excited);
    engine.feed().spontaneous = false;
    for (auto _ : state) {
        if (!engine.current())
            engine.trigger(EyeGesture::laugh);
        drive.reset(profile.lidDroop);
        engine.advance(drive, profile, frameS);
        benchmark::DoNotOptimize(drive.pose[Channel::mouthShape]);
    }
}
BENCHMARK(BM_GesturePlaying);

}

BENCHMARK_MAIN();
