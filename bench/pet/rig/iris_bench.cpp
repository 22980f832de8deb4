#include "bench/support/allocation_counter.h"
#include "bench/support/gui_bench.h"
#include "pet/core/pose.h"
#include "pet/rig/iris_painter.h"
#include "pet/settings/eye_config.h"
#include "toolkit/canvas.h"

#include <benchmark/benchmark.h>

// Counts heap allocations per frame. What remains at steady state is Qt's own: a painter
// state per save and per offscreen clip, clip data, the raster engine's fills handed to its
// thread pool. The iris group's paths, gradients, palettes, pens and brushes are kept
// between frames.

namespace {

using pemmo::IrisFill;

// One eye's iris group (iris, pupil, two highlights, overlay) inside a round eye as wide
// as the target (third argument, px), with a kept painter and canvas as the rig keeps them.
void irisGroup(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(2));
    const double r = size / 2.0;
    QImage target(size, size, QImage::Format_ARGB32_Premultiplied);
    target.fill(0xFFFFFFFF);
    QPainter painter(&target);
    pemmo::Canvas canvas(painter);
    pemmo::IrisPainter iris;
    pemmo::EyeConfig config;
    pemmo::EyeStyleSpec spec;
    spec.irisFill = static_cast<IrisFill>(state.range(0));
    spec.overlay = static_cast<pemmo::EyeOverlay>(state.range(1));
    const pemmo::Pose pose;
    pemmo::IrisGroupFrame frame { .eyeCentre = QPointF(r, r),
        .eyeRadius = r,
        .halfWidth = r,
        .halfHeight = r,
        .gaze = QPointF(0.2, -0.1) };
    QPainterPath eye;
    eye.addEllipse(frame.eyeCentre, r, r);

    const auto paintFrame = [&] {
        const pemmo::CanvasSave saved(canvas);
        canvas.clipPath(eye);
        iris.paint(canvas, frame, config, spec, pose);
        frame.time += 1.0 / 30;
        frame.gaze.rx() = -frame.gaze.x();
    };
    paintFrame(); // warm the caches
    const std::int64_t before = pemmo::bench::allocationCount();
    for (auto _ : state)
        paintFrame();
    state.counters["allocs/frame"]
        = benchmark::Counter(static_cast<double>(pemmo::bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}

constexpr int none = static_cast<int>(pemmo::EyeOverlay::none);

BENCHMARK(irisGroup)
    ->ArgNames({ "fill", "overlay", "px" })
    ->Args({ static_cast<int>(IrisFill::swirl), none, 12 })
    ->Args({ static_cast<int>(IrisFill::swirl), none, 24 })
    ->Args({ static_cast<int>(IrisFill::swirl), none, 120 })
    ->Args({ static_cast<int>(IrisFill::galaxy), none, 120 })
    ->Args({ static_cast<int>(IrisFill::swirl), none, 240 })
    ->Args({ static_cast<int>(IrisFill::galaxy), none, 240 })
    ->Args({ static_cast<int>(IrisFill::chrome), none, 240 })
    ->Args({ static_cast<int>(IrisFill::glass), none, 240 })
    ->Args({ static_cast<int>(IrisFill::rainbow), none, 240 })
    ->Args({ static_cast<int>(IrisFill::hatch), none, 240 })
    ->Args({ static_cast<int>(IrisFill::flecks), none, 240 })
    ->Args({ static_cast<int>(IrisFill::radial), static_cast<int>(pemmo::EyeOverlay::starry), 240 })
    ->Args({ static_cast<int>(IrisFill::radial), static_cast<int>(pemmo::EyeOverlay::crt), 240 })
    ->Args({ static_cast<int>(IrisFill::radial), static_cast<int>(pemmo::EyeOverlay::sketch), 240 })
    ->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
