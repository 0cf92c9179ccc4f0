// Our Trash must be readable by other freedesktop trash tools: checked with trash-cli.
#include "platform/Trash.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace velmo;

namespace {

QString makeFile(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    file.open(QIODevice::WriteOnly);
    file.write("data");
    return file.fileName();
}

QString trashList()
{
    QProcess list;
    list.start(QStringLiteral("trash-list"), {});
    list.waitForFinished(20000);
    return QString::fromUtf8(list.readAllStandardOutput());
}

} // namespace

class TestTrash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
            QFAIL("trash-cli is not installed (scripts/setup installs it)");
    }

    void infoPathIsPercentEncoded()
    {
        QCOMPARE(Trash::encodeInfoPath(QStringLiteral("/home/a b/100%/\u00e9.txt")),
            QByteArray("/home/a%20b/100%25/%C3%A9.txt"));
    }

    void trashCliListsWhatWeTrashed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "notes.md";
        QTest::newRow("spaces and percent") << "my 100% draft.txt";
        QTest::newRow("unicode") << QString::fromUtf8("r\u00e9sum\u00e9 \u2014 final.pdf");
        QTest::newRow("newline-free odd chars") << "a#b?c&d=e[1].txt";
    }
    void trashCliListsWhatWeTrashed()
    {
        QFETCH(QString, name);
        const QString folder = QDir::homePath() + QStringLiteral("/project one");
        const QString path = makeFile(folder, name);
        const auto trashed = Trash::moveToTrash(path);
        QVERIFY(trashed);
        QVERIFY(!QFile::exists(path));
        QVERIFY(trashed.value().startsWith(Trash::homeTrashPath() + QStringLiteral("/files/")));
        QVERIFY2(trashList().contains(path), qPrintable(trashList()));
    }

    void sameNameTwiceKeepsBoth()
    {
        const QString folder = QDir::homePath() + QStringLiteral("/twice");
        const auto first = Trash::moveToTrash(makeFile(folder, QStringLiteral("same.txt")));
        const auto second = Trash::moveToTrash(makeFile(folder, QStringLiteral("same.txt")));
        QVERIFY(first && second);
        QVERIFY(first.value() != second.value());
        QVERIFY(QFile::exists(first.value()) && QFile::exists(second.value()));
        QCOMPARE(trashList().count(folder + QStringLiteral("/same.txt")), 2);
    }

    void foldersGoWhole()
    {
        const QString folder = QDir::homePath() + QStringLiteral("/tree");
        makeFile(folder + QStringLiteral("/sub"), QStringLiteral("leaf.txt"));
        const auto trashed = Trash::moveToTrash(folder);
        QVERIFY(trashed);
        QVERIFY(QFile::exists(trashed.value() + QStringLiteral("/sub/leaf.txt")));
    }

    void missingItemFails()
    {
        const auto trashed = Trash::moveToTrash(QDir::homePath() + QStringLiteral("/nothing-here"));
        QVERIFY(!trashed);
        QCOMPARE(trashed.error(), TrashError::itemMissing);
    }
};

VELMO_TEST_MAIN(TestTrash)
#include "tst_trash.moc"
