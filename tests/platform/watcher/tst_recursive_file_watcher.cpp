// The recursive folder watcher on a real temporary tree.
#include "platform/RecursiveFileWatcher.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmo;
using namespace std::chrono_literals;

namespace {

void writeFile(const QString& path, const QByteArray& content, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(mode));
    file.write(content);
}

// Every path reported until `path` shows up (or the wait ends).
QStringList waitFor(QSignalSpy& spy, const QString& path)
{
    QStringList seen;
    for (int round = 0; round < 50 && !seen.contains(path); ++round) {
        if (spy.isEmpty() && !spy.wait(200))
            continue;
        while (!spy.isEmpty())
            seen += spy.takeFirst().at(0).toStringList();
    }
    return seen;
}

} // namespace

class TestRecursiveFileWatcher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startErrors();
    void seesChanges_data();
    void seesChanges();
    void coalescesABurst();
    void followsRenamedFolders();
    void doesNotFollowLinkedFolders();
    void stopEndsReports();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& relative) const { return QDir(m_dir->path()).filePath(relative); }
};

void TestRecursiveFileWatcher::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(path("tree/existing/deep"));
    writeFile(path("tree/existing/deep/note.md"), "old");
}

void TestRecursiveFileWatcher::startErrors()
{
    RecursiveFileWatcher watcher;
    QCOMPARE(watcher.start(path("missing"), 50ms), WatchError::notAFolder);
    writeFile(path("plain.txt"), "x");
    QCOMPARE(watcher.start(path("plain.txt"), 50ms), WatchError::notAFolder);
    QVERIFY(!watcher.isWatching());
    QVERIFY(!watcher.start(path("tree"), 50ms));
    QCOMPARE(watcher.watchedFolderCount(), 3);
}

void TestRecursiveFileWatcher::seesChanges_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file created") << "create" << "tree/new.md";
    QTest::newRow("rewritten in place") << "rewrite" << "tree/existing/deep/note.md";
    QTest::newRow("appended") << "append" << "tree/existing/deep/note.md";
    QTest::newRow("removed") << "remove" << "tree/existing/deep/note.md";
    QTest::newRow("file in new nested folders") << "nested" << "tree/a/b/c/file.md";
    QTest::newRow("moved in from outside") << "move-in" << "tree/existing/arrived.md";
    QTest::newRow("folder moved in") << "folder-in" << "tree/incoming/inside.md";
    QTest::newRow("saved by rename") << "atomic" << "tree/existing/deep/note.md";
}

void TestRecursiveFileWatcher::seesChanges()
{
    QFETCH(QString, action);
    QFETCH(QString, expected);
    writeFile(path("outside/arrived.md"), "x");
    writeFile(path("outside/incoming/inside.md"), "x");
    RecursiveFileWatcher watcher;
    QSignalSpy spy(&watcher, &RecursiveFileWatcher::changed);
    QVERIFY(!watcher.start(path("tree"), 50ms));

    if (action == "create") {
        writeFile(path("tree/new.md"), "x");
    } else if (action == "rewrite") {
        writeFile(path("tree/existing/deep/note.md"), "new", QIODevice::ReadWrite);
    } else if (action == "append") {
        writeFile(path("tree/existing/deep/note.md"), "more", QIODevice::Append);
    } else if (action == "remove") {
        QVERIFY(QFile::remove(path("tree/existing/deep/note.md")));
    } else if (action == "nested") {
        writeFile(path("tree/a/b/c/file.md"), "x"); // folders and file made at once
    } else if (action == "move-in") {
        QVERIFY(QFile::rename(path("outside/arrived.md"), path("tree/existing/arrived.md")));
    } else if (action == "folder-in") {
        QVERIFY(QDir().rename(path("outside/incoming"), path("tree/incoming")));
    } else if (action == "atomic") {
        writeFile(path("tree/existing/deep/.note.md.tmp"), "saved");
        QVERIFY(::rename(QFile::encodeName(path("tree/existing/deep/.note.md.tmp")).constData(),
                         QFile::encodeName(path("tree/existing/deep/note.md")).constData()) == 0);
    }
    const QStringList seen = waitFor(spy, path(expected));
    QVERIFY2(seen.contains(path(expected)), qPrintable(seen.join(", ")));
}

void TestRecursiveFileWatcher::coalescesABurst()
{
    RecursiveFileWatcher watcher;
    QSignalSpy spy(&watcher, &RecursiveFileWatcher::changed);
    QVERIFY(!watcher.start(path("tree"), 400ms));
    for (int i = 0; i < 5; ++i)
        writeFile(path("tree/existing/deep/note.md"), QByteArray::number(i));
    writeFile(path("tree/other.md"), "x");
    QVERIFY(spy.wait(3000));
    const QStringList paths = spy.takeFirst().at(0).toStringList();
    QCOMPARE(paths, QStringList({path("tree/existing/deep/note.md"), path("tree/other.md")}));
}

void TestRecursiveFileWatcher::followsRenamedFolders()
{
    RecursiveFileWatcher watcher;
    QSignalSpy spy(&watcher, &RecursiveFileWatcher::changed);
    QVERIFY(!watcher.start(path("tree"), 50ms));
    QVERIFY(QDir().rename(path("tree/existing"), path("tree/renamed")));
    waitFor(spy, path("tree/renamed"));
    spy.clear();
    writeFile(path("tree/renamed/deep/later.md"), "x");
    const QStringList seen = waitFor(spy, path("tree/renamed/deep/later.md"));
    QVERIFY2(seen.contains(path("tree/renamed/deep/later.md")), qPrintable(seen.join(", ")));
    QCOMPARE(watcher.watchedFolderCount(), 3);
}

void TestRecursiveFileWatcher::doesNotFollowLinkedFolders()
{
    QDir().mkpath(path("elsewhere"));
    QVERIFY(QFile::link(path("elsewhere"), path("tree/link")));
    RecursiveFileWatcher watcher;
    QSignalSpy spy(&watcher, &RecursiveFileWatcher::changed);
    QVERIFY(!watcher.start(path("tree"), 50ms));
    writeFile(path("elsewhere/secret.md"), "x");
    writeFile(path("tree/marker.md"), "x");
    const QStringList seen = waitFor(spy, path("tree/marker.md"));
    QVERIFY(seen.contains(path("tree/marker.md")));
    QVERIFY(!seen.contains(path("tree/link/secret.md")));
}

void TestRecursiveFileWatcher::stopEndsReports()
{
    RecursiveFileWatcher watcher;
    QSignalSpy spy(&watcher, &RecursiveFileWatcher::changed);
    QVERIFY(!watcher.start(path("tree"), 50ms));
    writeFile(path("tree/one.md"), "x");
    watcher.stop();
    writeFile(path("tree/two.md"), "x");
    QVERIFY(!spy.wait(300));
    QVERIFY(!watcher.isWatching());
}

VELMO_TEST_MAIN(TestRecursiveFileWatcher)
#include "tst_recursive_file_watcher.moc"
