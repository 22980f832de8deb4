#include "toolkit/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The process's peak resident memory is counted again from what it holds now.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory since the last reset, in MiB.
double peakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// Opens the store at `path` as a start does; its time, and the peak memory it took.
void timeOpen(benchmark::State& state, const QString& path, const std::function<void()>& restore)
{
    double peakMiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        resetPeakMemory();
        state.ResumeTiming();
        const pemmo::Result<std::unique_ptr<pemmo::PrefsStore>> store = pemmo::PrefsStore::open(path);
        if (!store) {
            state.SkipWithError(store.failure().message.c_str());
            return;
        }
        peakMiB = std::max(peakMiB, peakMemoryMiB());
    }
    state.counters["peakMiB"] = peakMiB;
}

// A damaged store of 3 GB: a file of zeros (holes, which read as zeros), moved aside
// and salvaged as the start opens it.
void openZeroedStore(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prefs.sqlite"));
    timeOpen(state, path, [&] {
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
        QFile zeros(path);
        if (zeros.open(QIODevice::WriteOnly))
            zeros.resize(3LL * 1000 * 1000 * 1000);
    });
}
BENCHMARK(openZeroedStore)->Unit(benchmark::kMillisecond)->Iterations(3);

// A valid store whose style is a text of 300 MB, written by hand.
void openStoreWithAHugeValue(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prefs.sqlite"));
    (void)pemmo::PrefsStore::open(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "INSERT INTO prefs VALUES ('style', 'text', printf('%.*c', 300000000, 'x'))", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    timeOpen(state, path, [] { });
}
BENCHMARK(openStoreWithAHugeValue)->Unit(benchmark::kMillisecond)->Iterations(3);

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
