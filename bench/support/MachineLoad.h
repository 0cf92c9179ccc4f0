#pragma once
// The machine's load, printed with every figure: on a shared machine a ratio
// means little without it.
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
inline QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

inline double machineLoadOneMinute()
{
    return machineLoad().section(QLatin1Char(' '), 0, 0).toDouble();
}

// In the header of the run, and as a counter of each benchmark at its end.
inline void addMachineLoadContext()
{
    benchmark::AddCustomContext("load_average", machineLoad().toStdString());
}

inline void reportMachineLoad(benchmark::State& state)
{
    state.counters["load_1min"] = machineLoadOneMinute();
}
