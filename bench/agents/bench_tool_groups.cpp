// The start's reading of a long tool record (records_<entries>): entries of
// tools long gone, as a damaged or never-emptied record holds them, each one
// checked against the process table; the start waits on it before its window.
#include "support/QtBenchmarkMain.h"
#include "agents/providers/ToolProcessGroups.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmo;

namespace {

// Process ids above every one /proc lists now.
QByteArray recordOfAbsentGroups(int entries)
{
    pid_t highest = 0;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        highest = std::max<pid_t>(highest, name.toInt());
    QByteArray record;
    for (int i = 1; i <= entries; ++i)
        record += QByteArray::number(highest + 1000 + i) + " 12345\n";
    return record;
}

void BM_EndLeftoversOfAbsentGroups(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tool-groups"));
    const QByteArray record = recordOfAbsentGroups(int(state.range(0)));
    ToolProcessGroups& groups = ToolProcessGroups::shared();
    groups.setGroupEnder([](pid_t) {});
    for (auto _ : state) {
        state.PauseTiming();
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(record);
        out.close();
        groups.setRecordFile(file);
        state.ResumeTiming();
        benchmark::DoNotOptimize(groups.endLeftovers());
    }
    groups.setRecordFile({});
    groups.setGroupEnder({});
}
BENCHMARK(BM_EndLeftoversOfAbsentGroups)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
