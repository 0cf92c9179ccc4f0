// The app's storage and the bundled MCP script's calendar tools on the same
// folder: each reads the other's files, concurrent writers lose nothing, and
// neither writes over a file it cannot read.
#include "CalendarFixture.h"
#include "calendar/CalendarStorageService.h"
#include "support/TestEnvironment.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::test;

class TestCalendarInterop : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString org() const { return m_dir.path(); }

    void startNode(QProcess& node, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMO_MCP_SRC"), sourceDir() + QStringLiteral("/resources/mcp-server/src"));
        node.setProcessEnvironment(env);
        node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        node.start(QStringLiteral("node"), QStringList{sourceDir() + QStringLiteral("/tests/calendar/calendar-tool-driver.mjs"), org()} + args);
    }
    QJsonObject runNode(const QStringList& args, bool expectSuccess = true)
    {
        QProcess node;
        startNode(node, args);
        node.waitForFinished(30000);
        if (expectSuccess && node.exitCode() != 0)
            qWarning() << "node failed:" << args;
        return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    }

private slots:
    void init() { QDir(CalendarStorageService::calendarFolder(org())).removeRecursively(); }

    void eachReadsTheOther()
    {
        const auto created = runNode({"create", "From agent", "2025-03-14T09:00:00+01:00", "2025-03-14T09:45:00+01:00"});
        const QString agentId = created["event"].toObject()["id"].toString();
        QVERIFY(!agentId.isEmpty());
        const auto day = CalendarStorageService::loadDayEvents(utc("2025-03-14T08:00:00.000Z"), org());
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.at(0).title, QStringLiteral("From agent"));
        QCOMPARE(day.at(0).durationMinutes, 45);

        auto mine = makeEvent("app-1", utc("2025-03-14T12:00:00.000Z"));
        mine.unknownKeys.insert("location", "Room B");
        QVERIFY(!CalendarStorageService::saveEvent(mine, org()));
        const auto listed = runNode({"list", "2025-03-14", "2025-03-14"})["events"].toArray();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(1).toObject()["id"].toString(), QStringLiteral("app-1"));

        // The agent moves the app's event; it keeps its extra key and is in one file only.
        runNode({"update", "app-1", "2025-03-16T12:00:00Z", "2025-03-16T12:30:00Z"});
        const auto all = CalendarStorageService::loadEvents(utc("2025-03-13T12:00:00.000Z"), utc("2025-03-17T12:00:00.000Z"), org());
        QCOMPARE(all.events.size(), 2);
        QCOMPARE(all.events.at(1).id, QStringLiteral("app-1"));
        QCOMPARE(all.events.at(1).unknownKeys["location"].toString(), QStringLiteral("Room B"));
        QVERIFY(all.unreadableFiles.isEmpty());
    }

    void concurrentWritersLoseNothing()
    {
        QProcess node;
        startNode(node, {"loop", "10", "agent-", "2025-03-14T10:00:00Z"});
        QVERIFY(node.waitForStarted());
        const QString path = CalendarStorageService::dayFilePath(QStringLiteral("2025-03-14"), org());
        QElapsedTimer clock;
        clock.start();
        int mine = 0;
        int unparsable = 0;
        while (clock.elapsed() < 10000) {
            QVERIFY(!CalendarStorageService::saveEvent(makeEvent(QStringLiteral("app-%1").arg(mine), utc("2025-03-14T11:00:00.000Z")), org()));
            ++mine;
            if (!CalendarCodec::decodeDayFile(readFile(path)))
                ++unparsable;
        }
        QVERIFY(node.waitForFinished(30000));
        QCOMPARE(node.exitCode(), 0);
        const int theirs = node.readAllStandardOutput().trimmed().toInt();
        QVERIFY(theirs > 0);
        QCOMPARE(unparsable, 0);
        QCOMPARE(CalendarStorageService::loadDayEvents(utc("2025-03-14T11:00:00.000Z"), org()).size(), mine + theirs);
    }

    void undecodableFileStaysAsItIs()
    {
        const QString path = CalendarStorageService::dayFilePath(QStringLiteral("2025-03-14"), org());
        const QByteArray broken = QByteArray(R"({"date":"2025-03-14","events":[)") + eventJson("a", "2025-03-14") + "]}";
        writeFile(path, broken);
        QVERIFY(CalendarStorageService::saveEvent(makeEvent("b", utc("2025-03-14T11:00:00.000Z")), org()));
        QProcess node;
        startNode(node, {"create", "X", "2025-03-14T11:00:00Z", "2025-03-14T11:30:00Z"});
        QVERIFY(node.waitForFinished(30000));
        QVERIFY(node.exitCode() != 0);
        QCOMPARE(readFile(path), broken);
    }
};

VELMO_TEST_MAIN(TestCalendarInterop)
#include "tst_calendar_interop.moc"
