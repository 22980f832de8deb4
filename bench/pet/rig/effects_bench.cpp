/*
 * Times how long the procedural weather parts and the emote part take to paint, one 240 px frame
 * per iteration. Each benchmark binds one effect or one emote to the same function: with an emote
 * named, only the emote part paints; otherwise the back weather part paints, then the front one.
 * The scene and the pose live across iterations, so the clock or the emote's progress moves on
 * while the face stays put.
 */
#include "bench/support/gui_bench.h"
#include "pet/core/emote.h"
#include "pet/core/pose.h"
#include "pet/rig/procedural/emote_part.h"
#include "pet/rig/procedural/weather_parts.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double frameSeconds = 1.0 / 60;

// Paints the weather parts, or the emote part, frame after frame on a 240 px canvas with
// a face of the size the desk pet has there.
void paintFrames(benchmark::State& state, AmbientEffect effect, Emote kind)
{
    // Static, so the benchmarks share one set of parts and building them stays outside the timed
    // loop.
    static const WeatherBehindPart behind;
    static const WeatherFrontPart front;
    static const EmotePart emotes;
    EyeConfig config;
    const EyeStyleSpec spec;
    Pose pose;
    const Pose rest;
    // Set once before the loop, so a run keeps one seed and only the progress changes between its
    // frames.
    if (kind != Emote::none)
        pose.set(Channel::emoteSeed, 0.73);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    Scene scene;
    scene.effect = effect;
    scene.time = 5.0;
    scene.intensity = 1.0;
    scene.ambientEnergy = 1.0;
    FaceFrame frame;
    frame.size = QSizeF(side, side);
    frame.centre = QPointF(120, 125);
    // Comes to 0.13 * 240 / 2 = 15.6 px.
    frame.unit = 0.13 * side / 2;
    double progress = 0.05;
    for (auto _ : state) {
        // Without the clear, translucent drops or fog would pile up over earlier frames; its cost
        // is part of the measured time.
        image.fill(Qt::transparent);
        if (kind != Emote::none)
            pose.show(Channel::emote, static_cast<std::int32_t>(kind), progress);
        const PartContext context {
            .canvas = canvas,
            .frame = frame,
            .config = config,
            .spec = spec,
            .pose = pose,
            .basePose = rest,
            .scene = scene,
            .gazeLeft = {},
            .gazeRight = {},
        };
        if (kind != Emote::none) {
            emotes.paint(context);
        } else {
            behind.paint(context);
            front.paint(context);
        }
        scene.time += frameSeconds;
        // Runs from 0.05 to about 0.95 in steps of 0.01 and starts over, roughly 90 frames a
        // round, so the result averages over the play without its very ends.
        progress = progress >= 0.95 ? 0.05 : progress + 0.01;
    }
}

// The heaviest of the weather: a storm (the most drops, and its flash), then fog, clouds,
// snow and speech bubbles.
BENCHMARK_CAPTURE(paintFrames, storm, AmbientEffect::storm, Emote::none)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paintFrames, fog, AmbientEffect::fog, Emote::none)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paintFrames, clouds, AmbientEffect::clouds, Emote::none)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paintFrames, snow, AmbientEffect::snow, Emote::none)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paintFrames, spoken, AmbientEffect::spoken, Emote::none)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(paintFrames, lightning, AmbientEffect::none, Emote::lightning)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paintFrames, spiral, AmbientEffect::none, Emote::spiral)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paintFrames, confetti, AmbientEffect::none, Emote::confetti)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paintFrames, hearts, AmbientEffect::none, Emote::hearts)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
