#pragma once
// Compares a path with a bare baseline run in the same process: the two run
// in alternating rounds (so that load on a shared machine hits both alike)
// and the median of the per-round time ratios is reported.
#include "support/MachineLoad.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <vector>

struct RatioRounds {
    double medianRatio = 0;       // path time / baseline time
    double medianPathNs = 0;      // one round of the path
    double medianBaselineNs = 0;  // one round of the baseline
};

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each call of `path` and `baseline` is one round of the same work; the order
// within a round rotates so that neither always runs second.
inline RatioRounds runRatioRounds(int rounds, const std::function<void()>& path, const std::function<void()>& baseline)
{
    std::vector<double> ratios, pathNs, baselineNs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        double p = 0, b = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool pathTurn = (turn == 0) == (round % 2 == 0);
            timer.start();
            pathTurn ? path() : baseline();
            (pathTurn ? p : b) = double(timer.nsecsElapsed());
        }
        ratios.push_back(p / b);
        pathNs.push_back(p);
        baselineNs.push_back(b);
    }
    return {medianOf(ratios), medianOf(pathNs), medianOf(baselineNs)};
}

// Speed relative to the baseline (1 = as fast, 0.5 = half as fast), the
// path's and the baseline's time per item.
inline void reportSpeed(benchmark::State& state, const RatioRounds& r, int itemsPerRound)
{
    state.counters["speed_vs_baseline"] = r.medianRatio > 0 ? 1.0 / r.medianRatio : 0;
    state.counters["path_us_per_item"] = r.medianPathNs / 1000.0 / itemsPerRound;
    state.counters["baseline_us_per_item"] = r.medianBaselineNs / 1000.0 / itemsPerRound;
    reportMachineLoad(state);
}

// Time relative to the baseline (1 = as long, 1.2 = a fifth longer).
inline void reportTime(benchmark::State& state, const RatioRounds& r)
{
    state.counters["time_vs_baseline"] = r.medianRatio;
    state.counters["path_us"] = r.medianPathNs / 1000.0;
    state.counters["baseline_us"] = r.medianBaselineNs / 1000.0;
    reportMachineLoad(state);
}

// One path against several baselines, each a round of the same work. Every
// round runs all sides (after an untimed `prepare`), starting each round with
// the next side so that none always runs first; each baseline's ratio is the
// median of the per-round ratios path / baseline.
struct Side {
    std::string name;
    std::function<void()> run;
};

struct SideRounds {
    std::string name;
    double medianRatio = 0; // path time / this side's time
    double medianNs = 0;    // one round of this side
};

inline std::vector<SideRounds> runSideRounds(int rounds, const std::vector<Side>& sides,
                                             const std::function<void()>& prepare = {})
{
    const size_t count = sides.size();
    std::vector<std::vector<double>> ratios(count), times(count);
    std::vector<double> ns(count);
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        if (prepare)
            prepare();
        for (size_t turn = 0; turn < count; ++turn) {
            const size_t side = (size_t(round) + turn) % count;
            timer.start();
            sides[side].run();
            ns[side] = double(timer.nsecsElapsed());
        }
        for (size_t side = 0; side < count; ++side) {
            ratios[side].push_back(ns[0] / ns[side]);
            times[side].push_back(ns[side]);
        }
    }
    std::vector<SideRounds> result;
    for (size_t side = 0; side < count; ++side)
        result.push_back({sides[side].name, medianOf(ratios[side]), medianOf(times[side])});
    return result;
}

// The path's speed relative to each baseline (speed_vs_<name>: 1 = as fast,
// 0.5 = half as fast) and each side's time per item. The first side is the path.
inline void reportSideSpeeds(benchmark::State& state, const std::vector<SideRounds>& sides, int itemsPerRound)
{
    for (size_t i = 0; i < sides.size(); ++i) {
        if (i > 0)
            state.counters["speed_vs_" + sides[i].name] = sides[i].medianRatio > 0 ? 1.0 / sides[i].medianRatio : 0;
        state.counters[sides[i].name + "_us_per_item"] = sides[i].medianNs / 1000.0 / itemsPerRound;
    }
    reportMachineLoad(state);
}

// The path's time relative to each baseline (time_vs_<name>: 1 = as long,
// 1.2 = a fifth longer) and each side's time per round.
inline void reportSideTimes(benchmark::State& state, const std::vector<SideRounds>& sides)
{
    for (size_t i = 0; i < sides.size(); ++i) {
        if (i > 0)
            state.counters["time_vs_" + sides[i].name] = sides[i].medianRatio;
        state.counters[sides[i].name + "_us"] = sides[i].medianNs / 1000.0;
    }
    reportMachineLoad(state);
}
