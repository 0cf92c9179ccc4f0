#include "agents/sessions/OrganizationFolderWatch.h"
#include "agents/sessions/RoutineDiagnosticsReport.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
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

    void changes()
    {
        QFETCH(QString, file);
        QFETCH(int, reloads);
        QTemporaryDir org;
        writeFile(org.filePath("sales/routines/weekly.md"), "# Routine: Weekly\n");
        OrganizationFolderWatch watch;
        watch.setDelays(50, 150);
        QSignalSpy spy(&watch, &OrganizationFolderWatch::reloadRequested);
        watch.start(org.path());
        writeFile(org.filePath(file), "changed\n");
        QTest::qWait(600);
        QCOMPARE(spy.count(), reloads);
    }

    void burstReloadsOnceAfterTheLastChange()
    {
        QTemporaryDir org;
        writeFile(org.filePath("sales/agents.md"), "a");
        OrganizationFolderWatch watch;
        watch.setDelays(30, 300);
        QSignalSpy spy(&watch, &OrganizationFolderWatch::reloadRequested);
        watch.start(org.path());
        for (int i = 0; i < 5; ++i) {
            writeFile(org.filePath("sales/agents.md"), QByteArray(i + 2, 'x'));
            QTest::qWait(100);
        }
        QCOMPARE(spy.count(), 0); // still within the debounce of the last write
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
        QTest::qWait(500);
        QCOMPARE(spy.count(), 1);
    }

    void stopCancelsThePendingReload()
    {
        QTemporaryDir org;
        writeFile(org.filePath("a.md"), "a");
        OrganizationFolderWatch watch;
        watch.setDelays(20, 200);
        QSignalSpy spy(&watch, &OrganizationFolderWatch::reloadRequested);
        watch.start(org.path());
        writeFile(org.filePath("a.md"), "bb");
        QTRY_VERIFY(watch.hasPendingReload());
        watch.stop();
        QTest::qWait(400);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!watch.isWatching());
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
        // Without a project folder nothing is written anywhere.
        RoutineDiagnosticsReport::update({finding(routineFile, RoutineDiagnostic::Severity::error)}, QString());
    }
};

VELMO_TEST_MAIN(TestOrganizationWatch)
#include "tst_organization_watch.moc"
