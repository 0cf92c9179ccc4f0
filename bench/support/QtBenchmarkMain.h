#pragma once
// The main of a benchmark program: a Qt application around Google Benchmark,
// with optional logging rules so that log lines are not measured too.
#include "support/BenchmarkRun.h"
#include "support/MachineLoad.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <benchmark/benchmark.h>

// Google Benchmark's run, inside the Qt application the caller made.
inline int runBenchmarksInApp(int argc, char** argv, const QString& loggingRules)
{
    if (!loggingRules.isEmpty())
        QLoggingCategory::setFilterRules(loggingRules);
    addMachineLoadContext();
    benchmark::Initialize(&argc, argv);
    const int status = runRegisteredBenchmarks();
    benchmark::Shutdown();
    return status;
}

// The main around a Qt GUI application (QGuiApplication, QApplication), on
// the offscreen platform unless another is set.
template <typename GuiApplication>
int runGuiBenchmarks(int argc, char** argv, const QString& loggingRules)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuiApplication app(argc, argv);
    return runBenchmarksInApp(argc, argv, loggingRules);
}

inline int runQtBenchmarks(int argc, char** argv, const QString& loggingRules = {})
{
    QCoreApplication app(argc, argv);
    return runBenchmarksInApp(argc, argv, loggingRules);
}
