/*
 * Times the painting of one iris group into an in-memory image and reports heap allocations per
 * frame beside the time. The replaced global operator new bumps a shared counter; the benchmark
 * reads it before and after the timed loop and reports the difference per iteration. Each
 * registered pair of fill and overlay is a run of its own, with a fresh painter warmed by one
 * untimed frame.
 */
#include "pet/eye_config.h"
#include "pet/pose.h"
#include "pet/rig/iris_painter.h"
#include "toolkit/canvas.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations, so a steady frame can be seen to make none.
namespace {
// Atomic because operator new may run on any thread. Memory taken straight from malloc is not
// counted.
std::atomic<std::int64_t> allocations { 0 };
}

void* operator new(std::size_t size)
{
    ++allocations;
    // malloc(0) may return null, which would be thrown as bad_alloc here, so an empty request
    // takes one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Both deletes must hand back to free what operator new took from malloc.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using pemmo::IrisFill;

// One eye's iris group (iris, pupil, two highlights, overlay) inside a round eye of
// radius 120 on a 240 px face, with a kept painter and canvas as the rig keeps them.
void irisGroupAt240(benchmark::State& state)
{
    QImage target(240, 240, QImage::Format_ARGB32_Premultiplied);
    target.fill(0xFFFFFFFF);
    QPainter painter(&target);
    pemmo::Canvas canvas(painter);
    pemmo::IrisPainter iris;
    pemmo::EyeConfig config;
    pemmo::EyeStyleSpec spec;
    spec.irisFill = static_cast<IrisFill>(state.range(0));
    spec.overlay = static_cast<pemmo::EyeOverlay>(state.range(1));
    const pemmo::Pose pose;
    pemmo::IrisGroupFrame frame { .eyeCentre = QPointF(120, 120),
        .eyeRadius = 120,
        .halfWidth = 120,
        .halfHeight = 120,
        .gaze = QPointF(0.2, -0.1) };
    QPainterPath eye;
    eye.addEllipse(frame.eyeCentre, 120, 120);

    const auto paintFrame = [&] {
        // Lives for one frame, so the clip set below does not carry over into the next.
        const pemmo::CanvasSave saved(canvas);
        canvas.clipPath(eye);
        iris.paint(canvas, frame, config, spec, pose);
        frame.time += 1.0 / 30;
        // The gaze's x flips between 0.2 and -0.2, so consecutive frames never share a gaze.
        frame.gaze.rx() = -frame.gaze.x();
    };
    paintFrame(); // warm the caches
    const std::int64_t before = allocations.load();
    for (auto _ : state)
        paintFrame();
    // Averaged over iterations: 600 allocations in 300 frames show as 2.
    state.counters["allocs/frame"]
        = benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

constexpr int none = static_cast<int>(pemmo::EyeOverlay::none);

BENCHMARK(irisGroupAt240)
    ->Args({ static_cast<int>(IrisFill::swirl), none })
    ->Args({ static_cast<int>(IrisFill::galaxy), none })
    ->Args({ static_cast<int>(IrisFill::chrome), none })
    ->Args({ static_cast<int>(IrisFill::glass), none })
    ->Args({ static_cast<int>(IrisFill::rainbow), none })
    ->Args({ static_cast<int>(IrisFill::hatch), none })
    ->Args({ static_cast<int>(IrisFill::flecks), none })
    ->Args({ static_cast<int>(IrisFill::radial), static_cast<int>(pemmo::EyeOverlay::starry) })
    ->Args({ static_cast<int>(IrisFill::radial), static_cast<int>(pemmo::EyeOverlay::crt) })
    ->Args({ static_cast<int>(IrisFill::radial), static_cast<int>(pemmo::EyeOverlay::sketch) })
    ->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    // Must precede QGuiApplication, which picks its platform when constructed; a non-empty value
    // from the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
