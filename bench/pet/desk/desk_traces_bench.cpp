#include "bench/support/allocation_counter.h"
#include "bench/support/gui_bench.h"
#include "pet/desk/motion/leash.h"
#include "pet/desk/painting/leash_painter.h"
#include "pet/desk/painting/marks.h"
#include "pet/desk/painting/streaks.h"
#include "toolkit/canvas.h"
#include "toolkit/kept_pool_thread.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace pemmo;

// A 240-pixel desk window: the leash painter and the rope with the pet swinging near it.
void leashFrame(benchmark::State& state)
{
    QImage target(240, 240, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    Rope rope;
    LeashPainter leash;
    const LeashPainter::RadiusAt radiusAt = [](double dx, double dy) {
        return LeashPainter::ellipse({ 36, 40, 36, 34 }, dx, dy);
    };
    double t = 0;
    const std::int64_t before = bench::allocationCount();
    for (auto _ : state) {
        t += 1.0 / 60;
        const double petX = 150 + 40 * std::sin(t * 2.1);
        const double petY = 150 + 25 * std::cos(t * 1.3);
        rope.step(1.0 / 60, 20, 20, petX, petY, 200, 2.2 * 240, 0, 0, 240, 240);
        target.fill(0);
        leash.paint(canvas, rope, radiusAt, LeashPainter::plainInk, 20, 20, petX, petY, 200);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["allocs/frame"]
        = benchmark::Counter(static_cast<double>(bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(leashFrame)->Unit(benchmark::kMicrosecond);

// A fast fling across a 240-pixel window with its speed lines and after-images, and a
// fresh hard hit's dust and cracks; straight, or bending a radian in half a second.
void streaksAndMarksFrame(benchmark::State& state)
{
    QImage target(240, 240, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    Streaks streaks;
    streaks.setShape(state.range(0) ? BodyShape::ghost : BodyShape::circle);
    Marks marks;
    const double bend = state.range(1) ? 2.0 : 0.0;
    double x = 0;
    double y = 120;
    for (int i = 0; i < 30; ++i) {
        const double heading = bend * (i - 29) / 60.0;
        const double vx = 1000 * std::cos(heading);
        const double vy = 1000 * std::sin(heading);
        streaks.advance(1.0 / 60, x += vx / 60, y += vy / 60, 30, vx, vy);
    }
    marks.add(238, 120, -1, 0, 0.9, 45);
    marks.advance(0.1);
    const std::int64_t before = bench::allocationCount();
    // On a pool thread, as the desk paints its traces: from the main thread the raster
    // engine would spread large blends over the pool.
    KeptPoolThread painting;
    painting.run([&] {
        for (auto _ : state) {
            target.fill(0);
            streaks.paint(canvas, { x - 150, y - 120 });
            marks.paint(canvas, {});
            benchmark::DoNotOptimize(target.bits());
        }
    });
    state.counters["allocs/frame"]
        = benchmark::Counter(static_cast<double>(bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(streaksAndMarksFrame)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
