#pragma once
// The main of a benchmark program: a Qt application around Google Benchmark,
// with optional logging rules so that log lines are not measured too.
#include "support/MachineLoad.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <benchmark/benchmark.h>

inline int runQtBenchmarks(int argc, char** argv, const QString& loggingRules = {})
{
    QCoreApplication app(argc, argv);
    if (!loggingRules.isEmpty())
        QLoggingCategory::setFilterRules(loggingRules);
    addMachineLoadContext();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
