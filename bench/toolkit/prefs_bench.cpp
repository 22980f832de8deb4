#include "toolkit/prefs_store.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One durable put of a 100 KB text, alternating two texts so every put changes the row.
void putLargeText(benchmark::State& state)
{
    QTemporaryDir folder;
    pemmo::Result<std::unique_ptr<pemmo::PrefsStore>> store
        = pemmo::PrefsStore::open(folder.filePath(QStringLiteral("prefs.sqlite")));
    if (!store) {
        state.SkipWithError(store.failure().message.c_str());
        return;
    }
    const pemmo::PrefValue texts[] = { std::string(100 * 1024, 'a'), std::string(100 * 1024, 'b') };
    std::size_t turn = 0;
    for (auto _ : state) {
        if (!(*store)->put("largeText", texts[turn++ % 2])) {
            state.SkipWithError("put failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 100 * 1024);
}
BENCHMARK(putLargeText)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
