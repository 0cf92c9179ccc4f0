// Resolving paths and opening files along them on a real folder: what has no
// resolved form, and what a link swapped in after resolving cannot reach.
#include "platform/ResolvedPath.h"
#include "support/OverlongLink.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace velmo;
using Failure = ResolvedFile::Failure;
Q_DECLARE_METATYPE(velmo::ResolvedFile::Failure)

class TestResolvedPath : public QObject {
    Q_OBJECT
private slots:
    // {dir} is the sandbox; "in" holds a file, "link" leads to "out".
    void resolves_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");         // empty: none
        QTest::addColumn<QString>("allowingMissing");  // empty: none
        QTest::newRow("file") << "{dir}/in/a.txt" << "{dir}/in/a.txt" << "{dir}/in/a.txt";
        QTest::newRow("through a link") << "{dir}/link/b.txt" << "{dir}/out/b.txt" << "{dir}/out/b.txt";
        QTest::newRow("missing below a link") << "{dir}/link/new/c.txt" << "" << "{dir}/out/new/c.txt";
        QTest::newRow("dangling link") << "{dir}/dangling/c.txt" << "" << "";
        QTest::newRow("past the longest path") << "{dir}/in/{overlong}/b.txt" << "" << "";
        QTest::newRow("NUL") << QString("{dir}/in/a.txt") + QChar(0) + "/../a.txt" << "" << "";
    }
    void resolves()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QFETCH(QString, allowingMissing);
        QTemporaryDir sandbox;
        const QString dir = QFileInfo(sandbox.path()).canonicalFilePath();
        test::writeFile(dir + "/in/a.txt", "a");
        test::writeFile(dir + "/out/b.txt", "b");
        QVERIFY(QFile::link(dir + "/out", dir + "/link"));
        QVERIFY(QFile::link(dir + "/gone", dir + "/dangling"));
        const QString overlong = test::overlongLinkOut(dir + "/in", dir + "/out");
        QVERIFY(!overlong.isEmpty());
        QVERIFY(QFileInfo::exists(dir + "/in/" + overlong + "/b.txt")); // the kernel gets there
        auto fill = [&](QString text) { return text.replace("{dir}", dir).replace("{overlong}", overlong); };
        QCOMPARE(resolvedPath(fill(path)).value_or(QString()), fill(resolved));
        QCOMPARE(resolvedPathAllowingMissing(fill(path)).value_or(QString()), fill(allowingMissing));
    }

    // A resolved path opens only while every part of it is still no link,
    // and only a regular file opens, at once.
    void opensOnlyAlongTheResolvedPath_data()
    {
        QTest::addColumn<QString>("change"); // what happens after resolving
        QTest::addColumn<Failure>("failure");
        QTest::newRow("nothing") << "" << Failure::none;
        QTest::newRow("folder swapped for a link") << "swap folder" << Failure::tooManyLinks;
        QTest::newRow("file swapped for a link") << "swap file" << Failure::tooManyLinks;
        QTest::newRow("file removed") << "remove" << Failure::notFound;
        QTest::newRow("file swapped for a FIFO") << "fifo" << Failure::notRegular;
    }
    void opensOnlyAlongTheResolvedPath()
    {
        QFETCH(QString, change);
        QFETCH(Failure, failure);
        QTemporaryDir sandbox;
        const QString dir = QFileInfo(sandbox.path()).canonicalFilePath();
        test::writeFile(dir + "/in/sub/a.txt", "inside");
        test::writeFile(dir + "/out/a.txt", "outside");
        const QString path = *resolvedPath(dir + "/in/sub/a.txt");
        if (change == "swap folder") {
            QVERIFY(QDir(dir + "/in/sub").removeRecursively());
            QVERIFY(QFile::link(dir + "/out", dir + "/in/sub"));
        } else if (change == "swap file") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(dir + "/out/a.txt", path));
        } else if (change == "remove") {
            QVERIFY(QFile::remove(path));
        } else if (change == "fifo") {
            QVERIFY(QFile::remove(path));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        const ResolvedFile file = ResolvedFile::open(path);
        QCOMPARE(file.failure(), failure);
        QCOMPARE(file.isOpen(), failure == Failure::none);
        if (file.isOpen())
            QCOMPARE(*file.readAtMost(100), QByteArray("inside"));
    }
};

QTEST_MAIN(TestResolvedPath)
#include "tst_resolved_path.moc"
