/*
 * Times a codec round trip, encode then decode, on a mixed map, a float array and a map of many
 * keys. Each value is built once, before the timed loop in encodeDecode that they share.
 */
#include "toolkit/codec.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace pemmo {
namespace {

// A browser tab report as the host sends it many times a minute.
Value tabMap()
{
    ValueList sites;
    for (int i = 0; i < 20; ++i)
        sites.emplace_back("site-" + std::to_string(i) + ".example.org");
    return ValueMap {
        { "fast", true },
        { "nag", 3 },
        { "close", 1 },
        { "sites", std::move(sites) },
        { "browser", "Web Browser" },
        { "url", "https://news.example.org/articles/2026/12/14/a-fairly-long-path?ref=front" },
        { "window", ValueList { 120.0, 80.5, 1280.0, 760.0 } },
    };
}

// A tenth of a second of microphone audio at 44.1 kHz, roughly.
Value pcmBuffer()
{
    Float32s samples(4096);
    // A step of 0.05 radians gives a wave about every 126 samples, so the buffer holds some 32 of
    // them.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
    return samples;
}

void encodeDecode(benchmark::State& state, const Value& value)
{
    QByteArray bytes;
    for (auto _ : state) {
        bytes = codec::encode(value);
        Result<Value> decoded = codec::decode(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    // Counts the encoded size once per iteration, though each iteration both writes and reads
    // those bytes. The size comes from the last encoding, which stands for all since the value
    // doesn't change.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_TabMap(benchmark::State& state)
{
    encodeDecode(state, tabMap());
}
BENCHMARK(BM_TabMap);

void BM_Pcm4096(benchmark::State& state)
{
    encodeDecode(state, pcmBuffer());
}
BENCHMARK(BM_Pcm4096);

// A hostile map: many keys in one message.
void BM_ManyKeys(benchmark::State& state)
{
    ValueMap::Entries entries;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        entries.emplace_back("key-" + std::to_string(i), i);
    encodeDecode(state, ValueMap::fromEntries(std::move(entries)));
}
// Four times the keys should take about four times as long if the cost is linear, and sixteen
// times if it is quadratic.
BENCHMARK(BM_ManyKeys)->Arg(40'000)->Arg(160'000)->Unit(benchmark::kMillisecond);

}
}

BENCHMARK_MAIN();
