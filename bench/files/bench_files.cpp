// The explorer's tree build on a large project (50,000 files in 10 levels, a
// 5,000-file .git and a 30,000-file node_modules) against `find -P` on the
// same tree, the longest the GUI thread waits while a build runs, and the
// JSON preview's first rows for a 5 MiB document.
#include "support/QtBenchmarkMain.h"
#include "files/viewer/JsonTreeModel.h"
#include "files/ProjectTreeBuilder.h"
#include "files/ProjectViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using namespace velmo;

namespace {

void writeEmpty(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// `files` files spread over folders `levels` deep, ten per folder.
void populate(const QString& root, int files, int levels)
{
    int written = 0;
    int folder = 0;
    while (written < files) {
        QString path = root;
        int n = folder++;
        for (int level = 0; level < levels; ++level) {
            path += QStringLiteral("/d%1").arg(n % 10);
            n /= 10;
        }
        QDir().mkpath(path);
        for (int i = 0; i < 10 && written < files; ++i, ++written)
            writeEmpty(path + QStringLiteral("/f%1.txt").arg(i));
    }
}

QTemporaryDir& bigProject()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        populate(dir.filePath("src"), 50'000, 10);
        populate(dir.filePath(".git"), 5'000, 3);
        populate(dir.filePath("node_modules"), 30'000, 4);
        return true;
    }();
    Q_UNUSED(made);
    return dir;
}

void BM_FindOnTheSameTree(benchmark::State& state)
{
    const QString root = bigProject().path();
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start("find", {"-P", root});
        find.waitForFinished(-1);
    }
}
BENCHMARK(BM_FindOnTheSameTree)->Unit(benchmark::kMillisecond)->Iterations(1);

// Time to the first publish through the view model, with a 1 ms timer on the
// GUI thread recording the longest gap between its ticks.
void BM_TreeFirstPublish(benchmark::State& state)
{
    const QString root = bigProject().path();
    qint64 longestGap = 0;
    for (auto _ : state) {
        ProjectViewModel model;
        model.setProjectFolder(root);
        model.setVisibility(FileVisibility::developer);
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        bool done = false;
        QObject::connect(&model, &ProjectViewModel::loadFinished, [&] { done = true; });
        sinceTick.start();
        ticker.start();
        model.refresh();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["gui_longest_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_TreeFirstPublish)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TreeBuildAlone(benchmark::State& state)
{
    const QString root = bigProject().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectTreeBuilder::build(root, {FileVisibility::developer, {}}));
}
BENCHMARK(BM_TreeBuildAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 5 MiB JSON document to its first rows (parse on the worker, the first
// batch in) and to its last row.
QString fiveMiBJson()
{
    QByteArray json = "[";
    int i = 0;
    while (json.size() < 5 * 1024 * 1024 - 200)
        json += QByteArray(i++ ? "," : "") + "{\"id\":" + QByteArray::number(i)
              + ",\"name\":\"item number " + QByteArray::number(i) + "\",\"tags\":[\"a\",\"b\"],\"ok\":true}";
    json += "]";
    return QString::fromUtf8(json);
}

void runJsonModel(benchmark::State& state, bool toTheEnd)
{
    const QString text = fiveMiBJson();
    for (auto _ : state) {
        JsonTreeModel model;
        bool done = false;
        QObject::connect(&model, toTheEnd ? &JsonTreeModel::completed : &JsonTreeModel::parsed, [&] { done = true; });
        model.setContent(text);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.counters["rows"] = model.rowCount();
    }
}

void BM_JsonFirstRows(benchmark::State& state) { runJsonModel(state, false); }
void BM_JsonAllRows(benchmark::State& state) { runJsonModel(state, true); }
BENCHMARK(BM_JsonFirstRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JsonAllRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
