/*
 * Sets up Qt's GUI application and then runs the registered benchmarks inside it.
 */
#include "bench/support/gui_bench.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace pemmo::bench {

int runWithGui(int argc, char** argv, const std::function<bool()>& prepare)
{
    // QGuiApplication picks its platform when constructed, so the variable must be set first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (prepare && !prepare())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}
