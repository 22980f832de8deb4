#include "pet/core/pose.h"
#include "pet/gestures/generated/expressions.h"

#include <benchmark/benchmark.h>

namespace {

using pemmo::EyeGesture;

// One frame's keyframe for each gesture in turn, at a moment that walks through the play.
void BM_ExpressionFrame(benchmark::State& state)
{
    pemmo::Pose pose;
    int frame = 0;
    for (auto _ : state) {
        const auto gesture = static_cast<EyeGesture>(frame % pemmo::eyeGestureCount);
        const double t = (frame % 61) / 60.0;
        pose.clear();
        pemmo::applyExpression(gesture, pose, { 1.05, 0.97, frame % 2 == 0 ? 1.0 : -1.0 }, t);
        benchmark::DoNotOptimize(pose.values().data());
        ++frame;
    }
}
BENCHMARK(BM_ExpressionFrame);

}

BENCHMARK_MAIN();
