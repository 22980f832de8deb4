// One live frame of a panel face at 240 px: the face model's advance, and the advance
// followed by the scene paint, for the googly style and for the starry night's swirling
// iris; heap allocations per frame reported. The advance allocates nothing in a steady
// frame; what the paint allocates is Qt's own (painter states, clip data, path
// conversions and booleans, the raster engine's fills handed to its thread pool).

#include "bench/support/allocation_counter.h"
#include "bench/support/gui_bench.h"
#include "pet/face/eyes_model.h"
#include "pet/rig/eye_scene.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double frameSeconds = 1.0 / 60;
constexpr std::int64_t startMs = 1'780'000'000'000;

struct LiveFace {
    std::int64_t now = startMs;
    EyesModel model { EyesModelSources { .clock = [this] { return now; }, .seed = 11 } };

    explicit LiveFace(EyeStyle style = EyeStyle::googly)
    {
        model.config.style = style;
        model.size = QSizeF(side, side);
        for (int i = 0; i < 120; ++i)
            step();
    }

    void step()
    {
        now += 16;
        model.advance(frameSeconds);
    }
};

void report(benchmark::State& state, std::int64_t allocationsBefore)
{
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"]
        = static_cast<double>(bench::allocationCount() - allocationsBefore) / (frames > 0 ? frames : 1);
}

void advanceOnly(benchmark::State& state)
{
    LiveFace face;
    const std::int64_t before = bench::allocationCount();
    for (auto _ : state)
        face.step();
    report(state, before);
}

void advanceAndPaint(benchmark::State& state)
{
    LiveFace face(static_cast<EyeStyle>(state.range(0)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    const EyesModel& model = face.model;
    const std::int64_t before = bench::allocationCount();
    for (auto _ : state) {
        face.step();
        image.fill(Qt::transparent);
        const EyeSceneParams params { .config = model.config,
            .drive = model.drive(),
            .gazeLeft = model.gaze().pupilLeft(),
            .gazeRight = model.gaze().pupilRight() };
        EyeScene::paint(canvas, QSizeF(side, side), params);
    }
    report(state, before);
}

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv, [] {
        benchmark::RegisterBenchmark("eyes_model/advance/googly", advanceOnly)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("eyes_model/advance_paint/googly", advanceAndPaint)
            ->Arg(static_cast<int>(EyeStyle::googly))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("eyes_model/advance_paint/starryNight", advanceAndPaint)
            ->Arg(static_cast<int>(EyeStyle::starryNight))
            ->Unit(benchmark::kMicrosecond);
        return true;
    });
}
