// The file viewer opened and closed over the app's composition, set up already,
// on a private X display with a window manager: once with a 4 MB log, once
// with a Markdown file whose diagram is also opened in its own window. Each
// scenario runs in a process of its own and prints what the app's process
// holds (RSS and PSS) and what Qt WebEngine's helper processes hold (PSS):
// before the first open, while it is open, after it closed, and after N more
// cycles. The baseline is the same windows made and destroyed bare in a
// process with only Qt: a Window holding a TextArea with the same text, and a
// Window with a web view of a diagram page plus a second window showing it
// larger. The `*_over_before_MB` counters are the app's PSS with its helpers'
// (`*_rss_over_before_MB`: the app's RSS alone) above the figure before. The
// goal: a closed viewer or diagram leaves no more than the bare windows leave,
// and reopening it takes no longer than its first open.
// VELMO_BENCH_CYCLES sets N (10).
#include "support/ProcessMemory.h"
#include "support/QtBenchmarkMain.h"

#include "app/AppComposition.h"
#include "app/environment/SingleInstance.h"
#include "files/viewer/FileViewerWindowController.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "shell/zen/ZenSite.h"
#include "support/LogCapture.h"
#include "support/PublicHostGuard.h"
#include "support/QuickItemSearch.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace velmo;

namespace {

constexpr int kWaitMs = 60000;
constexpr char kScenarioFlag[] = "--scenario";

int cycles()
{
    const int asked = qEnvironmentVariableIntValue("VELMO_BENCH_CYCLES");
    return asked > 0 ? asked : 10;
}

// ---- in the scenario's process ----

// Deferred deletes done and the web engine's helpers given time to end.
void settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(200);
    }
    QTest::qWait(2000);
}

// One figure line the parent reads: "<point> <ms> <rss> <pss> <helpers' pss>" (MB).
void report(const char* point, double ms = 0)
{
    const ProcessMemory own = processMemory(::getpid());
    const ProcessMemory helpers = descendantsMemory();
    std::printf("figure %s %.0f %.1f %.1f %.1f\n", point, ms, double(own.rss) / (1 << 20), double(own.pss) / (1 << 20),
                double(helpers.pss) / (1 << 20));
    std::fflush(stdout);
}

bool waitFor(const char* what, const std::function<bool()>& done)
{
    if (QTest::qWaitFor(done, kWaitMs))
        return true;
    std::fprintf(stderr, "bench_viewer_memory: gave up waiting for %s\n", what);
    return false;
}

QQuickItem* findItemWhere(QQuickItem* item, const std::function<bool(QQuickItem*)>& test)
{
    if (test(item))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItemWhere(child, test))
            return found;
    return nullptr;
}

QQuickWindow* shownWindowTitled(const QString& title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->title() == title && window->isExposed())
            return qobject_cast<QQuickWindow*>(window);
    return nullptr;
}

bool webViewLoaded(QQuickItem* view)
{
    return view && !view->property("loading").toBool() && view->property("loadProgress").toInt() == 100;
}

// A 4 MB log of numbered lines.
QByteArray largeLog()
{
    QByteArray text;
    for (int line = 1; text.size() < 4 * 1000 * 1000; ++line)
        text += QByteArray::number(line).rightJustified(7, '0') + " INFO request handled in 12 ms, status 200, path /api/items\n";
    return text;
}

const char kDiagram[] = "graph TD\n  A[Start] --> B{Ready?}\n  B -->|yes| C[Ship]\n  B -->|no| D[Fix]\n  D --> B\n";

QByteArray markdownWithDiagram()
{
    return QByteArray("# Plan\n\nThe release goes as drawn:\n\n```mermaid\n") + kDiagram + "```\n\nThat is all.\n";
}

// The cycles of one scenario: open, then close, each returning false when it
// did not happen; figures before, at the first open, after the first close
// and after every cycle.
int runCycles(const std::function<bool()>& open, const std::function<bool()>& close)
{
    settle();
    report("before");
    for (int cycle = 0; cycle <= cycles(); ++cycle) {
        QElapsedTimer timer;
        timer.start();
        if (!open())
            return 1;
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        if (cycle == 0)
            report("open", openMs);
        if (!close())
            return 1;
        settle();
        if (cycle == 0)
            report("closed");
        else if (cycle == cycles())
            report("cycled", openMs);
    }
    return 0;
}

// The viewer through the composition's own controller, as the explorer opens it.
struct AppViewer {
    FileViewerWindowController& controller = FileViewerWindowController::shared();
    QPointer<QQuickWindow> window;

    bool openLog(const QString& path)
    {
        controller.show(path);
        window = controller.window();
        return waitFor("the log shown", [&] {
            return window && window->isExposed() && test::findQuickItem(window->contentItem(), QStringLiteral("plainTextView"));
        }) && QTest::qWaitForWindowExposed(window) && frameDrawn();
    }

    bool openDiagram(const QString& path)
    {
        controller.show(path);
        window = controller.window();
        QQuickItem* card = nullptr;
        if (!waitFor("the diagram drawn in the viewer", [&] {
                card = window ? findItemWhere(window->contentItem(), [](QQuickItem* item) {
                    return item->metaObject()->indexOfProperty("detailOpen") >= 0;
                }) : nullptr;
                return card && webViewLoaded(test::findQuickItem(card, QStringLiteral("displayView")));
            }))
            return false;
        QMetaObject::invokeMethod(card, "expand");
        return waitFor("the diagram's window shown", [&] {
            QQuickWindow* detail = shownWindowTitled(QStringLiteral("Diagram"));
            return detail && webViewLoaded(test::findQuickItem(detail->contentItem(), QStringLiteral("zoomView")));
        });
    }

    bool closeDiagram()
    {
        QPointer<QQuickWindow> detail = shownWindowTitled(QStringLiteral("Diagram"));
        if (!detail)
            return false;
        detail->close();
        return waitFor("the diagram's window closed", [&] { return !detail || !detail->isVisible(); }) && close();
    }

    bool close()
    {
        controller.hide();
        return waitFor("the viewer closed", [&] { return !window; });
    }

    bool frameDrawn()
    {
        bool swapped = false;
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        window->update();
        const bool drawn = waitFor("a frame of the viewer", [&] { return swapped; });
        QObject::disconnect(connection);
        return drawn;
    }
};

int runAppScenario(const QString& scenario, QApplication& application, const QString& folder)
{
    const test::LogCapture logged;
    SingleInstance instance;
    AppComposition app(instance, test::closedReleaseHosts(), ZenSite::standard(), test::closedAnalytics());
    if (const auto failure = app.start()) {
        std::fprintf(stderr, "bench_viewer_memory: the store did not open: %s\n", qPrintable(failure->description()));
        return 1;
    }
    Q_UNUSED(application);
    // The panels drawn, and what starts after their first frame (the browser's web engine) started.
    if (!waitFor("the panels", [&] { return logged.contains(QStringLiteral("delegate: app initialized and panels shown")); }))
        return 1;
    AppViewer viewer;
    if (scenario == QLatin1String("app-log")) {
        const QString path = folder + QStringLiteral("/server.log");
        return runCycles([&] { return viewer.openLog(path); }, [&] { return viewer.close(); });
    }
    const QString path = folder + QStringLiteral("/plan.md");
    return runCycles([&] { return viewer.openDiagram(path); }, [&] { return viewer.closeDiagram(); });
}

// The same windows with Qt alone: no composition, no view model, no app QML.
int runBareScenario(const QString& scenario, const QString& folder)
{
    QQmlEngine engine;
    QPointer<QQuickWindow> window;
    QPointer<QQuickWindow> detail;
    const QUrl base = QUrl::fromLocalFile(folder + QStringLiteral("/"));
    const auto make = [&](const QByteArray& qml, const QVariantMap& properties) -> QQuickWindow* {
        QQmlComponent component(&engine);
        component.setData(qml, base);
        auto* made = qobject_cast<QQuickWindow*>(component.createWithInitialProperties(properties));
        if (!made)
            std::fprintf(stderr, "bench_viewer_memory: %s\n", qPrintable(component.errorString()));
        return made;
    };
    const auto destroy = [&] {
        for (QQuickWindow* shown : {window.data(), detail.data()})
            if (shown) {
                shown->hide();
                shown->deleteLater();
            }
        return waitFor("the bare windows gone", [&] { return !window && !detail; });
    };
    if (scenario == QLatin1String("bare-log")) {
        QFile file(folder + QStringLiteral("/server.log"));
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        const QByteArray qml = "import QtQuick\nimport QtQuick.Controls\n"
                               "Window { id: shown; required property string text; visible: true; width: 1100; height: 800\n"
                               "  ScrollView { anchors.fill: parent\n"
                               "    TextArea { readOnly: true; textFormat: TextEdit.PlainText; text: shown.text } } }\n";
        return runCycles(
            [&] {
                window = make(qml, {{QStringLiteral("text"), text}});
                return window && QTest::qWaitForWindowExposed(window);
            },
            destroy);
    }
    // The diagram's page: an SVG of the same size as the app's, scripts off.
    const QByteArray page = "data:text/html;charset=utf-8,<html><body style='margin:0'>"
                            "<svg xmlns='http://www.w3.org/2000/svg' width='240' height='320'>"
                            "<rect x='60' y='10' width='120' height='40' fill='%23253050'/>"
                            "<rect x='60' y='140' width='120' height='40' fill='%23253050'/>"
                            "<rect x='60' y='270' width='120' height='40' fill='%23253050'/>"
                            "<line x1='120' y1='50' x2='120' y2='140' stroke='%233a4260'/></svg></body></html>";
    const QByteArray qml = "import QtQuick\nimport QtWebEngine\n"
                           "Window { required property url page; visible: true; property alias view: web\n"
                           "  WebEngineView { id: web; anchors.fill: parent; settings.javascriptEnabled: false; url: page } }\n";
    const auto loaded = [](QQuickWindow* shown) {
        return shown && shown->isExposed() && webViewLoaded(shown->property("view").value<QQuickItem*>());
    };
    return runCycles(
        [&] {
            window = make(qml, {{QStringLiteral("page"), QUrl(QString::fromLatin1(page))}, {QStringLiteral("width"), 1100}, {QStringLiteral("height"), 800}});
            if (!window || !waitFor("the bare diagram", [&] { return loaded(window); }))
                return false;
            detail = make(qml, {{QStringLiteral("page"), QUrl(QString::fromLatin1(page))}, {QStringLiteral("width"), 1100}, {QStringLiteral("height"), 760}});
            return detail && waitFor("the bare diagram's window", [&] { return loaded(detail); });
        },
        destroy);
}

void writeFiles(const QString& folder)
{
    QDir().mkpath(folder);
    QFile log(folder + QStringLiteral("/server.log"));
    if (log.open(QIODevice::WriteOnly))
        log.write(largeLog());
    QFile plan(folder + QStringLiteral("/plan.md"));
    if (plan.open(QIODevice::WriteOnly))
        plan.write(markdownWithDiagram());
}

int runScenario(int argc, char** argv, const QString& scenario)
{
    // Loopback only, as in the tests: the composition's hosts are a closed port.
    test::guardPublicHosts();
    const QString home = test::isolateHome();
    const QString folder = home + QStringLiteral("/files");
    writeFiles(folder);
    const bool app = scenario.startsWith(QLatin1String("app-"));
    if (app) {
        QFile settings(home + QStringLiteral("/.config/Velmo/Velmo/settings.json"));
        QDir().mkpath(QFileInfo(settings).path());
        if (settings.open(QIODevice::WriteOnly))
            settings.write(R"({"isClaudeSetupComplete": true, "autoReclaimPorts": false})");
        settings.close();
        QApplication::setOrganizationName(QStringLiteral("Velmo"));
        QApplication::setOrganizationDomain(QStringLiteral("velmo.org"));
        QApplication::setApplicationName(QStringLiteral("Velmo"));
        AppComposition::prepareProcess();
    } else {
        prepareMermaidWebEngine();
    }
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    if (!app)
        return runBareScenario(scenario, folder);
    AppComposition::prepareApplication(application);
    return runAppScenario(scenario, application, folder);
}

// ---- in the benchmark's process ----

struct Figure {
    double ms = 0, rss = 0, pss = 0, helpers = 0;
};

// Runs the scenario on a private X display; its figures by point.
std::optional<QHash<QString, Figure>> runInOwnProcess(const QString& scenario)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMO_RUN_X11), {QCoreApplication::applicationFilePath(), QLatin1String(kScenarioFlag), scenario});
    if (!process.waitForFinished(30 * 60 * 1000) || process.exitCode() != 0)
        return std::nullopt;
    QHash<QString, Figure> figures;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 6 && fields[0] == "figure")
            figures.insert(QString::fromLatin1(fields[1]), Figure{fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble(), fields[5].toDouble()});
    }
    return figures;
}

void printFigures(const QString& scenario, const QHash<QString, Figure>& figures)
{
    std::printf("%-13s %8s %8s %8s %10s\n", qPrintable(scenario), "ms", "RSS MB", "PSS MB", "helpers MB");
    for (const char* point : {"before", "open", "closed", "cycled"}) {
        const Figure f = figures.value(QLatin1String(point));
        std::printf("  %-11s %8.0f %8.1f %8.1f %10.1f\n", point, f.ms, f.rss, f.pss, f.helpers);
    }
}

// One scenario in the app and its bare twin, side by side.
void runPair(benchmark::State& state, const QString& app, const QString& bare)
{
    for (auto _ : state) {
        const auto ours = runInOwnProcess(app);
        const auto baseline = runInOwnProcess(bare);
        if (!ours || !baseline) {
            state.SkipWithError("a scenario did not finish (its output is above)");
            return;
        }
        printFigures(app, *ours);
        printFigures(bare, *baseline);
        const auto over = [](const QHash<QString, Figure>& f, const char* point) {
            const Figure at = f.value(QLatin1String(point));
            const Figure before = f.value(QStringLiteral("before"));
            return (at.pss + at.helpers) - (before.pss + before.helpers);
        };
        // The app's own process alone, by RSS, which sharing with the helpers does not move.
        const auto rssOver = [](const QHash<QString, Figure>& f, const char* point) {
            return f.value(QLatin1String(point)).rss - f.value(QStringLiteral("before")).rss;
        };
        state.counters["app_closed_rss_over_before_MB"] = rssOver(*ours, "closed");
        state.counters["app_cycled_rss_over_before_MB"] = rssOver(*ours, "cycled");
        state.counters["bare_closed_rss_over_before_MB"] = rssOver(*baseline, "closed");
        state.counters["bare_cycled_rss_over_before_MB"] = rssOver(*baseline, "cycled");
        state.counters["app_open_over_before_MB"] = over(*ours, "open");
        state.counters["app_closed_over_before_MB"] = over(*ours, "closed");
        state.counters["app_cycled_over_before_MB"] = over(*ours, "cycled");
        state.counters["bare_closed_over_before_MB"] = over(*baseline, "closed");
        state.counters["bare_cycled_over_before_MB"] = over(*baseline, "cycled");
        state.counters["app_first_open_ms"] = ours->value(QStringLiteral("open")).ms;
        state.counters["app_last_open_ms"] = ours->value(QStringLiteral("cycled")).ms;
        reportMachineLoad(state);
    }
}

void BM_ViewerWithALargeLog(benchmark::State& state)
{
    runPair(state, QStringLiteral("app-log"), QStringLiteral("bare-log"));
}
BENCHMARK(BM_ViewerWithALargeLog)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ViewerWithADiagram(benchmark::State& state)
{
    runPair(state, QStringLiteral("app-diagram"), QStringLiteral("bare-diagram"));
}
BENCHMARK(BM_ViewerWithADiagram)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kScenarioFlag) == 0)
        return runScenario(1, argv, QString::fromLatin1(argv[2]));
    return runQtBenchmarks(argc, argv);
}
