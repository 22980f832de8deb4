/*
 * Measures the paint time of five hand-drawn bodies, each as its own named benchmark over one
 * shared loop. The loop sets a fixed pose once, then clears the image, paints the rig and advances
 * the drive's clock for each frame. Only the clock changes between frames.
 */
#include "bench/support/gui_bench.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "tests/pet/rig/procedural/themed_rigs.h"
#include "toolkit/canvas.h"

#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace pemmo;
using themedtest::Body;

constexpr int side = 240;
// The whole pet with its limbs inside the square.
constexpr double faceScale = 0.13;
constexpr double frameSeconds = 1.0 / 60;

// Paints one hand-drawn body with its limbs (no face) frame after frame, its arms and
// legs part raised so every moving piece is drawn away from rest.
void paintBody(benchmark::State& state, Body body)
{
    // Built on every call but outside the timed loop, so the cost of making the rig stays out of
    // the result.
    const Rig rig = themedtest::themedRig(body, false);
    EyeConfig config;
    EyeDrive drive;
    drive.reset(0.0);
    // The two arms get different angles, so the sides are not mirror images of each other. These
    // values hold for the whole run.
    drive.pose.set(Channel::armLeft, 1.2);
    drive.pose.set(Channel::armRight, 2.0);
    drive.pose.set(Channel::legLeft, 0.3);
    drive.pose.set(Channel::tail, 0.5);
    drive.pose.set(Channel::headTilt, 0.1);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    const EyeSceneParams params { .config = config, .drive = drive, .scale = faceScale };
    for (auto _ : state) {
        image.fill(Qt::transparent);
        rig.paint(canvas, QSizeF(side, side), params);
        drive.time += frameSeconds;
    }
}

// BENCHMARK reports a function under its own name, so each body needs a small function of its own.
void cloud(benchmark::State& state) { paintBody(state, Body::cloud); }
void star(benchmark::State& state) { paintBody(state, Body::star); }
void valentine(benchmark::State& state) { paintBody(state, Body::valentine); }
void boo(benchmark::State& state) { paintBody(state, Body::boo); }
void dropletTuft(benchmark::State& state) { paintBody(state, Body::droplet); }

BENCHMARK(cloud)->Unit(benchmark::kMicrosecond);
BENCHMARK(star)->Unit(benchmark::kMicrosecond);
BENCHMARK(valentine)->Unit(benchmark::kMicrosecond);
BENCHMARK(boo)->Unit(benchmark::kMicrosecond);
BENCHMARK(dropletTuft)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
