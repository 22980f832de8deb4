// A resting pet's frame at 240 points, as the desk paints it between whole paints: the pet
// breathes, blinks now and then, its limbs and pieces sway idly, frame after frame at 30 Hz.
// "drawn" paints the whole pet every frame. "area" repaints only an area where sprites
// alone moved (around the left ear, around the tail): "area-drawn" draws every part clipped
// to it, "area-reached" leaves out the parts drawn directly that reached nowhere near it in
// the last whole paint. "face" repaints only the eyes' area, as the gate asks for a blink:
// where the eyes may draw before and after; "face-kept" puts back what the whole paint kept
// of what lies under the face and draws the face over it. "emote-whole" paints the whole
// pet at each step of an emote's play (hearts, notes, a tear, sweat and sparkles in turn,
// 1.5 s each), as the gate did before an emote told where it draws; "emote-kept" repaints
// only the emote's area as it was and as it is, over the face's underlay as the desk does.
// Times are the painting thread's CPU time per frame.

#include "bench/support/gui_bench.h"
#include "bench/support/pictures_arrived.h"
#include "pet/core/emote.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_underlay.h"
#include "pet/rig/part_reach.h"
#include "pet/rig/rig.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "toolkit/canvas.h"
#include "toolkit/pool_painting.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

using namespace pemmo;

constexpr int side = 240;
constexpr double frameSeconds = 1.0 / 30;
// The face's share of the pet's square on the desk.
constexpr double faceScale = 0.22;

void paintPet(Canvas& canvas, const EyeConfig& config, const EyeDrive& drive, PartReach* reach = nullptr,
    FaceUnderlay* underlay = nullptr)
{
    EyeScene::paint(canvas, QSizeF(side, side),
        { .config = config, .drive = drive, .scale = faceScale, .showWish = false, .reach = reach, .underlay = underlay });
}

// CPU seconds the calling thread has run.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool loadPictures()
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    EyeDrive drive;
    drive.reset(0.0);
    for (const EyeStyle style : visibleStyles())
        paintPet(canvas, EyeConfig {}.withStyle(style), drive);
    return bench::picturesArrived(10000);
}

// What a resting pet's face does by itself: breathing in the lids, an idle sway of the
// limbs, a blink every four seconds.
void rest(EyeDrive& drive)
{
    const double t = drive.time;
    Pose& pose = drive.pose;
    const double blink = std::fmod(t, 4.0) < 0.15 ? std::sin(std::fmod(t, 4.0) / 0.15 * 3.14159) : 0.0;
    pose.set(Channel::eyeCloseLeft, 0.014 * std::sin(0.19 * 6.283 * t) + blink);
    pose.set(Channel::eyeCloseRight, 0.014 * std::sin(0.23 * 6.283 * t + 1.4) + blink);
    pose.set(Channel::eyeSquash, 1 + 0.012 * std::sin(0.24 * 6.283 * t));
    pose.set(Channel::armLeft, 0.07 * std::sin(0.13 * 6.283 * t + 0.3));
    pose.set(Channel::armRight, 0.07 * std::sin(0.11 * 6.283 * t + 2.2));
    pose.set(Channel::tail, 0.16 * std::sin(0.17 * 6.283 * t + 1.1));
    pose.set(Channel::earLeft, 0.06 * std::sin(0.19 * 6.283 * t + 0.5));
    pose.set(Channel::earRight, 0.06 * std::sin(0.23 * 6.283 * t + 2.6));
}

void frames(benchmark::State& state, EyeStyle style)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    EyeDrive drive;
    drive.reset(0.0);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas;
    for (auto _ : state) {
        rest(drive);
        // On one pool thread, as the desk paints: Qt's raster engine then draws alone. The
        // time is that thread's own CPU time, which a busy machine does not stretch.
        double seconds = 0;
        PoolPainting::runOnPoolThread([&] {
            const double start = threadSeconds();
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            canvas.begin(painter);
            paintPet(canvas, config, drive);
            canvas.end();
            seconds = threadSeconds() - start;
        });
        state.SetIterationTime(seconds);
        drive.time += frameSeconds;
    }
}

// Paints the pet over `image`, whole or only `area` of it, leaving out what reaches nowhere
// near the area where `reach` is given; with `underlay`, an area is one where only the face
// changed. Whether what lies under the face was put back.
bool paintOver(QImage& image, Canvas& canvas, const EyeConfig& config, const EyeDrive& drive, const QRect* area,
    PartReach* reach, FaceUnderlay* underlay = nullptr)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (area)
        painter.setClipRect(*area);
    canvas.begin(painter);
    if (reach)
        reach->setWhole(area == nullptr);
    const bool putsBack = underlay && underlay->start(canvas, area != nullptr);
    paintPet(canvas, config, drive, reach, underlay);
    if (underlay)
        underlay->end();
    canvas.end();
    return putsBack;
}

// Repaints of the areas the sway of the left ear and of the tail cover, on a picture kept
// from the whole paint.
void areas(benchmark::State& state, EyeStyle style, bool reached)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    const QRect swayed[] = { QRect(30, 20, 60, 50), QRect(160, 130, 70, 80) };
    EyeDrive drive;
    drive.reset(0.0);
    PartReach reach;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas;
    const auto paint = [&](const QRect* area) { paintOver(image, canvas, config, drive, area, reached ? &reach : nullptr); };
    PoolPainting::runOnPoolThread([&] { paint(nullptr); });
    std::size_t next = 0;
    for (auto _ : state) {
        rest(drive);
        double seconds = 0;
        PoolPainting::runOnPoolThread([&] {
            const double start = threadSeconds();
            paint(&swayed[next]);
            seconds = threadSeconds() - start;
        });
        state.SetIterationTime(seconds);
        next = (next + 1) % std::size(swayed);
        drive.time += frameSeconds;
    }
}

// Repaints of the eyes' area as a blink closes and opens the lids, on a picture kept from
// the whole paint; over what it kept under the face, where `kept`.
void faceAreas(benchmark::State& state, EyeStyle style, bool kept)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    EyeDrive drive;
    drive.reset(0.0);
    PartReach reach;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas;
    RigLook look;
    const auto faceArea = [&] {
        QPainter painter(&image);
        canvas.begin(painter);
        EyeScene::look(canvas, QSizeF(side, side), { .config = config, .drive = drive, .scale = faceScale, .showWish = false },
            look);
        canvas.end();
        QRectF eyes;
        for (int i = 0; i < look.toldCount; ++i) {
            if (look.told[static_cast<std::size_t>(i)].eye)
                eyes |= look.told[static_cast<std::size_t>(i)].area;
        }
        return eyes;
    };
    FaceUnderlay underlay;
    int putBack = 0;
    const auto paint = [&](const QRect* area) {
        putBack += paintOver(image, canvas, config, drive, area, &reach, kept ? &underlay : nullptr) ? 1 : 0;
    };
    PoolPainting::runOnPoolThread([&] { paint(nullptr); });
    QRectF shown = faceArea();
    bool closed = false;
    for (auto _ : state) {
        closed = !closed;
        drive.pose.set(Channel::eyeCloseLeft, closed ? 1.0 : 0.0);
        drive.pose.set(Channel::eyeCloseRight, closed ? 1.0 : 0.0);
        const QRectF now = faceArea();
        const QRect area = (shown | now).toAlignedRect();
        shown = now;
        double seconds = 0;
        PoolPainting::runOnPoolThread([&] {
            const double start = threadSeconds();
            paint(&area);
            seconds = threadSeconds() - start;
        });
        state.SetIterationTime(seconds);
        drive.time += frameSeconds;
    }
    state.counters["put back"] = benchmark::Counter(putBack, benchmark::Counter::kAvgIterations);
}

// The emote playing at the drive's time: each kind in turn for 1.5 s.
void emoteAt(EyeDrive& drive)
{
    constexpr std::array kinds { Emote::hearts, Emote::note, Emote::tear, Emote::sweat, Emote::sparkles };
    constexpr double playSeconds = 1.5;
    const double plays = drive.time / playSeconds;
    const auto play = static_cast<std::size_t>(plays);
    drive.pose.show(Channel::emote, static_cast<std::int32_t>(kinds[play % kinds.size()]), plays - std::floor(plays));
    drive.pose.set(Channel::emoteSeed, 0.37);
}

// An emote playing on a resting pet: the whole pet painted at each step, or only the
// emote's area as it was and as it is, over what the face's underlay kept.
void emoteFrames(benchmark::State& state, EyeStyle style, bool area)
{
    const EyeConfig config = EyeConfig {}.withStyle(style);
    EyeDrive drive;
    drive.reset(0.0);
    PartReach reach;
    FaceUnderlay underlay;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas;
    RigLook look;
    const auto emoteArea = [&] {
        QPainter painter(&image);
        canvas.begin(painter);
        EyeScene::look(canvas, QSizeF(side, side), { .config = config, .drive = drive, .scale = faceScale, .showWish = false },
            look);
        canvas.end();
        QRectF where;
        for (int i = 0; i < look.toldCount; ++i) {
            if (look.told[static_cast<std::size_t>(i)].read.test(indexOf(Channel::emote)))
                where |= look.told[static_cast<std::size_t>(i)].area;
        }
        return where;
    };
    int putBack = 0;
    double pixels = 0;
    emoteAt(drive);
    PoolPainting::runOnPoolThread([&] { paintOver(image, canvas, config, drive, nullptr, &reach, &underlay); });
    QRectF shown = emoteArea();
    for (auto _ : state) {
        drive.time += frameSeconds;
        emoteAt(drive);
        const QRectF now = emoteArea();
        const QRect changed = (shown | now).toAlignedRect();
        shown = now;
        pixels += changed.width() * changed.height();
        double seconds = 0;
        PoolPainting::runOnPoolThread([&] {
            const double start = threadSeconds();
            if (area) {
                if (!changed.isEmpty())
                    putBack += paintOver(image, canvas, config, drive, &changed, &reach, &underlay) ? 1 : 0;
            } else {
                paintOver(image, canvas, config, drive, nullptr, &reach, &underlay);
            }
            seconds = threadSeconds() - start;
        });
        state.SetIterationTime(seconds);
    }
    state.counters["put back"] = benchmark::Counter(putBack, benchmark::Counter::kAvgIterations);
    state.counters["area px"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv, [] {
        if (!loadPictures()) {
            std::fprintf(stderr, "the pictures are not built (target picture_assets)\n");
            return false;
        }
        for (const EyeStyle style : visibleStyles()) {
            if (style == EyeStyle::custom)
                continue;
            const std::string id(styleId(style));
            benchmark::RegisterBenchmark(("drawn/" + id).c_str(), frames, style)->Unit(benchmark::kMicrosecond)->UseManualTime();
            benchmark::RegisterBenchmark(("area-drawn/" + id).c_str(), areas, style, false)->Unit(benchmark::kMicrosecond)->UseManualTime();
            benchmark::RegisterBenchmark(("area-reached/" + id).c_str(), areas, style, true)->Unit(benchmark::kMicrosecond)->UseManualTime();
            benchmark::RegisterBenchmark(("face/" + id).c_str(), faceAreas, style, false)->Unit(benchmark::kMicrosecond)->UseManualTime();
            benchmark::RegisterBenchmark(("face-kept/" + id).c_str(), faceAreas, style, true)->Unit(benchmark::kMicrosecond)->UseManualTime();
            benchmark::RegisterBenchmark(("emote-whole/" + id).c_str(), emoteFrames, style, false)->Unit(benchmark::kMicrosecond)->UseManualTime();
            benchmark::RegisterBenchmark(("emote-kept/" + id).c_str(), emoteFrames, style, true)->Unit(benchmark::kMicrosecond)->UseManualTime();
        }
        return true;
    });
}
