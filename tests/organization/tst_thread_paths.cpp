// The one rule for which workspace owns a thread record, where it files it,
// which records it moves to its path as it opens, and which it offers to
// restore, in every state of its folder.
#include "OrgFixture.h"
#include "organization/ThreadPaths.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestThreadPaths : public QObject {
    Q_OBJECT
private slots:
    // "{F}" stands for the project folder, "{O}" for .velmo/organization in
    // it and "{L}" for the older velmo-org.
    void pathsOfAWorkspace_data()
    {
        QTest::addColumn<bool>("hasFolder");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("filed");
        QTest::addColumn<QStringList>("older");
        QTest::newRow("no folder") << false << "" << "" << QStringList{};
        QTest::newRow("folder, default organization") << true << "" << "{F}" << QStringList{"{O}", "{L}"};
        QTest::newRow("organization run") << true << ".velmo/organization" << "{O}" << QStringList{"{F}", "{L}"};
        QTest::newRow("older organization folder run") << true << "velmo-org" << "{L}" << QStringList{"{F}", "{O}"};
        QTest::newRow("organization in the folder itself") << true << "." << "{F}" << QStringList{"{O}", "{L}"};
    }

    void pathsOfAWorkspace()
    {
        QFETCH(bool, hasFolder);
        QFETCH(QString, runs);
        QFETCH(QString, filed);
        QFETCH(QStringList, older);
        test::OrgFixture project;
        const QString folder = project.path();
        const auto spelled = [&](QString path) {
            return path.replace("{F}", folder)
                .replace("{O}", QDir(folder).filePath(".velmo/organization"))
                .replace("{L}", QDir(folder).filePath("velmo-org"));
        };
        for (QString& path : older)
            path = spelled(path);

        const ThreadPaths paths = ThreadPaths::of(hasFolder ? std::optional(folder) : std::nullopt,
            runs.isEmpty() ? std::nullopt : std::optional(runs == "." ? folder : QDir(folder).filePath(runs)));
        QCOMPARE(paths.filed, spelled(filed));
        QCOMPARE(paths.older, older);
        QCOMPARE(paths.hasFolder, hasFolder);
        QVERIFY(paths.owns(paths.filed));
        for (const QString& path : older + QStringList{QStringLiteral("/elsewhere")})
            QVERIFY(!paths.owns(path));
        QCOMPARE(paths.owns(QString()), !hasFolder);
    }

    // Archived Chats and /resume: the workspace's own archived records, and
    // in a folder every record filed under "" (which it never restores live).
    void offeredRecords_data()
    {
        QTest::addColumn<bool>("hasFolder");
        QTest::addColumn<QString>("filedUnder");
        QTest::addColumn<bool>("isArchived");
        QTest::addColumn<bool>("offered");
        QTest::newRow("own archived") << true << "{F}" << true << true;
        QTest::newRow("own live") << true << "{F}" << false << false;
        QTest::newRow("no folder's, archived, in a folder") << true << "" << true << true;
        QTest::newRow("no folder's, live, in a folder") << true << "" << false << true;
        QTest::newRow("another folder's archived") << true << "/elsewhere" << true << false;
        QTest::newRow("no folder's archived, with no folder") << false << "" << true << true;
        QTest::newRow("no folder's live, with no folder") << false << "" << false << false;
        QTest::newRow("a folder's archived, with no folder") << false << "{F}" << true << false;
    }

    void offeredRecords()
    {
        QFETCH(bool, hasFolder);
        QFETCH(QString, filedUnder);
        QFETCH(bool, isArchived);
        QFETCH(bool, offered);
        test::OrgFixture project;
        const ThreadPaths paths = ThreadPaths::of(hasFolder ? std::optional(project.path()) : std::nullopt, std::nullopt);
        QCOMPARE(paths.offers(filedUnder.replace("{F}", project.path()), isArchived), offered);
    }

    // Moving on to another folder: conversations held with no folder go with
    // the workspace, a folder's stay its own.
    void conversationsKeptOnAMove()
    {
        test::OrgFixture a;
        test::OrgFixture b;
        const ThreadPaths none = ThreadPaths::of(std::nullopt, std::nullopt);
        const ThreadPaths inA = ThreadPaths::of(a.path(), std::nullopt);
        const ThreadPaths inB = ThreadPaths::of(b.path(), std::nullopt);
        QCOMPARE(none.keptOnMoveTo(inB), b.path());
        QCOMPARE(inA.keptOnMoveTo(inB), a.path());
    }
};

VELMO_TEST_MAIN(TestThreadPaths)
#include "tst_thread_paths.moc"
