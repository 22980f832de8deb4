/*
 * Times parsing a flat JSON object whose text is built before the loop, at two key counts to show
 * how the cost grows.
 */
#include "toolkit/json_read.h"

#include <benchmark/benchmark.h>

#include <string>

namespace pemmo {
namespace {

// An object of many keys: a damaged or hostile stored record.
std::string manyKeys(std::int64_t count)
{
    std::string text = "{";
    // The first key takes no comma before it: a count of 2 gives {"key-0":0,"key-1":1}.
    for (std::int64_t i = 0; i < count; ++i)
        text += (i ? ",\"key-" : "\"key-") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

void BM_ManyKeys(benchmark::State& state)
{
    const std::string text = manyKeys(state.range(0));
    for (auto _ : state) {
        Result<jsonread::Json> json = jsonread::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ManyKeys)->Arg(40'000)->Arg(160'000)->Unit(benchmark::kMillisecond);

}
}

BENCHMARK_MAIN();
