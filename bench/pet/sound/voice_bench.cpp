#include "pet/sound/voice.h"

#include <benchmark/benchmark.h>

namespace {

using namespace pemmo;

// Rendering runs on the event loop when a sound event fires, so it must stay in
// the low milliseconds.
void babbleOfSix(benchmark::State& state)
{
    const VoiceOf voice = VoiceOf::of("chick");
    std::uint32_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(Voice::render(Utter::babble, voice, seed++, 6));
}
BENCHMARK(babbleOfSix)->Unit(benchmark::kMillisecond);

void purr(benchmark::State& state)
{
    const VoiceOf voice = VoiceOf::of("chick");
    std::uint32_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(Voice::render(Utter::purr, voice, seed++, 3));
}
BENCHMARK(purr)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
