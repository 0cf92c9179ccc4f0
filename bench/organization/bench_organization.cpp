// Parsing and linting a large organization: 30 departments, 50 agents, 900
// routines, plus a knowledge tree of 20,000 files that the linter walks.
#include "support/QtBenchmarkMain.h"
#include "organization/OrganizationScan.h"
#include "agents/sessions/RoutineSchedulerService.h"
#include "platform/RecursiveFileWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// Built once per process: the tree takes a while to write.
const QString& organizationFolder()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString org = dir.path() + "/organization";
        write(org + "/_template.json", R"({"id":"bench","version":"1","name":"Bench","description":"d","icon":"x"})");
        write(org + "/_handbook.md", "# Handbook\n");
        int agentNumber = 0;
        for (int d = 0; d < 30; ++d) {
            const QString dept = org + QString("/department-%1").arg(d, 2, 10, QChar('0'));
            write(dept + "/_charter.md", "## Mission\nShip\n## Responsibilities\n- One\n- Two\n## Delivers To\n- **x**: y\n");
            QByteArray agents = "# Agents\n";
            const int count = d < 20 ? 2 : 1; // 50 agents in all
            QStringList names;
            for (int a = 0; a < count; ++a, ++agentNumber) {
                const QString name = QString("Agent %1").arg(agentNumber);
                names.append(name);
                agents += "## " + name.toUtf8() + "\nDoes work.\n### Capabilities\n- Plan\n- Write\n### Role\nHandler\n";
            }
            write(dept + "/_agents.md", agents);
            for (int r = 0; r < 30; ++r) {
                const QByteArray routine = "# ROUTINE: Routine " + QByteArray::number(r) + "\n## Metadata\n- **Agent:** "
                    + names.first().toUtf8() + "\n- **Cadence:** " + (r % 2 ? "Daily" : "Continuous") + "\n- **Trigger:** "
                    + (r % 2 ? "08:00" : "15m @ 08:00-18:00") + "\n## Purpose\nKeep going.\n## Workflow\n1. **One**: a\n2. **Two**: b\n";
                write(dept + QString("/knowledge/routines/routine-%1.md").arg(r), routine);
            }
            // 20,000 knowledge files across the departments, a few nested folders each.
            const int files = 20000 / 30 + (d < 20000 % 30 ? 1 : 0);
            for (int f = 0; f < files; ++f)
                write(dept + QString("/knowledge/notes/topic-%1/note-%2.md").arg(f % 20).arg(f), "# Note\nplain text\n");
        }
        return org;
    }();
    return root;
}

void BM_ParseOrganization(benchmark::State& state)
{
    const QString folder = organizationFolder();
    for (auto _ : state) {
        auto organization = TemplateParserService::parseOrganization(folder);
        benchmark::DoNotOptimize(organization.value().departments.size());
    }
}
BENCHMARK(BM_ParseOrganization)->Unit(benchmark::kMillisecond);

void BM_LintOrganization(benchmark::State& state)
{
    const QString folder = organizationFolder();
    const Template organization = TemplateParserService::parseOrganization(folder).value();
    for (auto _ : state) {
        auto findings = RoutineDiagnostic::lint(organization, folder);
        benchmark::DoNotOptimize(findings.size());
    }
}
BENCHMARK(BM_LintOrganization)->Unit(benchmark::kMillisecond);

void BM_ParseAndLint(benchmark::State& state)
{
    const QString folder = organizationFolder();
    for (auto _ : state) {
        auto scan = OrganizationScan::run(folder);
        benchmark::DoNotOptimize(scan.diagnostics.size());
    }
}
BENCHMARK(BM_ParseAndLint)->Unit(benchmark::kMillisecond);

void BM_SchedulerDueTest(benchmark::State& state)
{
    const Template organization = TemplateParserService::parseOrganization(organizationFolder()).value();
    const QList<Routine> routines = RoutineSchedulerService::allRoutines(organization.departments);
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        int due = 0;
        for (const Routine& routine : routines)
            due += RoutineSchedulerService::shouldFire(routine, now, std::nullopt) ? 1 : 0;
        benchmark::DoNotOptimize(due);
    }
}
BENCHMARK(BM_SchedulerDueTest)->Unit(benchmark::kMicrosecond);

void BM_WatchTree(benchmark::State& state)
{
    const QString folder = organizationFolder();
    for (auto _ : state) {
        RecursiveFileWatcher watcher;
        benchmark::DoNotOptimize(watcher.start(folder, std::chrono::milliseconds(1000)));
        benchmark::DoNotOptimize(watcher.watchedFolderCount());
    }
}
BENCHMARK(BM_WatchTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*.debug=false"));
}
