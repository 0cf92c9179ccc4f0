#include "core/Log.h"
#include "support/TestEnvironment.h"

#include <QtConcurrent>

using namespace velmo;

namespace {

struct Captured {
    QtMsgType type;
    QByteArray category;
    QString message;
};
QList<Captured> g_captured;
QMutex g_mutex;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&g_mutex);
    g_captured.append({type, context.category, message});
}

} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        g_captured.clear();
        qInstallMessageHandler(capture);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void channels_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("tag");
        const QList<QPair<QString, QString>> rows{{"chat", "Chat"}, {"agent", "Agent"}, {"app", "App"}, {"ai", "Ai"},
            {"template", "Template"}, {"project", "Project"}, {"speech", "Speech"}, {"relay", "Relay"},
            {"browser", "Browser"}, {"workspace", "Workspace"}, {"mcp", "Mcp"}, {"settings", "Settings"},
            {"update", "Update"}, {"analytics", "Analytics"}, {"calendar", "Calendar"}, {"fileViewer", "Fileviewer"},
            {"zen", "Zen"}, {"hotkey", "Hotkey"}, {"memory", "Memory"}, {"general", "General"}};
        for (const auto& [raw, tag] : rows)
            QTest::newRow(qPrintable(raw)) << raw << tag;
    }
    void channels()
    {
        QFETCH(QString, raw);
        QFETCH(QString, tag);
        const auto channel = logChannelFromRaw(raw);
        QVERIFY(channel);
        QCOMPARE(rawValue(*channel), raw);
        QCOMPARE(logTag(*channel), tag);
        QCOMPARE(formatLogLine(*channel, QStringLiteral("m")), QLatin1Char('[') + tag + QLatin1String("] m"));
        QCOMPARE(QByteArray(logCategory(*channel).categoryName()), QByteArray("org.velmo.Velmo.") + raw.toLatin1());
    }

    void channelListKeepsOrder()
    {
        QCOMPARE(allLogChannels().size(), 20);
        QCOMPARE(allLogChannels().first(), LogChannel::chat);
        QCOMPARE(allLogChannels().last(), LogChannel::general);
    }

    void rawValuesMatchExactly()
    {
        QVERIFY(!logChannelFromRaw(QStringLiteral("FileViewer")));
        QVERIFY(!logChannelFromRaw(QStringLiteral("Chat")));
        QVERIFY(!logChannelFromRaw(QString()));
    }

    void warningIsWrittenAsErrorUnderTheChannelCategory()
    {
        logWarning(mcp) << QStringLiteral("config: something odd");
        QCOMPARE(g_captured.size(), 1);
        QCOMPARE(g_captured[0].type, QtCriticalMsg);
        QCOMPARE(g_captured[0].category, QByteArray("org.velmo.Velmo.mcp"));
        QCOMPARE(g_captured[0].message, QStringLiteral("[Mcp] config: something odd"));
    }

    void formatCharactersAreWrittenVerbatim()
    {
        logInfo(app) << QStringLiteral("100%d done %s %n");
        QCOMPARE(g_captured.size(), 1);
        QCOMPARE(g_captured[0].type, QtInfoMsg);
        QCOMPARE(g_captured[0].message, QStringLiteral("[App] 100%d done %s %n"));
    }

    void concurrentFirstUseSharesOneCategory()
    {
        QtConcurrent::blockingMap(QList<int>(64, 0), [](int) { logInfo(zen) << QStringLiteral("x"); });
        QCOMPARE(g_captured.size(), 64);
        for (const auto& entry : g_captured)
            QCOMPARE(entry.category, QByteArray("org.velmo.Velmo.zen"));
    }

    void levelsGoToTheirMessageTypes_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::newRow("debug") << 0 << int(QtDebugMsg);
        QTest::newRow("info") << 1 << int(QtInfoMsg);
        QTest::newRow("warning") << 2 << int(QtCriticalMsg);
        QTest::newRow("error") << 3 << int(QtCriticalMsg);
    }
    void levelsGoToTheirMessageTypes()
    {
        QFETCH(int, level);
        QFETCH(int, type);
        const QString text = QStringLiteral("line with \"quotes\" and a\ttab");
        switch (level) {
        case 0: logDebug(fileViewer) << text; break;
        case 1: logInfo(fileViewer) << text; break;
        case 2: logWarning(fileViewer) << text; break;
        default: logError(fileViewer) << text; break;
        }
        QCOMPARE(g_captured.size(), 1);
        QCOMPARE(int(g_captured[0].type), type);
        QCOMPARE(g_captured[0].category, QByteArray("org.velmo.Velmo.fileViewer"));
        QCOMPARE(g_captured[0].message, QStringLiteral("[Fileviewer] ") + text);
    }

    void streamedPartsAreJoinedWithoutSpaces()
    {
        logInfo(agent) << "routing: " << QStringLiteral("to %1").arg(QStringLiteral("Ada")) << 3;
        QCOMPARE(g_captured.size(), 1);
        QCOMPARE(g_captured[0].message, QStringLiteral("[Agent] routing: to Ada3"));
    }

    // A line given whole is the line the stream writes, under the same category and type.
    void wholeLineMatchesStreamedLine_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("info") << int(QtInfoMsg);
        QTest::newRow("error") << int(QtCriticalMsg);
    }

    void wholeLineMatchesStreamedLine()
    {
        QFETCH(int, type);
        const QString text = QStringLiteral("100%d \"quotes\" %1 and a\ttab ");
        const QLatin1StringView head("100%d \"quotes\" "), tail(" and a\ttab ");
        const QString placeholder = QStringLiteral("%1");
        if (type == QtInfoMsg) {
            logInfo(relay) << text;
            logInfoText(relay, text);
            logInfoText(relay, head % placeholder % tail);
        } else {
            logError(relay) << text;
            logErrorText(relay, text);
            logErrorText(relay, head % placeholder % tail);
        }
        QCOMPARE(g_captured.size(), 3);
        for (const auto& entry : g_captured) {
            QCOMPARE(int(entry.type), type);
            QCOMPARE(entry.category, QByteArray("org.velmo.Velmo.relay"));
            QCOMPARE(entry.message, g_captured[0].message);
        }
    }

    void disabledLevelBuildsNoWholeLine()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.chat.info=false"));
        int built = 0;
        const auto message = [&built] {
            ++built;
            return QStringLiteral("expensive");
        };
        logInfoText(chat, message());
        logInfoText(agent, message());
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(built, 1);
        QCOMPARE(g_captured.size(), 1);
        QCOMPARE(g_captured[0].category, QByteArray("org.velmo.Velmo.agent"));
    }

    void disabledLevelBuildsNoMessage()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.chat.debug=false"));
        int built = 0;
        const auto message = [&built] {
            ++built;
            return QStringLiteral("expensive");
        };
        logDebug(chat) << message();
        logDebug(agent) << message();
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(built, 1);
        QCOMPARE(g_captured.size(), 1);
        QCOMPARE(g_captured[0].category, QByteArray("org.velmo.Velmo.agent"));
    }

    void versionLabel()
    {
        QCoreApplication::setApplicationVersion(QString());
        QCOMPARE(appVersionString(), QStringLiteral("Unknown"));
        QCOMPARE(appVersionLabel(), QStringLiteral("Velmo \u2014 Unknown"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
        QCOMPARE(appVersionLabel(), QStringLiteral("Velmo \u2014 1.4.2"));
    }
};

VELMO_TEST_MAIN(TestLog)
#include "tst_log.moc"
