// The one rule for where a workspace files its threads and which paths it
// reads them from, in every state of its folder.
#include "OrgFixture.h"
#include "organization/ThreadPaths.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestThreadPaths : public QObject {
    Q_OBJECT
private slots:
    // "{F}" stands for the project folder, "{O}" for its organization folder.
    void pathsOfAWorkspace_data()
    {
        QTest::addColumn<bool>("hasFolder");
        QTest::addColumn<QString>("organizationOnDisk");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("filed");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("no folder") << false << "" << "" << "" << QStringList{""};
        QTest::newRow("empty folder, default organization") << true << "" << "" << "{F}" << QStringList{"{F}", ""};
        QTest::newRow("organization run") << true << ".velmo/organization" << ".velmo/organization" << "{O}"
                                          << QStringList{"{O}", "{F}", ""};
        QTest::newRow("older organization folder run") << true << "velmo-org" << "velmo-org" << "{O}"
                                                       << QStringList{"{O}", "{F}", ""};
        // An organization without agents runs as the default one.
        QTest::newRow("organization on disk, default organization") << true << ".velmo/organization" << "" << "{F}"
                                                                    << QStringList{"{F}", "{O}", ""};
    }

    void pathsOfAWorkspace()
    {
        QFETCH(bool, hasFolder);
        QFETCH(QString, organizationOnDisk);
        QFETCH(QString, runs);
        QFETCH(QString, filed);
        QFETCH(QStringList, read);
        test::OrgFixture project;
        const QString folder = project.path();
        const QString organization = organizationOnDisk.isEmpty() ? QString() : project.mkdir(organizationOnDisk);
        const auto spelled = [&](QString path) {
            return path.replace("{F}", folder).replace("{O}", organization);
        };
        for (QString& path : read)
            path = spelled(path);

        const ThreadPaths paths = ThreadPaths::of(hasFolder ? std::optional(folder) : std::nullopt,
            runs.isEmpty() ? std::nullopt : std::optional(project.path(runs)));
        QCOMPARE(paths.filed, spelled(filed));
        QCOMPARE(paths.read, read);
        for (const QString& path : read)
            QVERIFY(paths.reads(path));
        QVERIFY(!paths.reads(QStringLiteral("/elsewhere")));
    }
};

VELMO_TEST_MAIN(TestThreadPaths)
#include "tst_thread_paths.moc"
