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

#include <cmath>
#include <numbers>

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double frameSeconds = 1.0 / 60;

// A ring of points around a centre, for a body, a head and limbs.
CustomShape ring(ShapeRole role, QPointF centre, double rx, double ry, int count, std::uint32_t fill)
{
    CustomShape shape;
    shape.role = role;
    shape.fill = fill;
    shape.stroke = 0xFF202020;
    shape.strokeWidth = 6;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        shape.points.emplace_back(centre.x() + rx * std::cos(a), centre.y() + ry * std::sin(a));
    }
    return shape;
}

// A larger than usual custom pet: body, head, two arms, two legs, two ears and a tail.
ShapeDoc busyDoc()
{
    ShapeDoc doc;
    doc.shapes = {
        ring(ShapeRole::tail, { 400, 360 }, 60, 20, 16, 0xFFE0A060),
        ring(ShapeRole::body, { 256, 330 }, 130, 110, 40, 0xFFF0C080),
        ring(ShapeRole::head, { 256, 220 }, 120, 100, 40, 0xFFF0C080),
        ring(ShapeRole::ear, { 170, 120 }, 30, 50, 16, 0xFFE0A060),
        ring(ShapeRole::ear, { 342, 120 }, 30, 50, 16, 0xFFE0A060),
        ring(ShapeRole::arm, { 120, 330 }, 40, 20, 16, 0xFFE0A060),
        ring(ShapeRole::arm, { 392, 330 }, 40, 20, 16, 0xFFE0A060),
        ring(ShapeRole::leg, { 200, 440 }, 30, 40, 16, 0xFFE0A060),
        ring(ShapeRole::leg, { 312, 440 }, 30, 40, 16, 0xFFE0A060),
    };
    return doc;
}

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
    paintFrames(state, busyDoc());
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
