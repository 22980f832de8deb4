#include "bench/support/allocation_counter.h"
#include "bench/support/gui_bench.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/head_part.h"
#include "pet/rig/procedural/props_part.h"
#include "pet/rig/procedural/wish_part.h"
#include "pet/rig/rig.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

// Counts heap allocations per frame: the props and the bubble keep their paths between
// frames, so what remains is the canvas's own.

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double faceScale = 0.13;

// A plain head wearing a party hat, shades, a bow and a toy beside it, with the wish
// bubble open over it; `amount` (percent) eases the props, so 60 draws them moving in.
void headWithPropsAndWish(benchmark::State& state)
{
    const double amount = state.range(0) / 100.0;
    static const Rig rig({
        { PartKind::head, std::make_shared<HeadPart>() },
        { PartKind::props, std::make_shared<PropsPart>() },
        { PartKind::wish, std::make_shared<WishPart>() },
    });
    EyeConfig config;
    EyeDrive drive;
    drive.reset(0.0);
    for (const FaceProp prop : { FaceProp::partyHat, FaceProp::shades, FaceProp::bow, FaceProp::toy })
        drive.wear(prop, amount);
    drive.pose.show(Channel::wish, static_cast<int>(Want::play), 1.0);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    const EyeSceneParams params { .config = config, .drive = drive, .scale = faceScale };
    const auto paintFrame = [&] {
        image.fill(Qt::transparent);
        rig.paint(canvas, QSizeF(side, side), params);
    };
    paintFrame(); // warm the canvas's kept images
    const std::int64_t before = pemmo::bench::allocationCount();
    for (auto _ : state)
        paintFrame();
    state.counters["allocs/frame"]
        = benchmark::Counter(static_cast<double>(pemmo::bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(headWithPropsAndWish)->ArgName("amount%")->Arg(100)->Arg(60)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
