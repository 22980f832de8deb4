#include "toolkit/inked_bounds.h"

#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

namespace pemmo {
namespace {

QImage clear(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A new piece as the desk draws it: a round part filling its area but for the rounded
// corners and the room left for its edges.
QImage piece()
{
    QImage image = clear({ 120, 120 });
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::darkYellow);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(3, 3, 114, 114));
    return image;
}

// What lies behind a pet in full flight on a slant: a few thin lines trailing far behind
// it across the area they were drawn on, most of it clear, each row clear far into it.
QImage speedLines()
{
    QImage image = clear({ 320, 320 });
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 160), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        QPainterPath line;
        line.moveTo(300 - 4 * i, 20 + 4 * i);
        line.quadTo(200, 180, 20 + 4 * i, 300 - 4 * i);
        painter.drawPath(line);
    }
    return image;
}

// Traces faded to nothing at their end: the area drawn on holds no ink at all.
QImage faded()
{
    return clear({ 320, 320 });
}

void inkedBoundsOf(benchmark::State& state, const QImage& image)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inkedBounds(image));
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}
BENCHMARK_CAPTURE(inkedBoundsOf, piece, piece())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(inkedBoundsOf, speed_lines, speedLines())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(inkedBoundsOf, faded, faded())->Unit(benchmark::kMicrosecond);

}
}

BENCHMARK_MAIN();
