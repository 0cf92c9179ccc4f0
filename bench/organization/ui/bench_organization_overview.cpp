// Opening a department of 2,000 files and the integrations of 100 sites with
// 1,000 flows in the organization overview, against a bare QDirIterator walk
// plus QJsonDocument parse of the same files. Also reports the longest stall
// of the GUI thread while the model reads (a 1 ms timer's largest gap).
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "organization/ui/FakeOverviewEnvironment.h"
#include "organization/ui/OrganizationOverviewViewModel.h"
#include "organization/ui/WeftFixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

using namespace velmo;
using namespace velmo::test;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString org;
    Department department;
};

// Built once per process: the tree takes a while to write.
const Fixture& fixture()
{
    static Fixture f;
    static bool made = false;
    if (made)
        return f;
    made = true;
    f.org = f.dir.filePath("org");
    const QString dept = f.org + "/sales";
    for (int i = 0; i < 2000; ++i) {
        const QString sub = i % 2 ? "data" : "knowledge/config";
        writeWeftFile(dept + QString("/%1/part-%2/file-%3.json").arg(sub).arg(i % 20).arg(i), R"({"n":1})");
    }
    const QString weft = f.org + "/coordination/knowledge/browser-weft";
    for (int s = 0; s < 100; ++s) {
        const QString domain = QString("site-%1.example").arg(s);
        writeWeftFile(weft + "/sites/" + domain + ".json", siteMapJson(domain));
        for (int k = 0; k < 10; ++k)
            writeWeftFile(weft + QString("/flows/flow-%1/%2.json").arg(s * 10 + k).arg(domain),
                          flowJson(domain, QString("f%1").arg(k)));
    }
    f.department.id = "sales";
    f.department.name = "Sales";
    f.department.folderURL = dept;
    return f;
}

// Opens the department and the Integrations node in a fresh model and waits
// for both reads; returns the longest gap between 1 ms ticks on this thread.
qint64 openInModel(FakeOverviewEnvironment& env)
{
    OrganizationOverviewViewModel model;
    model.setEnvironment(&env);
    QEventLoop loop;
    int pending = 2;
    const auto done = [&] {
        if (--pending == 0)
            loop.quit();
    };
    QObject::connect(&model, &OrganizationOverviewViewModel::departmentFilesLoaded, &loop, done);
    QObject::connect(&model, &OrganizationOverviewViewModel::integrationsLoaded, &loop, done);
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.restart());
    });
    gap.start();
    tick.start();
    model.toggleNode("org/dept/sales");
    model.toggleNode("org/integrations");
    longest = std::max(longest, gap.restart());
    loop.exec();
    model.stopBrowserWeftWatcher();
    return longest;
}

void bareWalkAndParse(const Fixture& f)
{
    for (const QString& root : {f.department.folderURL, f.org + "/coordination/knowledge/browser-weft"}) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()));
        }
    }
}

void BM_OpenDepartmentAndIntegrations(benchmark::State& state)
{
    const Fixture& f = fixture();
    // The environment (settings file, scheduler) is the app's, made once.
    FakeOverviewEnvironment env;
    Template t;
    t.name = "Bench";
    t.sourcePath = f.org;
    t.departments = {f.department};
    env.setOrganization(t);
    qint64 longestStall = 0;
    RatioRounds rounds;
    for (auto _ : state) {
        rounds = runRatioRounds(7, [&] { longestStall = std::max(longestStall, openInModel(env)); },
                                [&] { bareWalkAndParse(f); });
    }
    reportTime(state, rounds);
    state.counters["gui_longest_stall_ms"] = double(longestStall);
}
BENCHMARK(BM_OpenDepartmentAndIntegrations)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("*.debug=false"));
}
