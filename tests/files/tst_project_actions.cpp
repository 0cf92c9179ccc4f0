// The explorer's actions on real folders: containment of drops, agent-created
// files and Trash; the Trash through the freedesktop layout read back by
// trash-cli; the confirmation's count; reveal over D-Bus or the folder.
#include "files/FileManagerReveal.h"
#include "files/viewer/FileViewerViewModel.h"
#include "files/ProjectContainment.h"
#include "files/ProjectViewModel.h"
#include "support/OverlongLink.h"
#include "support/TestFiles.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace velmo;

namespace {

// The file manager stand-in: records each ShowItems call on standard output;
// it never answers for an item named "stalled...".
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        QTextStream(stdout) << "ShowItems " << uris.join(u'|') << " [" << startupId << "]" << Qt::endl;
        if (uris.join(u'|').contains(QLatin1String("/stalled")))
            setDelayedReply(true);
    }
};

// A private session bus with the fake file manager on it, for one test.
struct FileManagerBus {
    QProcess daemon;
    QProcess fake;
    QByteArray oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    bool start()
    {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForReadyRead(5000))
            return false;
        const QByteArray address = daemon.readLine().trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address));
        fake.setProcessEnvironment(env);
        fake.start(QCoreApplication::applicationFilePath(), {"--fake-file-manager"});
        if (!fake.waitForReadyRead(5000)) // "ready"
            return false;
        fake.readLine();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }
    ~FileManagerBus()
    {
        fake.kill();
        fake.waitForFinished();
        daemon.kill();
        daemon.waitForFinished();
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldAddress);
    }
};

// A stand-in xdg-open on PATH that writes what it was asked to open.
struct RecordingOpener {
    QTemporaryDir bin;
    QString record = bin.filePath("opened");
    QByteArray oldPath = qgetenv("PATH");
    RecordingOpener()
    {
        test::writeFile(bin.filePath("xdg-open"), ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n").toUtf8(), true);
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    }
    ~RecordingOpener() { qputenv("PATH", oldPath); }
};

void touch(const QString& path) { test::writeFile(path, "x"); }

bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

} // namespace

class TestProjectActions : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // The Trash and trash-cli both follow XDG_DATA_HOME.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
        QDir().mkpath(m_home.filePath("data"));
    }

    void containment_data()
    {
        QTest::addColumn<QString>("item");  // relative to the sandbox; {root} is the project
        QTest::addColumn<bool>("inside");   // strictly inside the project
        QTest::newRow("file inside") << "p/proj/a.txt" << true;
        QTest::newRow("sibling with the same prefix") << "p/proj-old/a.txt" << false;
        QTest::newRow("dot-dot out") << "p/proj/../proj-old/a.txt" << false;
        QTest::newRow("link leading out") << "p/proj/out/a.txt" << false;
        QTest::newRow("root") << "p/proj" << false;
        QTest::newRow("ancestor") << "p" << false;
        QTest::newRow("not yet written") << "p/proj/new/deep.md" << true;
        // Paths that cannot be resolved are outside, wherever their text points.
        QTest::newRow("link out past the longest path") << "p/proj/{overlong}/a.txt" << false;
        QTest::newRow("dangling link") << "p/proj/dangling/a.txt" << false;
        QTest::newRow("NUL in the name") << QString("p/proj/a.txt") + QChar(0) + "x" << false;
    }
    void containment()
    {
        QFETCH(QString, item);
        QFETCH(bool, inside);
        QTemporaryDir dir;
        touch(dir.filePath("p/proj/a.txt"));
        touch(dir.filePath("p/proj-old/a.txt"));
        QVERIFY(QFile::link(dir.filePath("p/proj-old"), dir.filePath("p/proj/out")));
        QVERIFY(QFile::link(dir.filePath("p/gone"), dir.filePath("p/proj/dangling")));
        const QString root = dir.filePath("p/proj");
        const QString overlong = test::overlongLinkOut(root, dir.filePath("p/proj-old"));
        QVERIFY(!overlong.isEmpty());
        QVERIFY(QFileInfo::exists(root + "/" + overlong + "/a.txt")); // the kernel gets there
        const QString path = dir.filePath(QString(item).replace("{overlong}", overlong));
        QCOMPARE(ProjectContainment::isStrictlyInside(path, root), inside);

        // Agent-created file: marked only when inside.
        ProjectViewModel model;
        model.setProjectFolder(root);
        model.handleAgentCreatedFile(path);
        QCOMPARE(model.touchRecency(path).has_value(), inside);

        // Trash: refused outside (and for the root and its ancestors).
        if (!inside) {
            QSignalSpy done(&model, &ProjectViewModel::deleteFinished);
            model.deleteNode(path);
            QCOMPARE(done.size(), 1);
            QCOMPARE(done[0][0].toBool(), false);
            QVERIFY(QFileInfo::exists(path) || !QFileInfo::exists(QDir::cleanPath(path)));
        }
    }

    // A drop of the project folder, an ancestor or a folder into its own child is refused.
    void dropsNeverNestAFolderInItself_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("root into a subfolder") << "p/proj" << "p/proj/sub";
        QTest::newRow("ancestor into a subfolder") << "p" << "p/proj/sub";
        QTest::newRow("folder into its child") << "p/proj/sub" << "p/proj/sub/child";
    }
    void dropsNeverNestAFolderInItself()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QTemporaryDir dir;
        touch(dir.filePath("p/proj/sub/child/x"));
        ProjectViewModel model;
        model.setProjectFolder(dir.filePath("p/proj"));
        QSignalSpy finished(&model, &ProjectViewModel::dropFinished);
        QVERIFY(model.handleDrop({QUrl::fromLocalFile(dir.filePath(source))}, dir.filePath(target)));
        QVERIFY(finished.wait());
        QCOMPARE(finished[0][0].toBool(), false);
        QVERIFY(!QFileInfo::exists(dir.filePath(target) + "/" + QFileInfo(dir.filePath(source)).fileName()));
    }

    void dropsMoveInsideAndCopyFromOutside()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("proj");
        touch(root + "/a/inner.txt");
        touch(root + "/b/keep.txt");
        touch(dir.filePath("outside.txt"));
        ProjectViewModel model;
        model.setProjectFolder(root);
        QSignalSpy finished(&model, &ProjectViewModel::dropFinished);
        QVERIFY(!model.handleDrop({QUrl::fromLocalFile(dir.filePath("outside.txt"))}, root + "/b/keep.txt"));
        QVERIFY(model.handleDrop({QUrl::fromLocalFile(root + "/a/inner.txt"), QUrl::fromLocalFile(dir.filePath("outside.txt")),
                                  QUrl::fromLocalFile(root + "/b/keep.txt")},
                                 root + "/b"));
        QVERIFY(finished.wait());
        QCOMPARE(finished[0][0].toBool(), true);
        QVERIFY(!QFileInfo::exists(root + "/a/inner.txt"));
        QVERIFY(QFileInfo::exists(root + "/b/inner.txt"));
        QVERIFY(QFileInfo::exists(dir.filePath("outside.txt")));
        QVERIFY(QFileInfo::exists(root + "/b/outside.txt"));
        // Dropped on its own folder: nothing happens (no keep-1.txt).
        QVERIFY(!QFileInfo::exists(root + "/b/keep-1.txt"));
        QVERIFY(model.expandedNodes().contains(root + "/b"));
    }

    // A drop that fails says why until the next one: the refresh that follows
    // it keeps the text, whatever went wrong.
    void aFailedDropSaysWhy_data()
    {
        QTest::addColumn<QString>("dropped"); // a web address, else a path under the project's parent
        QTest::addColumn<QString>("why");
        QTest::newRow("a web address") << "https://example.com/page" << "Only local files can be dropped";
        QTest::newRow("the project folder into itself") << "proj" << "A folder cannot be moved into itself";
    }
    void aFailedDropSaysWhy()
    {
        QFETCH(QString, dropped);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString root = dir.filePath("proj");
        touch(root + "/sub/a.txt");
        ProjectViewModel model;
        model.setProjectFolder(root);
        const QUrl url = dropped.contains("://") ? QUrl(dropped) : QUrl::fromLocalFile(dir.filePath(dropped));
        QSignalSpy finished(&model, &ProjectViewModel::dropFinished);
        QVERIFY(model.handleDrop({url}, root + "/sub"));
        QVERIFY(finished.wait());
        QCOMPARE(finished[0][0].toBool(), false);
        QCOMPARE(model.errorText(), why);
        model.refresh();
        QCOMPARE(model.errorText(), why);
        QVERIFY(model.handleDrop({QUrl::fromLocalFile(root + "/sub/a.txt")}, root));
        QCOMPARE(model.errorText(), QString());
        QVERIFY(finished.wait());
        QCOMPARE(model.errorText(), QString());
    }

    // A drop's failure that lands after another project folder showed (a
    // workspace switch, a folder chosen) is the folder left's: the explorer
    // keeps saying nothing.
    void aLateFailureIsNotShownForAnotherFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("proj");
        touch(root + "/sub/a.txt");
        touch(dir.filePath("other/b.txt"));
        ProjectViewModel model;
        model.setProjectFolder(root);
        QSignalSpy finished(&model, &ProjectViewModel::dropFinished);
        QVERIFY(model.handleDrop({QUrl("https://example.com/page")}, root + "/sub"));
        model.setProjectFolder(dir.filePath("other"));
        QVERIFY(finished.wait());
        QCOMPARE(model.errorText(), QString());
    }

    void specialFilesAreNotCopied()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("proj");
        QDir().mkpath(root);
        const QString fifo = dir.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ProjectViewModel model;
        model.setProjectFolder(root);
        QSignalSpy finished(&model, &ProjectViewModel::dropFinished);
        QVERIFY(model.handleDrop({QUrl::fromLocalFile(fifo)}, root));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished[0][0].toBool(), false);
        QVERIFY(!QFileInfo::exists(root + "/pipe"));
    }

    void trashGoesWhereTrashCliFindsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << "my notes.md";
        QTest::newRow("percent") << "100% done.txt";
        QTest::newRow("newline") << "two\nlines.txt";
    }
    void trashGoesWhereTrashCliFindsIt()
    {
        if (QStandardPaths::findExecutable("trash-list").isEmpty())
            QSKIP("trash-cli is not installed");
        QFETCH(QString, name);
        QTemporaryDir dir(m_home.filePath("work-XXXXXX"));
        const QString root = dir.filePath("proj");
        const QString path = root + "/docs/" + name;
        test::writeFile(path, "bytes\x01\x02 that must survive");
        ProjectViewModel model;
        model.setProjectFolder(root);
        QSignalSpy done(&model, &ProjectViewModel::deleteFinished);
        model.deleteNode(path);
        QVERIFY(done.wait());
        QCOMPARE(done[0][0].toBool(), true);
        QVERIFY(!QFileInfo::exists(path));

        QProcess list;
        list.start("trash-list", {});
        QVERIFY(list.waitForFinished());
        QVERIFY2(QString::fromUtf8(list.readAllStandardOutput()).contains(" " + path + "\n"), qPrintable(path));

        QProcess restore;
        restore.start("trash-restore", {path});
        restore.write("0\n");
        restore.closeWriteChannel();
        QVERIFY(restore.waitForFinished());
        QCOMPARE(test::readFile(path), QByteArray("bytes\x01\x02 that must survive"));
    }

    // The confirmation counts what is really in the folder, hidden entries
    // included, whatever the search shows.
    void trashConfirmationCountsRealContents()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("proj");
        touch(root + "/docs/readme.md");
        touch(root + "/docs/.hidden");
        touch(root + "/docs/.git/HEAD");
        touch(root + "/docs/sub/deep.txt");
        ProjectViewModel model;
        model.setProjectFolder(root);
        QSignalSpy loaded(&model, &ProjectViewModel::loadFinished);
        model.refresh();
        QVERIFY(loaded.wait());
        model.setSearchQuery("readme");
        QSignalSpy state(&model, &ProjectViewModel::deleteStateChanged);
        model.requestDelete(root + "/docs");
        QVERIFY(waitFor([&] { return model.showDeleteConfirmation(); }));
        QCOMPARE(model.deleteTitle(), "Move \"docs\" to Trash?");
        QCOMPARE(model.deleteMessage(), "This folder contains 6 item(s). You can recover it from the Trash.");
        model.cancelDelete();
        QVERIFY(model.nodeToDelete().isEmpty());
        QVERIFY(QFileInfo::exists(root + "/docs"));
    }

    void trashMessages_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("file") << false << 0 << "You can recover this item from the Trash.";
        QTest::newRow("empty folder") << true << 0 << "You can recover this item from the Trash.";
        QTest::newRow("three") << true << 3 << "This folder contains 3 item(s). You can recover it from the Trash.";
        QTest::newRow("past the cap") << true << -1
                                      << "This folder contains more than 10,000 item(s). You can recover it from the Trash.";
    }
    void trashMessages()
    {
        QFETCH(bool, folder);
        QFETCH(int, count);
        QFETCH(QString, message);
        QCOMPARE(ProjectViewModel::deleteMessageFor(folder, count), message);
    }

    void countStopsAtTheCap()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 12; ++i)
            touch(dir.filePath(QStringLiteral("f%1").arg(i)));
        QCOMPARE(ProjectViewModel::countContents(dir.path(), 20), 12);
        QCOMPARE(ProjectViewModel::countContents(dir.path(), 10), -1);
    }

    void agentWritesAreDebouncedAndRevealed()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("proj");
        touch(root + "/a/b/first.md");
        touch(root + "/a/b/second.md");
        ProjectViewModel model;
        model.setProjectFolder(root);
        QSignalSpy loaded(&model, &ProjectViewModel::loadFinished);
        model.refresh();
        QVERIFY(loaded.wait());
        loaded.clear();
        model.handleAgentCreatedFile(root + "/a/b/first.md");
        QTest::qWait(100);
        model.handleAgentCreatedFile(root + "/a/b/second.md");
        QVERIFY(waitFor([&] { return model.selectedFilePath() == root + "/a/b/second.md"; }));
        QCOMPARE(loaded.size(), 1);
        QVERIFY(model.expandedNodes().contains(root + "/a"));
        QVERIFY(model.expandedNodes().contains(root + "/a/b"));
        QVERIFY(!model.expandedNodes().contains(root + "/a/b/second.md"));
        QVERIFY(model.touchRecency(root + "/a/b/first.md").has_value());
    }

    void recency_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<int>("recency");
        QTest::newRow("30 s") << 30 << int(TouchRecency::underOneMinute);
        QTest::newRow("4 min") << 240 << int(TouchRecency::underFiveMinutes);
        QTest::newRow("10 min") << 600 << int(TouchRecency::underFifteenMinutes);
        QTest::newRow("50 min") << 3000 << int(TouchRecency::underOneHour);
        QTest::newRow("61 min") << 3660 << -1;
    }
    void recency()
    {
        QFETCH(int, ageSeconds);
        QFETCH(int, recency);
        QTemporaryDir dir;
        QDateTime clock = QDateTime::currentDateTime();
        ProjectViewModel model;
        model.setClock([&clock] { return clock; });
        model.setProjectFolder(dir.path());
        model.handleAgentCreatedFile(dir.filePath("x.md"));
        clock = clock.addSecs(ageSeconds);
        const auto got = model.touchRecency(dir.filePath("x.md"));
        QCOMPARE(got ? int(*got) : -1, recency);
        if (recency < 0) {
            clock = clock.addSecs(-ageSeconds);
            QVERIFY(!model.touchRecency(dir.filePath("x.md"))); // the record is gone
        }
    }

    void routineFilesAreFoundRelativeToTheOrganization()
    {
        ProjectViewModel model;
        QVERIFY(!model.isRoutineFile("/p/org/knowledge/routines/daily.md"));
        model.setOrganizationFolder("/p/org");
        QVERIFY(model.isRoutineFile("/p/org/knowledge/routines/daily.md"));
        QVERIFY(model.isRoutineFile("/p/org/sales/knowledge/routines/Weekly.MD"));
        QVERIFY(!model.isRoutineFile("/p/org/knowledge/routines/notes.txt"));
        QVERIFY(!model.isRoutineFile("/home/knowledge/routines/daily.md"));
        QSignalSpy run(&model, &ProjectViewModel::routineRunRequested);
        model.runRoutine("/p/org/knowledge/routines/daily.md");
        model.runRoutine("/p/org/knowledge/routines/daily.md"); // pending: not again
        QCOMPARE(run.size(), 1);
        QVERIFY(model.isRoutineBusy("/p/org/knowledge/routines/daily.md"));
        model.setRoutineBusy("/p/org/knowledge/routines/daily.md", false);
        model.runRoutine("/p/org/knowledge/routines/daily.md");
        QCOMPARE(run.size(), 2);
    }

    void revealAsksTheFileManager()
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            QSKIP("dbus-daemon is not installed");
        FileManagerBus bus;
        QVERIFY(bus.start());
        QTemporaryDir dir;
        const QString path = dir.filePath("a b%.txt");
        touch(path);
        std::optional<RevealOutcome> taken;
        FileManagerReveal::reveal(path, [&](RevealOutcome t) { taken = t; });
        QTRY_VERIFY(taken.has_value());
        QCOMPARE(*taken, RevealOutcome::shownByFileManager);
        QVERIFY(bus.fake.canReadLine() || bus.fake.waitForReadyRead(5000));
        QCOMPARE(QString::fromUtf8(bus.fake.readLine()).trimmed(),
                 "ShowItems " + QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + " []");

        // A file manager that takes the call and never answers: the reveal
        // returns at once, and after the time-out the folder opens instead.
        RecordingOpener opener;
        const QString stalledPath = dir.filePath("stalled.txt");
        touch(stalledPath);
        taken.reset();
        FileManagerReveal::reveal(stalledPath, [&](RevealOutcome t) { taken = t; });
        QVERIFY(!taken.has_value()); // returned without the answer
        QTRY_VERIFY_WITH_TIMEOUT(taken.has_value(), FileManagerReveal::kAnswerLimitMs + 5000);
        QCOMPARE(*taken, RevealOutcome::folderOpened);
        QVERIFY(waitFor([&] { return QFileInfo::exists(opener.record) && !test::readFile(opener.record).isEmpty(); }));
        QCOMPARE(test::readFile(opener.record).trimmed(), QFile::encodeName(dir.path()));
    }

    void revealFallsBackToTheFolder()
    {
        RecordingOpener opener;
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        QTemporaryDir dir;
        const QString path = dir.filePath("script.sh");
        touch(path);
        std::optional<RevealOutcome> taken;
        FileManagerReveal::reveal(path, [&](RevealOutcome t) { taken = t; });
        QTRY_VERIFY(taken.has_value());
        QCOMPARE(*taken, RevealOutcome::folderOpened);
        QVERIFY(waitFor([&] { return QFileInfo::exists(opener.record) && !test::readFile(opener.record).isEmpty(); }));
        QCOMPARE(test::readFile(opener.record).trimmed(), QFile::encodeName(dir.path()));
    }

    // No file manager on the bus and an opener that can open nothing (as
    // xdg-open without a handler ends): "Show in File Manager" in the
    // explorer and in the file viewer says so, naming the folder.
    void revealWithNothingToOpenTheFolderSaysSo()
    {
        RecordingOpener opener;
        test::writeFile(opener.bin.filePath("xdg-open"), "#!/bin/sh\nexit 3\n", true);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.md");
        touch(path);
        const QString told = FileManagerReveal::failureText(path);
        QVERIFY(told.contains(dir.path()));

        ProjectViewModel explorer;
        explorer.setProjectFolder(dir.path());
        explorer.reveal(path);
        QVERIFY2(waitFor([&] { return explorer.errorText() == told; }),
                 qPrintable("the explorer says: \"" + explorer.errorText() + "\""));

        FileViewerViewModel viewer(path, dir.path());
        viewer.revealInFileManager();
        QVERIFY2(waitFor([&] { return viewer.revealFailure() == told; }),
                 qPrintable("the file viewer says: \"" + viewer.revealFailure() + "\""));
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--fake-file-manager") == 0) {
        QCoreApplication app(argc, argv);
        FakeFileManager manager;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerService("org.freedesktop.FileManager1")
            || !bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots))
            return 1;
        QTextStream(stdout) << "ready" << Qt::endl;
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestProjectActions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_project_actions.moc"
