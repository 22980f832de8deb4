/*
 * Measures the paint time of one textured chick at 240 px in two forms: a bare body with separate
 * pieces that bend, and a single whole picture. The setup step asks for each picture and runs the
 * event loop until all have answered. Each benchmark then builds its rig once and hands it to a
 * shared frame loop, which paints into an off-screen image and moves the drive's clock on by a
 * sixtieth of a second.
 */
#include "bench/support/gui_bench.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/rig.h"
#include "pet/rig/texture_parts.h"
#include "pet/rig/textures.h"
#include "pet/style/body_pictures.h"
#include "toolkit/canvas.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using namespace pemmo;

constexpr int side = 240;
// The whole pet with its limbs inside the square.
constexpr double faceScale = 0.13;
constexpr double frameSeconds = 1.0 / 60;

// The painted rig of a textured style: back pieces, the body picture, front pieces.
Rig texturedRig(const TextureSpec& texture, std::span<const TexturePart> pieces)
{
    // The pieces are split by their front flag but keep their given order within each group, since
    // parts are listed from back to front around the head. An empty group adds no part, so an
    // empty span gives a rig of the head alone.
    std::vector<TexturePart> back;
    std::vector<TexturePart> front;
    for (const TexturePart& piece : pieces)
        (piece.front ? front : back).push_back(piece);
    std::vector<Part> parts;
    if (!back.empty())
        parts.push_back({ PartKind::pieces, std::make_shared<TexturePartsPart>(texture, back) });
    parts.push_back({ PartKind::head, std::make_shared<TextureHeadPart>(texture) });
    if (!front.empty())
        parts.push_back({ PartKind::piecesFront, std::make_shared<TexturePartsPart>(texture, front) });
    return Rig(std::move(parts));
}

bool loadPictures()
{
    int pending = 0;
    bool loaded = true;
    const auto load = [&](std::string_view asset) {
        // Counted before the request, so a callback that runs at once still brings the count back
        // to where it was.
        ++pending;
        Textures::instance().load(asset, [&](bool ok) {
            loaded = loaded && ok;
            --pending;
        });
    };
    load(chick::whole.asset);
    load(chick::bare.asset);
    for (const TexturePart& piece : chick::pieces)
        load(piece.asset);
    QElapsedTimer waited;
    waited.start();
    // The callbacks are waited for by running the event loop here. The wait ends after five
    // seconds, and a picture still pending then makes the result false, just as a failed one does.
    while (pending > 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pending == 0 && loaded;
}

void paintFrames(benchmark::State& state, EyeStyle style, const Rig& rig, double wings)
{
    EyeConfig config;
    config.style = style;
    EyeDrive drive;
    drive.reset(0.0);
    // Wings raised part way, so both bend every frame as they sway.
    drive.pose.set(Channel::armLeft, wings);
    drive.pose.set(Channel::armRight, wings);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    const EyeSceneParams params { .config = config, .drive = drive, .scale = faceScale };
    for (auto _ : state) {
        image.fill(Qt::transparent);
        rig.paint(canvas, QSizeF(side, side), params);
        // The clock moves by frame and not by real time, so 60 iterations are one second of
        // animation on a fast or a slow machine.
        drive.time += frameSeconds;
    }
}

void chickWithBendingPieces(benchmark::State& state)
{
    // Static because the library calls this function several times while it settles the iteration
    // count; the rig is built on the first call and reused.
    static const Rig rig = texturedRig(chick::bare, chick::pieces);
    paintFrames(state, EyeStyle::chick2, rig, 0.6);
}
BENCHMARK(chickWithBendingPieces)->Unit(benchmark::kMicrosecond);

void chickWholeBody(benchmark::State& state)
{
    static const Rig rig = texturedRig(chick::whole, {});
    paintFrames(state, EyeStyle::chick, rig, 0.0);
}
BENCHMARK(chickWholeBody)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv, [] {
        if (loadPictures())
            return true;
        std::fprintf(stderr, "the pictures are not built (target picture_assets)\n");
        return false;
    });
}
