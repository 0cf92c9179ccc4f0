// What the start, and the watcher of an app that died, do with the tool
// groups a dead app recorded: each ends only a real group of this app's
// tools; the start reads the record in one pass over /proc however long it
// is, and says so when the record cannot be written. Groups are handed to a
// recording ender, so a wrong verdict is seen, never sent.
#include "agents/providers/ToolProcessGroups.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace velmo;

namespace {

// The start time (clock ticks since boot) /proc gives the process.
QByteArray startTicks(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return "0";
    const QByteArray text = file.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(19);
}

enum class Leader { ownSession, groupOnly };

// A sleeping process leading its own session (as a tool does) or only its own group.
std::unique_ptr<QProcess> startSleeper(Leader leader)
{
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier([leader] {
        if (leader == Leader::ownSession)
            ::setsid();
        else
            ::setpgid(0, 0);
    });
    process->start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    process->waitForStarted();
    return process;
}

// A pid no process has now: above every one /proc lists.
QList<pid_t> absentPids(int count)
{
    pid_t highest = 0;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        highest = std::max<pid_t>(highest, name.toInt());
    QList<pid_t> pids;
    for (int i = 1; i <= count; ++i)
        pids.append(highest + 1000 + i);
    return pids;
}

// The groups the watcher's own text would end, read from the record as the
// app's death leaves it for it (its input at its end), the kill told to echo.
QList<pid_t> endedByWatcher(const QString& record)
{
    QProcess watcher;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("END"), QStringLiteral("echo"));
    watcher.setProcessEnvironment(environment);
    watcher.setStandardInputFile(QProcess::nullDevice());
    watcher.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(ToolProcessGroups::watcherScript()),
                                              QStringLiteral("velmo-tool-watcher"), record, QString::number(::getpgrp()),
                                              QString::number(::getsid(0))});
    if (!watcher.waitForFinished(30000))
        qFatal("the watcher's text did not end within 30 s");
    QList<pid_t> ended;
    for (const QByteArray& word : watcher.readAllStandardOutput().simplified().split(' '))
        if (word.startsWith('-'))
            ended.append(pid_t(word.mid(1).toInt()));
    return ended;
}

} // namespace

class TestToolProcessGroups : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_file = m_dir->filePath(QStringLiteral("tool-groups"));
        m_ended.clear();
        ToolProcessGroups::shared().setGroupEnder([this](pid_t group) { m_ended.append(group); });
        ToolProcessGroups::shared().setRecordFile(m_file);
    }
    void cleanup()
    {
        ToolProcessGroups::shared().setRecordFile({});
        ToolProcessGroups::shared().endAll();
        ToolProcessGroups::shared().setGroupEnder({});
        ToolProcessGroups::shared().setRecordProblemHandler({});
    }

    void endsOnlyARealGroupOfTheAppsTools_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("byWatcher");
        const QList<std::tuple<const char*, const char*, bool>> rows{
            {"group 0: the app's own group, for kill", "group0", false},
            {"group 1 with init's start: every process", "group1", false},
            {"the app's own group", "ownGroup", false},
            {"the app's own session", "ownSession", false},
            {"a group whose leader started later than recorded", "reused", false},
            {"a group that leads no session of its own", "groupOnly", false},
            {"a tool a dead app left", "tool", true},
            {"a tool that ended, leaving its child in its group", "orphans", true},
        };
        for (const bool byWatcher : {false, true})
            for (const auto& [name, row, ends] : rows)
                QTest::newRow(qPrintable(QString::fromLatin1(byWatcher ? "the watcher as the app dies: " : "the next start: ")
                                         + QString::fromLatin1(name)))
                    << QString::fromLatin1(row) << ends << byWatcher;
    }
    void endsOnlyARealGroupOfTheAppsTools()
    {
        QFETCH(QString, row);
        QFETCH(bool, ends);
        QFETCH(bool, byWatcher);
        std::unique_ptr<QProcess> sleeper;
        pid_t orphan = 0;
        const auto endSleeper = qScopeGuard([&] {
            if (sleeper)
                sleeper->kill();
            if (orphan > 0)
                ::kill(orphan, SIGKILL);
        });
        QByteArray line;
        pid_t group = 0;
        if (row == "group0") {
            line = "0 " + startTicks(::getpid());
        } else if (row == "group1") {
            group = 1;
            line = "1 " + startTicks(1);
        } else if (row == "ownGroup") {
            group = ::getpgrp();
            line = QByteArray::number(group) + ' ' + startTicks(group);
        } else if (row == "ownSession") {
            group = ::getsid(0);
            line = QByteArray::number(group) + ' ' + startTicks(group);
        } else if (row == "orphans") {
            QProcess tool;
            tool.setChildProcessModifier([] { ::setsid(); });
            tool.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60 >/dev/null 2>&1 & echo $!")});
            QVERIFY(tool.waitForStarted());
            group = pid_t(tool.processId());
            const QByteArray ticks = startTicks(group);
            QVERIFY(tool.waitForFinished());
            orphan = pid_t(tool.readAllStandardOutput().trimmed().toInt());
            QVERIFY2(orphan > 0 && ::getpgid(orphan) == group, "the tool's child is not in the tool's group");
            line = QByteArray::number(group) + ' ' + ticks;
        } else {
            sleeper = startSleeper(row == "groupOnly" ? Leader::groupOnly : Leader::ownSession);
            group = pid_t(sleeper->processId());
            QTRY_VERIFY(QString::fromLatin1(startTicks(group)) != "0");
            const QByteArray ticks = row == "reused" ? QByteArray::number(startTicks(group).toULongLong() + 1) : startTicks(group);
            line = QByteArray::number(group) + ' ' + ticks;
        }
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(line + '\n');
        file.close();

        const QList<pid_t> expected = ends ? QList<pid_t>{group} : QList<pid_t>{};
        if (byWatcher) {
            const QList<pid_t> ended = endedByWatcher(m_file);
            QVERIFY2(ended == expected, qPrintable(QStringLiteral("the watcher of a dead app, reading the record \"%1\", "
                "would have killed the groups [%2] (expected [%3])").arg(QString::fromLatin1(line), join(ended), join(expected))));
            return;
        }
        const int signalled = ToolProcessGroups::shared().endLeftovers();
        QVERIFY2(m_ended == expected, qPrintable(QStringLiteral("the start, reading the record \"%1\", would have killed the "
            "groups [%2] (expected [%3])").arg(QString::fromLatin1(line), join(m_ended), join(expected))));
        QCOMPARE(signalled, int(expected.size()));
    }

    // Where process 1 leads a session of this user's processes (a container's
    // init, a private pid namespace), a record "1 <its start>" looks like a
    // tool's group in every other way; ending it is kill(-1), every process,
    // whether the next start or the watcher of a dead app reads it.
    // Run in a private pid namespace whose init is a shell leading its own
    // session, with this test in a session of its own.
    void neverEndsGroupOneWhereInitLeadsASession()
    {
        if (qEnvironmentVariableIsSet("VELMO_TEST_INSIDE_PID_NAMESPACE")) {
            QCOMPARE(::getpid() == 1 || ::getsid(0) == 1, false);
            const QByteArray line = "1 " + startTicks(1);
            QFile file(m_file);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(line + '\n');
            file.close();
            ToolProcessGroups::shared().endLeftovers();
            QVERIFY2(m_ended.isEmpty(), qPrintable(QStringLiteral("the start, reading the record \"%1\" where process 1 leads "
                "a session, would have killed the groups [%2]: every process").arg(QString::fromLatin1(line), join(m_ended))));
            const QList<pid_t> byWatcher = endedByWatcher(m_file);
            QVERIFY2(byWatcher.isEmpty(), qPrintable(QStringLiteral("the watcher of a dead app, reading the record \"%1\" where "
                "process 1 leads a session, would have killed the groups [%2]: every process").arg(QString::fromLatin1(line),
                join(byWatcher))));
            return;
        }
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        const QString setsid = QStandardPaths::findExecutable(QStringLiteral("setsid"));
        if (unshare.isEmpty() || setsid.isEmpty())
            QSKIP("unshare and setsid are needed for a private pid namespace");
        QStringList arguments{QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc")};
        if (::getuid() != 0)
            arguments.prepend(QStringLiteral("--map-root-user"));
        arguments << setsid << QStringLiteral("/bin/sh") << QStringLiteral("-c") << QStringLiteral("\"$@\"; exit $?")
                  << QStringLiteral("sh") << setsid << QStringLiteral("--wait") << QCoreApplication::applicationFilePath()
                  << QStringLiteral("neverEndsGroupOneWhereInitLeadsASession");
        QProcess inside;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMO_TEST_INSIDE_PID_NAMESPACE"), QStringLiteral("1"));
        inside.setProcessEnvironment(environment);
        inside.start(unshare, arguments);
        QVERIFY2(inside.waitForFinished(60000), "the test in a private pid namespace did not end within 60 s");
        const QString output = QString::fromLocal8Bit(inside.readAllStandardOutput() + inside.readAllStandardError());
        if (!output.contains(QStringLiteral("Totals:")))
            QSKIP(qPrintable(QStringLiteral("no private pid namespace here: %1").arg(output.trimmed())));
        QVERIFY2(inside.exitStatus() == QProcess::NormalExit && inside.exitCode() == 0, qPrintable(output));
    }

    // 10,000 entries of tools long gone beside one still running: one pass
    // over /proc ends the one that runs.
    void readsALongRecordInOnePass()
    {
        auto tool = startSleeper(Leader::ownSession);
        const auto endTool = qScopeGuard([&] { tool->kill(); });
        const pid_t group = pid_t(tool->processId());
        QTRY_VERIFY(QString::fromLatin1(startTicks(group)) != "0");
        QByteArray record;
        for (const pid_t gone : absentPids(10000))
            record += QByteArray::number(gone) + " 12345\n";
        record += QByteArray::number(group) + ' ' + startTicks(group) + '\n';
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(record);
        file.close();

        const int scansBefore = ToolProcessGroups::processTableScans();
        QCOMPARE(ToolProcessGroups::shared().endLeftovers(), 1);
        QVERIFY2(ToolProcessGroups::processTableScans() - scansBefore == 1,
            qPrintable(QStringLiteral("the start read all of /proc %1 times for a record of 10,001 groups")
                           .arg(ToolProcessGroups::processTableScans() - scansBefore)));
        QCOMPARE(m_ended, QList<pid_t>{group});
    }

    // A folder where the record goes: the start says why it cannot record,
    // and once it can again the words go.
    void aRecordThatCannotBeWrittenSaysSo()
    {
        QVERIFY(QDir().mkpath(m_file));
        QStringList told;
        ToolProcessGroups::shared().setRecordProblemHandler([&](const QString& text) { told.append(text); });
        QCOMPARE(ToolProcessGroups::shared().endLeftovers(), 0);
        QVERIFY2(told.size() == 1 && told.first().contains(QStringLiteral("Velmo cannot record the agents' tool processes in %1").arg(m_file)),
            qPrintable(QStringLiteral("the start told the user: [%1]").arg(told.join(QStringLiteral("; ")))));
        QVERIFY2(told.first().contains(QStringLiteral("a folder is in its place")), qPrintable(told.first()));
        // Each later write that fails the same way tells nothing more.
        ToolProcessGroups::shared().started(::getpid());
        QCOMPARE(told.size(), 1);

        QVERIFY(QDir(m_file).removeRecursively());
        ToolProcessGroups::shared().leaderEnded(::getpid());
        ToolProcessGroups::shared().endAll();
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.last(), QString());
        QCOMPARE(ToolProcessGroups::shared().recordProblem(), QString());
    }

private:
    static QString join(const QList<pid_t>& groups)
    {
        QStringList texts;
        for (const pid_t group : groups)
            texts.append(QString::number(group));
        return texts.join(QStringLiteral(", "));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    QList<pid_t> m_ended;
};

VELMO_TEST_MAIN(TestToolProcessGroups)
#include "tst_tool_process_groups.moc"
