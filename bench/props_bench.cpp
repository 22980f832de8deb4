#include "pet/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/head_part.h"
#include "pet/rig/procedural/props_part.h"
#include "pet/rig/procedural/wish_part.h"
#include "pet/rig/rig.h"
#include "toolkit/canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations per frame: the props and the bubble keep their paths between
// frames, so what remains is the canvas's own.
namespace {
std::atomic<std::int64_t> allocations { 0 };
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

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
    const std::int64_t before = allocations.load();
    for (auto _ : state)
        paintFrame();
    state.counters["allocs/frame"]
        = benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(headWithPropsAndWish)->ArgName("amount%")->Arg(100)->Arg(60)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
