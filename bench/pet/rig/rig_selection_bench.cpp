// The cost of finding a style's rig each frame, and the paint time at 240 px of whole
// pets on their special rigs: limbed, textured, custom.

#include "bench/support/gui_bench.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/rig_selection.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double frameSeconds = 1.0 / 60;

// The spec is found before the loop, so only rigFor is timed. Its result is a reference, and
// passing the address to DoNotOptimize keeps the otherwise unused call from being dropped.
void lookUp(benchmark::State& state, EyeStyle style)
{
    const EyeStyleSpec& spec = styleSpec(style);
    for (auto _ : state)
        benchmark::DoNotOptimize(&procedural::rigFor(spec));
}

// Unlike a bare paint loop, this one finds the rig again for each frame, so the time holds the
// lookup, the pose changes and the paint together. The background is painted too, and the wish is
// left out.
void paintPet(benchmark::State& state, EyeStyle style)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    EyeDrive drive;
    drive.reset(0.0);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    const EyeSceneParams params { .config = config, .drive = drive, .paintBackground = true, .showWish = false };
    const EyeStyleSpec& spec = styleSpec(style);
    for (auto _ : state) {
        // Limbs swinging, so every frame lays them out anew.
        const double s = std::sin(2 * drive.time);
        // The arms swing against each other, and the other limbs follow the same sine at smaller
        // reach. Frame 0 is at rest; by frame 47 the time is about 0.78 and s is close to 1,
        // giving arms 1 and -1, leg 0.4, tail 0.8 and ear 0.6.
        drive.pose.set(Channel::armLeft, s);
        drive.pose.set(Channel::armRight, -s);
        drive.pose.set(Channel::legLeft, 0.4 * s);
        drive.pose.set(Channel::tail, 0.8 * s);
        drive.pose.set(Channel::earLeft, 0.6 * s);
        procedural::rigFor(spec).paint(canvas, QSizeF(side, side), params);
        drive.time += frameSeconds;
    }
}

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv, [] {
        for (const EyeStyle style : { EyeStyle::googly, EyeStyle::slink }) {
            // Registered at run time because the names are built from the style ids, such as
            // "rigFor/" and "pet/" groups that a filter can pick apart. The lambda copies the
            // style, as the loop variable is gone when the benchmark runs.
            benchmark::RegisterBenchmark(("rigFor/" + std::string(styleId(style))).c_str(),
                [style](benchmark::State& state) { lookUp(state, style); });
        }
        for (const EyeStyle style : { EyeStyle::sprout, EyeStyle::slink, EyeStyle::cocoa, EyeStyle::frogling,
                 EyeStyle::chick2, EyeStyle::chick3, EyeStyle::custom }) {
            benchmark::RegisterBenchmark(("pet/" + std::string(styleId(style))).c_str(),
                [style](benchmark::State& state) { paintPet(state, style); })
                ->Unit(benchmark::kMicrosecond);
        }
        return true;
    });
}
