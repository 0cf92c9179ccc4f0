#include "platform/FileService.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmo;

namespace {

void touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestFileService : public QObject {
    Q_OBJECT
private slots:
    void uniqueDestination_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{} << "notes.md" << "notes.md";
        QTest::newRow("first gaps are not reused") << QStringList{"notes.md", "notes-1.md"} << "notes.md" << "notes-2.md";
        QTest::newRow("no extension") << QStringList{"Makefile"} << "Makefile" << "Makefile-1";
        QTest::newRow("only the last extension") << QStringList{"archive.tar.gz"} << "archive.tar.gz" << "archive.tar-1.gz";
        QTest::newRow("hidden file") << QStringList{".env"} << ".env" << ".env-1";
        QTest::newRow("folder taken") << QStringList{"assets/a", "assets-1/a"} << "assets" << "assets-2";
    }
    void uniqueDestination()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& path : existing)
            touch(dir.filePath(path));
        QCOMPARE(FileService::uniqueDestination(name, dir.path()), dir.filePath(expected));
    }

    void moveIntoItsOwnFolderGetsASuffix()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("a.txt")));
        const auto moved = FileService::moveItem(dir.filePath(QStringLiteral("a.txt")), dir.path());
        QVERIFY(moved);
        QCOMPARE(moved.value(), dir.filePath(QStringLiteral("a-1.txt")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.txt"))));
    }

    void copyFolderKeepsContents()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("src/assets/img/logo.svg")), "<svg/>");
        touch(dir.filePath(QStringLiteral("dst/assets/old")));
        touch(dir.filePath(QStringLiteral("dst/assets-1/old")));
        const auto copied = FileService::copyItem(dir.filePath(QStringLiteral("src/assets")), dir.filePath(QStringLiteral("dst")));
        QVERIFY(copied);
        QCOMPARE(copied.value(), dir.filePath(QStringLiteral("dst/assets-2")));
        QFile logo(copied.value() + QStringLiteral("/img/logo.svg"));
        QVERIFY(logo.open(QIODevice::ReadOnly));
        QCOMPARE(logo.readAll(), QByteArray("<svg/>"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("src/assets/img/logo.svg"))));
    }

    void missingSourcesFail()
    {
        QTemporaryDir dir;
        const auto moved = FileService::moveItem(dir.filePath(QStringLiteral("gone")), dir.path());
        QVERIFY(!moved);
        QCOMPARE(moved.error(), FileServiceError::sourceMissing);
        QCOMPARE(FileService::moveToTrash(dir.filePath(QStringLiteral("gone"))).error(), FileServiceError::sourceMissing);
    }

    void trashReturnsTheNewLocation()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("old.txt")), "keep me");
        const auto trashed = FileService::moveToTrash(dir.filePath(QStringLiteral("old.txt")));
        QVERIFY(trashed);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("old.txt"))));
        QFile inTrash(trashed.value());
        QVERIFY(inTrash.open(QIODevice::ReadOnly));
        QCOMPARE(inTrash.readAll(), QByteArray("keep me"));
    }
};

VELMO_TEST_MAIN(TestFileService)
#include "tst_file_service.moc"
