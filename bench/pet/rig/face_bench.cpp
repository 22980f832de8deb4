// Paint time of whole faces on the shared layered rig at 240 px, paint only (the drive is
// not advanced beyond its clock): one benchmark per layered style, googly first.

#include "bench/support/gui_bench.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/standard_rigs.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double frameSeconds = 1.0 / 60;

void paintFace(benchmark::State& state, EyeStyle style)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    EyeDrive drive;
    drive.reset(0.0);
    // Looking aside with the lids part way down, so lids and iris both draw.
    drive.pose.set(Channel::gazeX, 0.5);
    drive.pose.set(Channel::gazeWeight, 1.0);
    drive.pose.set(Channel::eyeCloseLeft, 0.3);
    drive.pose.set(Channel::eyeCloseRight, 0.3);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    const EyeSceneParams params { .config = config, .drive = drive, .paintBackground = true, .showWish = false };
    const Rig& rig = standardRigFor(styleSpec(style));
    for (auto _ : state) {
        rig.paint(canvas, QSizeF(side, side), params);
        drive.time += frameSeconds;
    }
}

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv, [] {
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const EyeStyleSpec& spec = styleSpec(style);
        if (spec.eyeKind != EyeKind::layered || spec.texture)
            continue;
        benchmark::RegisterBenchmark(("face/" + std::string(styleId(style))).c_str(),
            [style](benchmark::State& state) { paintFace(state, style); })
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
    });
}
