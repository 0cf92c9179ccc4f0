#include "agents/sessions/OrganizationFolderWatch.h"
#include "agents/sessions/RoutineDiagnosticsReport.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QDir>
#include <QTemporaryDir>

using namespace velmo;
using velmo::test::writeFile;

namespace {

RoutineDiagnostic finding(const QString& file, RoutineDiagnostic::Severity severity)
{
    RoutineDiagnostic d;
    d.fileURL = file;
    d.rule = RoutineDiagnostic::Rule::missingCadence;
    d.severity = severity;
    d.message = "No cadence.";
    d.fix = "Add one.";
    return d;
}

// A gathering delay no test outlives: the test runs each comparison itself.
constexpr int kNever = 3600 * 1000;

} // namespace

class TestOrganizationWatch : public QObject {
    Q_OBJECT

private slots:
    void changes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("reloads");
        QTest::newRow("edited routine") << "sales/routines/weekly.md" << 1;
        QTest::newRow("new markdown file") << "sales/notes.md" << 1;
        QTest::newRow("new department folder with an agent file") << "legal/agents.md" << 1;
        QTest::newRow("not markdown") << "sales/data.json" << 0;
        QTest::newRow("inside .velmo") << ".velmo/routine-diagnostics.md" << 0;
    }

    // The comparison the gathered events run, called at once: a held debounce
    // shows whether a reload was asked for without waiting on any timer.
    void changes()
    {
        QFETCH(QString, file);
        QFETCH(int, reloads);
        QTemporaryDir org;
        writeFile(org.filePath("sales/routines/weekly.md"), "# Routine: Weekly\n");
        OrganizationFolderWatch watch;
        watch.setDelays(kNever, 150);
        watch.reloadDebounce().hold();
        QSignalSpy spy(&watch, &OrganizationFolderWatch::reloadRequested);
        watch.start(org.path());
        writeFile(org.filePath(file), "changed\n");
        QCOMPARE(watch.checkNow(), reloads == 1);
        QCOMPARE(watch.hasPendingReload(), reloads == 1);
        QCOMPARE(watch.reloadDebounce().flush(), reloads == 1);
        QCOMPARE(spy.count(), reloads);
    }

    void aFileEventAsksForAReloadOnItsOwn()
    {
        QTemporaryDir org;
        writeFile(org.filePath("sales/agents.md"), "a");
        OrganizationFolderWatch watch;
        watch.setDelays(20, 20);
        QSignalSpy spy(&watch, &OrganizationFolderWatch::reloadRequested);
        watch.start(org.path());
        writeFile(org.filePath("sales/agents.md"), "bb");
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(!watch.hasPendingReload());
    }

    void burstReloadsOnceAfterTheLastChange()
    {
        QTemporaryDir org;
        writeFile(org.filePath("sales/agents.md"), "a");
        OrganizationFolderWatch watch;
        watch.setDelays(kNever, 300);
        watch.reloadDebounce().hold();
        QSignalSpy spy(&watch, &OrganizationFolderWatch::reloadRequested);
        watch.start(org.path());
        for (int i = 0; i < 5; ++i) {
            writeFile(org.filePath("sales/agents.md"), QByteArray(i + 2, 'x'));
            QVERIFY(watch.checkNow());
            QCOMPARE(spy.count(), 0); // each change pushes the reload on
        }
        QVERIFY(watch.reloadDebounce().flush());
        QCOMPARE(spy.count(), 1);
        QVERIFY(!watch.checkNow()); // nothing changed since
        QVERIFY(!watch.reloadDebounce().flush());
        QCOMPARE(spy.count(), 1);
    }

    void stopCancelsThePendingReload()
    {
        QTemporaryDir org;
        writeFile(org.filePath("a.md"), "a");
        OrganizationFolderWatch watch;
        watch.setDelays(kNever, 200);
        watch.reloadDebounce().hold();
        QSignalSpy spy(&watch, &OrganizationFolderWatch::reloadRequested);
        watch.start(org.path());
        writeFile(org.filePath("a.md"), "bb");
        QVERIFY(watch.checkNow());
        QVERIFY(watch.hasPendingReload());
        watch.stop();
        QVERIFY(!watch.hasPendingReload());
        QVERIFY(!watch.reloadDebounce().flush());
        QCOMPARE(spy.count(), 0);
        QVERIFY(!watch.isWatching());
        QVERIFY(!watch.checkNow());
    }

    void diagnosticsReportAppearsAndDisappears()
    {
        QTemporaryDir project;
        const QString report = RoutineDiagnosticsReport::reportPath(project.path());
        QCOMPARE(report, project.filePath(".velmo/routine-diagnostics.md"));
        const QString routineFile = project.filePath(".velmo/organization/sales/routines/weekly.md");
        RoutineDiagnosticsReport::update({finding(routineFile, RoutineDiagnostic::Severity::error),
                                          finding(routineFile, RoutineDiagnostic::Severity::warning)},
                                         project.path());
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        QVERIFY(text.startsWith("# Routine diagnostics\n\n1 error(s), 1 warning(s)\n\n"));
        QVERIFY(text.contains("- **error** `missingCadence` .velmo/organization/sales/routines/weekly.md: No cadence. Fix: Add one.\n"));

        RoutineDiagnosticsReport::update({}, project.path());
        QVERIFY(!QFile::exists(report));
        // Without a project folder nothing is written anywhere, not even beside the working directory.
        QTemporaryDir elsewhere;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        RoutineDiagnosticsReport::update({finding(routineFile, RoutineDiagnostic::Severity::error)}, QString());
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QVERIFY(!QFile::exists(RoutineDiagnosticsReport::reportPath(QString())));
    }
};

VELMO_TEST_MAIN(TestOrganizationWatch)
#include "tst_organization_watch.moc"
