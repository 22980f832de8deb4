#include "pet/core/eye_drive.h"
#include "pet/desk/motion/carry.h"
#include "pet/desk/motion/outline.h"
#include "pet/desk/still.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include "bench/support/gui_bench.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace pemmo {
namespace {

// The body's motion response and the repaint gate, as one frame of a travelling pet runs
// them: a walk with swinging legs, a recoil running and the gate over every pose channel.
void carryAndGate(benchmark::State& state)
{
    static constexpr LegSpec legs { .hipX = 0.3, .hipY = 0.8, .length = 0.4, .thickness = 0.1, .foot = 0.12 };
    EyeStyleSpec spec;
    spec.legs = &legs;
    spec.motionStyle = MotionStyle::glide;
    Carry carry;
    EyeDrive drive;
    Still still(channelCount);
    double t = 0.0;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        if (std::fmod(t, 0.5) < 1.0 / 60.0)
            carry.hit(900.0, 1.0, 0.0);
        drive.pose.clear();
        carry.apply(drive, spec, { .vx = 400.0 * std::sin(t), .vy = 80.0, .stepPhase = 6.0 * t, .rise = 0.2 }, 1.0 / 60.0);
        drive.pose.readInto(still.now());
        benchmark::DoNotOptimize(still.worth(drive.pose.motifSum(), 1.0 / 60.0));
    }
}
BENCHMARK(carryAndGate);

// Measuring the silhouette of a 240 point pet, done once per size change.
void measureOutline(benchmark::State& state)
{
    const auto body = [](Canvas& canvas, QSizeF size) {
        canvas.drawOval(QRectF(size.width() * 0.15, size.height() * 0.2, size.width() * 0.7, size.height() * 0.65),
            Paint::fill(0xFF7FB3D5));
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(Outline::measure(body, 240.0));
}
BENCHMARK(measureOutline)->Unit(benchmark::kMillisecond);

}
}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
