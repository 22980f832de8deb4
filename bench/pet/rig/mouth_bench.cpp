#include "bench/support/gui_bench.h"
#include "pet/rig/mouth_painter.h"
#include "toolkit/canvas.h"

#include <benchmark/benchmark.h>

namespace {

using pemmo::MouthShape;

// One mouth of the named shape, 80 px in size, on a face-sized target, with a kept painter
// and canvas as the rig keeps them.
void mouthAt80(benchmark::State& state)
{
    const auto shape = static_cast<MouthShape>(state.range(0));
    QImage target(160, 160, QImage::Format_ARGB32_Premultiplied);
    target.fill(0xFFF4D8A0);
    QPainter painter(&target);
    pemmo::Canvas canvas(painter);
    pemmo::MouthPainter mouth;
    const pemmo::MouthForm& form = pemmo::mouthForm(shape);
    for (auto _ : state)
        mouth.paint(canvas, QPointF(80, 70), form, 0xFF2E2A33, 80);
    state.SetLabel(std::string(pemmo::mouthLabel(shape)));
}
BENCHMARK(mouthAt80)
    ->Arg(static_cast<int>(MouthShape::smile))
    ->Arg(static_cast<int>(MouthShape::grin))
    ->Arg(static_cast<int>(MouthShape::toothyGrin))
    ->Arg(static_cast<int>(MouthShape::wide))
    ->Arg(static_cast<int>(MouthShape::tongueOut))
    ->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
