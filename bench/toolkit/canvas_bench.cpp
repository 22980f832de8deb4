/*
 * Times Canvas drawing: layers, an elliptical clip, textured meshes and blur, alone and together.
 * Each benchmark makes its own Stage, opens a QPainter on the target and wraps it in a Canvas
 * before the timed loop, so the setup isn't measured. The target isn't cleared between iterations;
 * each one paints over the last.
 */
#include "bench/support/gui_bench.h"
#include "toolkit/canvas.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using pemmo::Canvas;

// A frame-sized target and a picture to texture meshes with, made once per benchmark.
struct Stage {
    QImage target { 256, 256, QImage::Format_ARGB32_Premultiplied };
    QImage picture { 128, 128, QImage::Format_ARGB32_Premultiplied };

    Stage()
    {
        target.fill(0xFF202830);
        // A checkerboard of 16-pixel squares: (0, 0) sums to 0 and is translucent, (16, 0) sums to
        // 1 and is opaque. The translucent colour keeps its channels at or below its alpha of
        // 0xC0, as a premultiplied format needs.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, ((x / 16 + y / 16) % 2) ? 0xFFE08040 : 0xC0306090);
    }
};

// A gently bent grid over a 240-pixel square, the way a bending texture piece builds it.
void bentGrid(pemmo::Mesh& mesh, int cells, const QImage& picture)
{
    // Row j and column k run from 0 to cells. With 16 cells, j = 0 and k = 16 start at (248, 8),
    // bend to about (249.2, 4.1) and take the picture's corner (128, 0). The bend moves x by at
    // most 6 and y by at most 4, so the grid stays inside the target.
    mesh.setGrid(
        cells,
        [&](int j, int k) {
            const double x = 8 + 240.0 * k / cells;
            const double y = 8 + 240.0 * j / cells;
            return QPointF(x + 6 * std::sin(y / 40.0), y + 4 * std::sin(x / 50.0));
        },
        [&](int j, int k) { return QPointF(picture.width() * double(k) / cells, picture.height() * double(j) / cells); });
}

void layerSaveRestore(benchmark::State& state)
{
    Stage stage;
    // Declared after the stage, so the painter ends before the image it paints on is destroyed.
    QPainter painter(&stage.target);
    Canvas canvas(painter);
    for (auto _ : state) {
        canvas.saveLayer(QRectF(8, 8, 240, 240), 0.6);
        canvas.drawCircle(QPointF(128, 128), 100, pemmo::Paint::fill(0xFF80C0FF));
        canvas.restore();
    }
}
BENCHMARK(layerSaveRestore)->Unit(benchmark::kMicrosecond);

void antiAliasedClip(benchmark::State& state)
{
    Stage stage;
    QPainter painter(&stage.target);
    Canvas canvas(painter);
    QPainterPath eye;
    eye.addEllipse(QPointF(128, 128), 110, 70);
    for (auto _ : state) {
        const pemmo::CanvasSave saved(canvas);
        canvas.clipPath(eye);
        canvas.drawCircle(QPointF(150, 120), 60, pemmo::Paint::fill(0xFF3070A0));
    }
}
BENCHMARK(antiAliasedClip)->Unit(benchmark::kMicrosecond);

void texturedMesh(benchmark::State& state)
{
    Stage stage;
    pemmo::Mesh mesh;
    bentGrid(mesh, static_cast<int>(state.range(0)), stage.picture);
    QPainter painter(&stage.target);
    Canvas canvas(painter);
    for (auto _ : state)
        canvas.drawMesh(mesh, stage.picture);
}
// The argument is the cells along each side: 256 cells in all for 16, 2304 for 48.
BENCHMARK(texturedMesh)->Arg(16)->Arg(48)->Unit(benchmark::kMicrosecond);

void blurredLayer(benchmark::State& state)
{
    Stage stage;
    QPainter painter(&stage.target);
    Canvas canvas(painter);
    for (auto _ : state) {
        canvas.saveLayer(QRectF(64, 64, 128, 128), 1.0, pemmo::BlendMode::srcOver, 1.0);
        canvas.drawRect(QRectF(80, 80, 96, 96), pemmo::Paint::fill(0xFFDCDFFA));
        canvas.restore();
    }
}
BENCHMARK(blurredLayer)->Unit(benchmark::kMicrosecond);

// A part as the rig draws one: a layer with a blurred shape and a bending textured piece.
void layerWithBlurAndMesh(benchmark::State& state)
{
    Stage stage;
    pemmo::Mesh mesh;
    bentGrid(mesh, 16, stage.picture);
    QPainter painter(&stage.target);
    Canvas canvas(painter);
    pemmo::Paint soft = pemmo::Paint::fill(0xFF101820);
    // Set on the oval's paint alone; the mesh is drawn without it.
    soft.blurSigma = 2.0;
    for (auto _ : state) {
        canvas.saveLayer(QRectF(8, 8, 240, 240), 0.9);
        canvas.drawOval(QRectF(30, 40, 200, 190), soft);
        canvas.drawMesh(mesh, stage.picture);
        canvas.restore();
    }
}
BENCHMARK(layerWithBlurAndMesh)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
