// The mesh warp alone, on what a swaying tail draws: a 16 x 16 grid over a limb about 80 x 90
// device pixels, bent along its axis, textured with a picture of its own size. "whole" draws
// it into a frame; "area" repaints a small area across the bend; "faded" draws it at half
// alpha; "fine" is the 48 x 48 grid of a finely bent hand.

#include "pet/style/limb_bend.h"
#include "toolkit/mesh.h"
#include "toolkit/mesh_raster.h"

#include <QImage>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace pemmo;

constexpr QPointF limbSize { 78, 90 };
// Where the limb's hinge sits in the frame.
constexpr QPointF hinge { 120, 150 };

QImage limbPicture()
{
    QImage picture(static_cast<int>(limbSize.x()), static_cast<int>(limbSize.y()), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // An opaque body with a soft, half-covered rim, as a painted limb has.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double dx = (x + 0.5) / picture.width() - 0.5;
            const double dy = (y + 0.5) / picture.height() - 0.5;
            const double r = std::hypot(dx, dy) * 2;
            const int alpha = r < 0.8 ? 255 : r < 1 ? static_cast<int>(255 * (1 - r) / 0.2) : 0;
            const int shade = 120 + (x * 7 + y * 3) % 100;
            picture.setPixel(x, y, qPremultiply(qRgba(shade, shade * 2 / 3, 60, alpha)));
        }
    }
    return picture;
}

void bentLimb(Mesh& mesh, int cells, double angle)
{
    const LimbBend bend(QPointF(30, -50), angle, { .inner = 20, .outer = 20 });
    mesh.setGrid(
        cells,
        [&](int j, int k) {
            const QPointF onLimb(limbSize.x() * k / cells - limbSize.x() / 2, -limbSize.y() * j / cells);
            return bend.map(onLimb);
        },
        [&](int j, int k) { return QPointF(limbSize.x() * k / cells, limbSize.y() * (cells - j) / cells); });
}

void limb(benchmark::State& state, int cells, QRect clip, int alpha)
{
    QImage frame(240, 240, QImage::Format_ARGB32_Premultiplied);
    frame.fill(0xFF202830);
    const QImage picture = limbPicture();
    // The sway moves on between frames, as the tail's does.
    std::vector<Mesh> swayed(32);
    for (std::size_t i = 0; i < swayed.size(); ++i)
        bentLimb(swayed[i], cells, 0.3 * std::sin(0.2 * static_cast<double>(i)));
    MeshRaster raster;
    const QTransform place = QTransform::fromTranslate(hinge.x(), hinge.y());
    const MeshRasterParams params { .clip = clip, .alpha = alpha, .sampling = Sampling::bilinear };
    std::size_t next = 0;
    for (auto _ : state) {
        raster.draw(frame, place, swayed[next], picture, params);
        next = (next + 1) % swayed.size();
    }
    benchmark::DoNotOptimize(frame.constBits());
}

const QRect wholeFrame(0, 0, 240, 240);
const QRect tailArea(100, 70, 70, 50);

BENCHMARK_CAPTURE(limb, whole, 16, wholeFrame, 255)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(limb, area, 16, tailArea, 255)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(limb, faded, 16, wholeFrame, 128)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(limb, fine, 48, wholeFrame, 255)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
