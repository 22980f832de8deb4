#pragma once

#include <functional>

namespace pemmo::bench {

// Runs the benchmarks inside a QGuiApplication on the offscreen platform (unless one
// is chosen), after an optional preparation that may register benchmarks or refuse.
int runWithGui(int argc, char** argv, const std::function<bool()>& prepare = {});

}
