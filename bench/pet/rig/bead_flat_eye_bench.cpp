// Paint time at 240 px of one bead face and one flat face through their shared rigs, and of
// the two eyes alone (bead, flat and keyed), looking aside with the lids part way down.

#include "pet/core/eye_drive.h"
#include "pet/core/pose.h"
#include "pet/rig/bead_eye.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/flat_eye.h"
#include "pet/rig/keyed_eye.h"
#include "pet/rig/standard_rigs.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double frameSeconds = 1.0 / 60;

// Gives paintFace and paintEyes the same pose, so that the eyes' share of a whole face can be
// judged. Both lids get the same 0.3.
void lookAside(Pose& pose)
{
    pose.set(Channel::gazeX, 0.5);
    pose.set(Channel::gazeWeight, 1.0);
    pose.set(Channel::eyeCloseLeft, 0.3);
    pose.set(Channel::eyeCloseRight, 0.3);
}

// The rig lookup and the painter's setup stay outside the loop, leaving the paint itself to be
// timed. The pose is held fixed while the drive's time moves on a sixtieth of a second per
// iteration, so 60 iterations span one second.
void paintFace(benchmark::State& state, EyeStyle style)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    EyeDrive drive;
    drive.reset(0.0);
    lookAside(drive.pose);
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

// Make builds one eye from a flag, true for the left, so part types with different constructors
// can share this loop without a common base.
template<typename Make>
void paintEyes(benchmark::State& state, EyeStyle style, Make make)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    const EyeStyleSpec& spec = styleSpec(style);
    Pose pose;
    lookAside(pose);
    // Left untouched by lookAside, so the parts are given a resting pose beside the moved one.
    const Pose base;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. It is cleared just once, so later iterations paint
    // over earlier ones and no clearing is timed.
    image.fill(0u);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    // Laid out by hand and the same for each style; the centre, 120, is half of side and must
    // change with it.
    const FaceFrame frame { .size = QSizeF(side, side), .centre = QPointF(120, 120), .unit = 40, .eyeSpacing = 40,
        .eyeRadius = 30 };
    const PartContext context {
        .canvas = canvas, .frame = frame, .config = config, .spec = spec, .pose = pose, .basePose = base, .scene = {} };
    const auto left = make(true);
    const auto right = make(false);
    for (auto _ : state) {
        left.paint(context);
        right.paint(context);
    }
}

}

int main(int argc, char** argv)
{
    // Has to be set before the application object, which picks its platform plugin when
    // constructed; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes the arguments Qt knows out of argv, leaving the rest for the benchmark library below.
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("face/tangerine", [](benchmark::State& s) { paintFace(s, EyeStyle::tangerine); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("face/slink", [](benchmark::State& s) { paintFace(s, EyeStyle::slink); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("eyes/bead/tangerine",
        [](benchmark::State& s) { paintEyes(s, EyeStyle::tangerine, [](bool left) { return BeadEyePart(left); }); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("eyes/flat/slink",
        [](benchmark::State& s) { paintEyes(s, EyeStyle::slink, [](bool left) { return FlatEyePart(left); }); })
        ->Unit(benchmark::kMicrosecond);
    // This part also needs a spec, which the lambda supplies so that paintEyes still passes only
    // the side.
    benchmark::RegisterBenchmark("eyes/keyed/googly", [](benchmark::State& s) {
        paintEyes(s, EyeStyle::googly, [](bool left) { return KeyedEyePart(keyedEyeSpec(), left); });
    })->Unit(benchmark::kMicrosecond);
    // Reads the benchmark flags, such as a filter, so it must come before the run, as must the
    // registrations above.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
