// What finding where a pet takes clicks costs, for pets drawn past their square, at the
// largest size a pet is shown (260 points): "measure" draws the pet at rest once and finds
// the cells it inks, as each new look of a pet does (its settings, size, pictures or what
// it wears); "lay" lays those cells as rectangles for the host, upright and turned, as a
// pet turning in a throw or a somersault does once a degree. Counter "rects": the
// rectangles one laying sends.

#include "bench/support/gui_bench.h"
#include "bench/support/pictures_arrived.h"
#include "pet/core/eye_drive.h"
#include "pet/desk/hit_shape.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/host_link/host_protocol.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "toolkit/canvas.h"
#include "toolkit/codec.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace pemmo;

constexpr double size = 260;
// Far enough for the pets measured, ears, stars and crowns included.
constexpr double reach = 1.2 * size;
constexpr std::array measured { EyeStyle::pine2, EyeStyle::marmalade4, EyeStyle::googly };

HitShape measure(EyeStyle style)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    EyeDrive drive;
    drive.reset(0.0);
    return HitShape::measure(
        [&](Canvas& canvas) { DeskScene::paintPet(canvas, size, PetPicture { .config = config, .drive = drive }); }, size,
        reach);
}

void measureShape(benchmark::State& state, EyeStyle style)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(measure(style));
}

void layShape(benchmark::State& state, EyeStyle style)
{
    const HitShape shape = measure(style);
    std::vector<QRectF> rects;
    const double tiltDeg = static_cast<double>(state.range(0));
    for (auto _ : state) {
        shape.lay(tiltDeg, rects);
        benchmark::DoNotOptimize(rects.data());
    }
    state.counters["rects"] = static_cast<double>(rects.size());
}

void tellShape(benchmark::State& state, EyeStyle style)
{
    std::vector<QRectF> rects;
    measure(style).lay(0, rects);
    HotArea area { { 300, 200, size, size }, {} };
    for (auto _ : state) {
        area.rect.x += 1;
        area.shape.clear();
        for (const QRectF& rect : rects)
            area.shape.push_back(DeskRect { rect.x(), rect.y(), rect.width(), rect.height() });
        const MethodCall call { deskCall::hot, area.toValue() };
        const Result<MethodCall> heard = codec::decodeCall(codec::encodeCall(call));
        benchmark::DoNotOptimize(HotArea::fromValue(heard.value().arguments));
    }
    state.counters["rects"] = static_cast<double>(rects.size());
}

bool loadPictures()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    for (const EyeStyle style : measured) {
        EyeDrive drive;
        drive.reset(0.0);
        DeskScene::paintPet(canvas, size, PetPicture { .config = EyeConfig {}.withStyle(style), .drive = drive });
    }
    canvas.end();
    return bench::picturesArrived(5000);
}

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv, [] {
        if (!loadPictures()) {
            std::fprintf(stderr, "the pictures are not built (target picture_assets)\n");
            return false;
        }
        for (const EyeStyle style : measured) {
            const std::string name(styleId(style));
            benchmark::RegisterBenchmark(("measure/" + name).c_str(), measureShape, style)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("tell/" + name).c_str(), tellShape, style)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("lay/" + name).c_str(), layShape, style)
                ->ArgName("tiltDeg")
                ->Arg(0)
                ->Arg(20)
                ->Unit(benchmark::kMicrosecond);
        }
        return true;
    });
}
