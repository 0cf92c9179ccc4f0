// The login autostart entry: written and removed under XDG_CONFIG_HOME, a
// foreign entry left alone, odd executable paths quoted so that the desktop
// file validator accepts them and the Exec line unquotes to the same path.
#include "settings/AutostartEntry.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace velmo;

class TestAutostartEntry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void onThenOff();
    void foreignFileKept();
    void executablePaths_data();
    void executablePaths();

private:
    QString readEntry() const;
    QTemporaryDir m_config;
};

void TestAutostartEntry::init()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QFile::remove(AutostartEntry::filePath());
}

QString TestAutostartEntry::readEntry() const
{
    QFile file(AutostartEntry::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestAutostartEntry::onThenOff()
{
    QCOMPARE(AutostartEntry::filePath(), m_config.path() + QStringLiteral("/autostart/org.velmo.Velmo.desktop"));
    QCOMPARE(AutostartEntry::sync(true, QStringLiteral("/opt/velmo/velmo")), AutostartError::none);
    QVERIFY(readEntry().contains(QStringLiteral("Exec=\"/opt/velmo/velmo\"\n")));
    QVERIFY(readEntry().contains(QStringLiteral("\nX-Velmo-Autostart=true\n")));
    // On again replaces our own entry, with the new path.
    QCOMPARE(AutostartEntry::sync(true, QStringLiteral("/usr/bin/velmo")), AutostartError::none);
    QVERIFY(readEntry().contains(QStringLiteral("Exec=\"/usr/bin/velmo\"\n")));
    QCOMPARE(AutostartEntry::sync(false, QStringLiteral("/usr/bin/velmo")), AutostartError::none);
    QVERIFY(!QFile::exists(AutostartEntry::filePath()));
    // Off with nothing there is fine.
    QCOMPARE(AutostartEntry::sync(false, QStringLiteral("/usr/bin/velmo")), AutostartError::none);
}

void TestAutostartEntry::foreignFileKept()
{
    QDir().mkpath(m_config.path() + QStringLiteral("/autostart"));
    const QByteArray mine = "[Desktop Entry]\nType=Application\nName=Velmo\nExec=velmo --quiet\n";
    QFile file(AutostartEntry::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(mine);
    file.close();
    QCOMPARE(AutostartEntry::sync(false, QStringLiteral("/usr/bin/velmo")), AutostartError::foreignFile);
    QCOMPARE(AutostartEntry::sync(true, QStringLiteral("/usr/bin/velmo")), AutostartError::foreignFile);
    QCOMPARE(readEntry().toUtf8(), mine);
}

void TestAutostartEntry::executablePaths_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("execLine");
    QTest::newRow("plain") << "/usr/bin/velmo" << "Exec=\"/usr/bin/velmo\"";
    QTest::newRow("space") << "/home/ann/My Apps/velmo" << "Exec=\"/home/ann/My Apps/velmo\"";
    QTest::newRow("percent") << "/home/ann/100%/velmo" << "Exec=\"/home/ann/100%%/velmo\"";
    QTest::newRow("quote and dollar") << "/home/ann/a\"b$c/velmo" << "Exec=\"/home/ann/a\\\\\"b\\\\$c/velmo\"";
    QTest::newRow("backslash") << "/home/ann/a\\b/velmo" << "Exec=\"/home/ann/a\\\\\\\\b/velmo\"";
}

void TestAutostartEntry::executablePaths()
{
    QFETCH(QString, executable);
    QFETCH(QString, execLine);
    QCOMPARE(AutostartEntry::sync(true, executable), AutostartError::none);
    QVERIFY2(readEntry().contains(execLine + u'\n'), qPrintable(readEntry()));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian desktop-file-utils)");
    QProcess validate;
    validate.start(validator, {AutostartEntry::filePath()});
    QVERIFY(validate.waitForFinished(30000));
    const QString output = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    QVERIFY2(validate.exitCode() == 0, qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("error")), qPrintable(output));
}

VELMO_TEST_MAIN(TestAutostartEntry)
#include "tst_autostart_entry.moc"
