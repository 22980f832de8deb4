// The whole rig of a drawn style painted at 240 px, frame after frame, with its limbs and
// pieces moving: the cost of a desk frame for the styles with painted pieces that bend
// and for the bodies drawn from their own vectors.

#include "bench/support/gui_bench.h"
#include "bench/support/pictures_arrived.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/rig.h"
#include "pet/rig/rig_selection.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace pemmo;

constexpr int side = 240;
// The whole pet with its limbs inside the square.
constexpr double faceScale = 0.13;
constexpr double frameSeconds = 1.0 / 60;

// The styles whose frames cost the most: bending pieces, many pieces, vector bodies.
constexpr EyeStyle measured[] = {
    EyeStyle::marmalade4,
    EyeStyle::marmalade2,
    EyeStyle::chick2,
    EyeStyle::boo2,
    EyeStyle::dino2,
    EyeStyle::bumble2,
    EyeStyle::valentine2,
    EyeStyle::leaf2,
    EyeStyle::cactus2,
    EyeStyle::twinkle,
    EyeStyle::valentine,
    EyeStyle::boo,
    EyeStyle::puff,
    EyeStyle::droplet,
};

// Paints every measured style once so its pictures are asked for, then waits for them.
bool loadPictures()
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    for (const EyeStyle style : measured) {
        EyeDrive drive;
        drive.reset(0.0);
        const EyeConfig config = EyeConfig {}.withStyle(style);
        procedural::rigFor(styleSpec(style)).paint(canvas, QSizeF(side, side), { .config = config, .drive = drive });
    }
    return bench::picturesArrived(5000);
}

// Arms waving, legs stepping, ears and tail moving, so every bending piece bends.
void move(EyeDrive& drive)
{
    const double t = drive.time;
    Pose& pose = drive.pose;
    pose.set(Channel::armLeft, 1.2 + std::sin(3 * t));
    pose.set(Channel::armRight, 1.2 + std::cos(3 * t));
    pose.set(Channel::legLeft, 0.4 * std::sin(4 * t));
    pose.set(Channel::legRight, -0.4 * std::sin(4 * t));
    pose.set(Channel::earLeft, 0.3 * std::sin(2 * t));
    pose.set(Channel::earRight, 0.3 * std::cos(2 * t));
    pose.set(Channel::tail, std::sin(1.5 * t));
}

void paintFrames(benchmark::State& state, EyeStyle style)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    const Rig& rig = procedural::rigFor(styleSpec(style));
    EyeDrive drive;
    drive.reset(0.0);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    for (auto _ : state) {
        move(drive);
        image.fill(Qt::transparent);
        rig.paint(canvas, QSizeF(side, side), { .config = config, .drive = drive, .scale = faceScale });
        drive.time += frameSeconds;
    }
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
            benchmark::RegisterBenchmark(std::string(styleId(style)).c_str(), paintFrames, style)
                ->Unit(benchmark::kMicrosecond);
        }
        return true;
    });
}
