#include "bench/support/allocation_counter.h"
#include "bench/support/gui_bench.h"
#include "pet/custom/drawn_doc.h"
#include "pet/custom/shape_painter.h"
#include "pet/custom/shape_rig.h"
#include "tests/support/custom_docs.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double frameSeconds = 1.0 / 60;

// Frames of a custom pet at 240 px: pose, trace and paint. Posing and tracing reuse
// their scratch storage; the allocations left are the painter's own for fills and strokes.
void paintFrames(benchmark::State& state, const ShapeDoc& doc)
{
    ShapeDoc posed;
    QPainterPath scratch;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    double time = 0;
    // Warm the scratch storage once, as the first frame does.
    ShapeRig::poseInto(posed, doc, time);
    const std::int64_t before = bench::allocationCount();
    for (auto _ : state) {
        image.fill(0u);
        time += frameSeconds;
        ShapeRig::poseInto(posed, doc, time);
        ShapePainter::paint(canvas, QRectF(0, 0, side, side), posed, scratch);
    }
    state.counters["allocs/frame"]
        = benchmark::Counter(static_cast<double>(bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_CustomBodyFrame(benchmark::State& state)
{
    paintFrames(state, test::busyCustomDoc());
}
BENCHMARK(BM_CustomBodyFrame)->Unit(benchmark::kMicrosecond);

// The heaviest documents a store reads, as the custom store holds them for drawing.
void BM_CustomBodyHeaviest(benchmark::State& state)
{
    paintFrames(state, drawnDoc(test::heaviestCustomDoc(state.range(0) == 1)));
}
BENCHMARK(BM_CustomBodyHeaviest)->ArgName("star")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
