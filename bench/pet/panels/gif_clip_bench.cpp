/*
 * Times the making of a looping GIF clip as a whole and in its two halves, drawing the frames and
 * encoding them. The benchmarks share one default config, one gesture and one look, so their times
 * can be set side by side. Each warms the style's textures before its timed loop, which keeps that
 * wait out of the result.
 */
#include "pet/panels/clip_maker.h"
#include "pet/panels/moments.h"
#include "toolkit/gif_writer.h"

#include "bench/support/gui_bench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

#include <sys/resource.h>

namespace pemmo {
namespace {

// A 2 s clip: 30 + 9 frames.
constexpr double clipSeconds = 2.0;

double peakMegabytes()
{
    // ru_maxrss is the process's high-water mark and never falls, so it also counts whatever ran
    // before the caller.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

std::vector<QByteArray> drawFrames(const EyeConfig& config, EyeGesture gesture)
{
    QImage scratch;
    std::vector<QByteArray> frames;
    // Worked out once for the whole gesture, so that all frames share one framing.
    const Fit fit = moments::clipFit(config, gesture);
    for (const double fraction : moments::frameFractions(clipSeconds))
        frames.push_back(moments::clipFrame(config, gesture, fraction, fit, scratch));
    return frames;
}

void warm(const EyeConfig& config)
{
    bool warmed = false;
    moments::warmTextures(config.style, [&] { warmed = true; });
    // The callback writes to a local by reference, so this must not return before it has run; the
    // events pumped here let it arrive.
    while (!warmed)
        QCoreApplication::processEvents();
}

const GifLook clipLook { .width = moments::clipSide, .height = moments::clipSide, .frameMs = moments::frameMs, .sampleFactor = 10 };

// One whole clip as the share sheet makes it: 39 frames drawn, each quantised and encoded.
void makeClip(benchmark::State& state)
{
    const EyeConfig config;
    warm(config);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<QByteArray> frames = drawFrames(config, EyeGesture::wave);
        const Result<QByteArray> gif = writeLoopingGif(frames, clipLook);
        bytes = gif ? static_cast<std::size_t>(gif->size()) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["gif_kB"] = static_cast<double>(bytes) / 1024.0;
    // Raw frames at 4 bytes a pixel; the 39 is a literal and must follow clipSeconds.
    state.counters["frames_MB"] = 39.0 * moments::clipSide * moments::clipSide * 4 / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(makeClip)->Unit(benchmark::kMillisecond);

// The part on the event loop: drawing the 39 frames.
void drawClipFrames(benchmark::State& state)
{
    const EyeConfig config;
    warm(config);
    for (auto _ : state)
        benchmark::DoNotOptimize(drawFrames(config, EyeGesture::wave));
}
BENCHMARK(drawClipFrames)->Unit(benchmark::kMillisecond);

// The part on the worker: palettes and LZW for the 39 frames.
void encodeClip(benchmark::State& state)
{
    const EyeConfig config;
    warm(config);
    // Drawn ahead of the loop, so only the encoding is timed.
    const std::vector<QByteArray> frames = drawFrames(config, EyeGesture::wave);
    for (auto _ : state)
        benchmark::DoNotOptimize(writeLoopingGif(frames, clipLook));
}
BENCHMARK(encodeClip)->Unit(benchmark::kMillisecond);

}
}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
