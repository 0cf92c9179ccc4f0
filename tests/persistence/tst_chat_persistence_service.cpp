// Pruning and archiving of live chat threads with a fake one-shot summariser,
// through a stand-in for the threads' owner.
#include "core/SettingsStore.h"
#include "persistence/ChatPersistenceService.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "support/TestEnvironment.h"
#include "StoredThreadsOwner.h"

#include <QCoroTimer>
#include <QTemporaryDir>

using namespace velmo;
using namespace std::chrono_literals;

namespace {

const QDateTime kT0 = QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);

} // namespace

class TestChatPersistenceService : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ObjectStore> m_store;
    ChatPersistenceSettings m_settings;
    QStringList m_prompts;
    SummaryRun m_answer;
    std::chrono::milliseconds m_delay{0};

    ModelContext& context() { return m_store->mainContext(); }

    ChatPersistenceService service()
    {
        return ChatPersistenceService(context(), [this] { return m_settings; },
                                      [this](AIProvider, QString prompt) -> QCoro::Task<SummaryRun> {
                                          m_prompts.append(prompt);
                                          if (m_delay.count() > 0)
                                              co_await QCoro::sleepFor(m_delay);
                                          co_return SummaryRun(m_answer); // a copy: co_return may move from an lvalue
                                      });
    }

    std::shared_ptr<PersistedSession> addThread(const QString& id, int minutesAgo, const QString& project = QStringLiteral("/p"),
                                                bool archived = false)
    {
        auto s = PersistedSession::create(id, kT0.addSecs(-60 * minutesAgo), QStringLiteral("title ") + id, 0, std::nullopt,
                                          std::nullopt, {}, project);
        s->setIsArchived(archived);
        context().insert(s);
        addMessage(id, MessageRole::user, QStringLiteral("question of ") + id, 0);
        return s;
    }

    void addMessage(const QString& threadId, MessageRole role, const QString& text, int second)
    {
        RichMessage m = RichMessage::make(text, role, threadId);
        m.timestamp = kT0.addSecs(second);
        context().insert(PersistedMessage::fromRichMessage(m));
    }

    QStringList archivedIds()
    {
        auto other = m_store->makeContext();
        QStringList ids;
        const auto archived = other->fetch<PersistedSession>(
            {Predicate::equals(QStringLiteral("isArchived"), true), {{QStringLiteral("id"), true}}, {}});
        for (const auto& s : archived.value())
            ids << s->id();
        return ids;
    }

    QString promptThread(const QString& prompt) const
    {
        return prompt.section(QStringLiteral("User: question of "), 1, 1).section(QLatin1Char('\n'), 0, 0);
    }

private slots:
    void init()
    {
        m_store.reset();
        ObjectStore::removeStoreFiles(m_dir.filePath(QStringLiteral("default.store")));
        m_store = std::move(ObjectStore::open(m_dir.filePath(QStringLiteral("default.store"))).value());
        m_settings = ChatPersistenceSettings{true, 5, true, AIProvider::claude};
        m_prompts.clear();
        m_answer = SummaryRun{true, QStringLiteral("- **Fixed** the login-flow tests\n- b"), {}};
        m_delay = 0ms;
    }

    void archivesTheOldestOverTheLimit()
    {
        for (int i = 0; i < 7; ++i)
            addThread(QStringLiteral("T%1").arg(i), i); // T6 is the oldest
        addThread(QStringLiteral("archived"), 100, QStringLiteral("/p"), true);
        addThread(QStringLiteral("other"), 100, QStringLiteral("/q"));
        addThread(QStringLiteral("none"), 100, QString());
        QVERIFY(!context().save());

        QTest::ignoreMessage(QtDebugMsg, "[Chat] persistence: Pruning required: 7 active sessions (limit: 5)");
        auto svc = service();
        test::StoredThreadsOwner owner(context(), QStringLiteral("/p"));
        QCoro::waitFor(svc.pruneSessionsIfNeeded(owner));
        QCOMPARE(archivedIds(), (QStringList{QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("archived")}));
        QCOMPARE(owner.archivedInOrder, (QStringList{QStringLiteral("T5"), QStringLiteral("T6")})); // the more recent first
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(promptThread(m_prompts[0]), QStringLiteral("T5")); // the more recent of the two first
        QCOMPARE(promptThread(m_prompts[1]), QStringLiteral("T6"));
        QVERIFY(!context().hasChanges()); // saved
        auto t6 = context().fetchFirst<PersistedSession>(Predicate::equals(QStringLiteral("id"), QStringLiteral("T6"))).value();
        QCOMPARE(t6->summary(), std::optional<QString>(m_answer.answer));
        QCOMPARE(t6->topic(), std::optional<QString>(QStringLiteral("Fixed the loginflow tests")));
    }

    void limits_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("inUse");
        QTest::addColumn<QStringList>("atWork");
        QTest::addColumn<QStringList>("archived");
        const QStringList all{"T0", "T1", "T2"};
        const QStringList none;
        QTest::newRow("at the limit") << qint64(3) << none << none << none;
        QTest::newRow("zero archives all") << qint64(0) << none << none << all;
        QTest::newRow("negative archives all") << qint64(-2) << none << none << all;
        // A thread in use or at work (T2, the oldest) stays and counts within the limit.
        QTest::newRow("negative, one in use") << qint64(-2) << QStringList{"T2"} << none << QStringList{"T0", "T1"};
        QTest::newRow("one, the oldest in use") << qint64(1) << QStringList{"T2"} << none << QStringList{"T0", "T1"};
        QTest::newRow("two, the oldest in use") << qint64(2) << QStringList{"T2"} << none << QStringList{"T1"};
        QTest::newRow("negative, one at work") << qint64(-2) << none << QStringList{"T2"} << QStringList{"T0", "T1"};
        QTest::newRow("two, the oldest at work") << qint64(2) << none << QStringList{"T2"} << QStringList{"T1"};
        QTest::newRow("one, one in use, one at work") << qint64(1) << QStringList{"T0"} << QStringList{"T2"}
                                                      << QStringList{"T1"};
    }

    void limits()
    {
        QFETCH(qint64, limit);
        QFETCH(QStringList, inUse);
        QFETCH(QStringList, atWork);
        QFETCH(QStringList, archived);
        for (int i = 0; i < 3; ++i)
            addThread(QStringLiteral("T%1").arg(i), i);
        QVERIFY(!context().save());
        m_settings.chatCutoffLimit = limit;
        auto svc = service();
        test::StoredThreadsOwner owner(context(), QStringLiteral("/p"));
        owner.atWork = atWork;
        QCoro::waitFor(svc.pruneSessionsIfNeeded(owner, inUse));
        QCOMPARE(archivedIds(), archived);
    }

    void nothingHappensWhenChatsAreNotKept()
    {
        for (int i = 0; i < 7; ++i)
            addThread(QStringLiteral("T%1").arg(i), i);
        QVERIFY(!context().save());
        m_settings.persistChats = false;
        auto svc = service();
        test::StoredThreadsOwner owner(context(), QStringLiteral("/p"));
        QCoro::waitFor(svc.pruneSessionsIfNeeded(owner));
        QVERIFY(archivedIds().isEmpty());
        QVERIFY(m_prompts.isEmpty());
    }

    void withoutSummarizationSummaryAndTopicStay()
    {
        auto old = addThread(QStringLiteral("old"), 10);
        old->setSummary(QStringLiteral("kept"));
        addThread(QStringLiteral("new"), 1);
        QVERIFY(!context().save());
        m_settings.chatCutoffLimit = 1;
        m_settings.enableAutoSummarization = false;
        auto svc = service();
        test::StoredThreadsOwner owner(context(), QStringLiteral("/p"));
        QCoro::waitFor(svc.pruneSessionsIfNeeded(owner));
        QCOMPARE(archivedIds(), QStringList{QStringLiteral("old")});
        QCOMPARE(old->summary(), std::optional<QString>(QStringLiteral("kept")));
        QCOMPARE(old->topic(), std::nullopt);
        QVERIFY(m_prompts.isEmpty());
    }

    void promptListsTheConversation()
    {
        auto s = PersistedSession::create(QStringLiteral("T"), kT0, std::nullopt, 0, std::nullopt, std::nullopt, {}, QStringLiteral("/p"));
        context().insert(s);
        addMessage(QStringLiteral("T"), MessageRole::assistant, QStringLiteral("hello"), 2);
        addMessage(QStringLiteral("T"), MessageRole::user, QStringLiteral("hi"), 1);
        addMessage(QStringLiteral("T"), MessageRole::toolResult, QString(), 3);
        QVERIFY(!context().save());
        auto svc = service();
        const std::optional<QString> summary = QCoro::waitFor(svc.generateSummary(s));
        QCOMPARE(summary, std::optional<QString>(m_answer.answer));
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m_prompts[0].startsWith(QStringLiteral("Please summarize the following conversation in 3 bullet points.")));
        QVERIFY(m_prompts[0].endsWith(QStringLiteral("\n\nCONVERSATION:\nUser: hi\nAgent: hello\nAgent: ")));
    }

    // An archived thread keeps the summary its run made; a run that failed
    // (the tool did not start, or answered nothing) leaves the thread without
    // a summary and a topic rather than storing the failure as them.
    void summaryOutcomes_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("summary"); // empty: none stored
        QTest::newRow("no messages") << false << true << "x" << "Empty conversation";
        QTest::newRow("empty answer") << true << true << "" << "";
        QTest::newRow("could not start") << true << false << "" << "";
        QTest::newRow("answer kept untrimmed") << true << true << "- a\n- b\n" << "- a\n- b\n";
    }

    void summaryOutcomes()
    {
        QFETCH(bool, withMessage);
        QFETCH(bool, started);
        QFETCH(QString, answer);
        QFETCH(QString, summary);
        auto s = PersistedSession::create(QStringLiteral("T"), kT0.addSecs(-600), std::nullopt, 0, std::nullopt, std::nullopt,
                                          {}, QStringLiteral("/p"));
        context().insert(s);
        if (withMessage)
            addMessage(QStringLiteral("T"), MessageRole::user, QStringLiteral("hi"), 0);
        addThread(QStringLiteral("new"), 1);
        QVERIFY(!context().save());
        m_settings.chatCutoffLimit = 1;
        m_answer = SummaryRun{started, answer, QStringLiteral("AI process failed to start")};
        if (!started)
            QTest::ignoreMessage(QtCriticalMsg, "[Chat] persistence: Summarization failed: AI process failed to start");
        auto svc = service();
        test::StoredThreadsOwner owner(context(), QStringLiteral("/p"));
        QCoro::waitFor(svc.pruneSessionsIfNeeded(owner));
        QCOMPARE(archivedIds(), QStringList{QStringLiteral("T")});
        QCOMPARE(s->summary(), summary.isEmpty() ? std::nullopt : std::optional<QString>(summary));
        QCOMPARE(s->topic().has_value(), !summary.isEmpty());
        QCOMPARE(m_prompts.size(), withMessage ? 1 : 0);
    }

    void unreadableMessagesMakeAnEmptyConversation()
    {
        auto s = PersistedSession::create(QStringLiteral("T"), kT0, std::nullopt, 0, std::nullopt, std::nullopt, {}, QStringLiteral("/p"));
        context().insert(s);
        context().insert(PersistedMessage::create(QStringLiteral("m"), QStringLiteral("narrator"), kT0, QStringLiteral("completed"),
                                                  "[]", QStringLiteral("T"), std::nullopt, std::nullopt));
        QVERIFY(!context().save());
        auto svc = service();
        QCOMPARE(QCoro::waitFor(svc.generateSummary(s)), std::optional<QString>(QStringLiteral("Empty conversation")));
        QVERIFY(m_prompts.isEmpty());
    }

    void overlappingPrunesSummariseEachThreadOnce()
    {
        for (int i = 0; i < 4; ++i)
            addThread(QStringLiteral("T%1").arg(i), i);
        QVERIFY(!context().save());
        m_settings.chatCutoffLimit = 2;
        m_delay = 30ms;
        auto first = service();
        auto second = service();
        test::StoredThreadsOwner owner(context(), QStringLiteral("/p"));
        auto a = first.pruneSessionsIfNeeded(owner);
        auto b = second.pruneSessionsIfNeeded(owner);
        QCoro::waitFor(b);
        QCoro::waitFor(a);
        QCOMPARE(archivedIds(), (QStringList{QStringLiteral("T2"), QStringLiteral("T3")}));
        QCOMPARE(m_prompts.size(), 2);
    }

    void topics_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("topic");
        QTest::newRow("bullet") << "- **Fixed** the login-flow tests\n- more" << "Fixed the loginflow tests";
        QTest::newRow("long") << QString(100, QLatin1Char('x')) << QString(40, QLatin1Char('x'));
        QTest::newRow("blank lines first") << "\n  \t\n* Topic\n" << "Topic";
        QTest::newRow("only blanks") << "\n \n" << "General Conversation";
        QTest::newRow("graphemes") << QString(QStringLiteral("e\u0301")).repeated(45) << QString(QStringLiteral("e\u0301")).repeated(40);
    }

    void topics()
    {
        QFETCH(QString, summary);
        QFETCH(QString, topic);
        QCOMPARE(ChatPersistenceService::extractTopic(summary), topic);
    }

    void settingsFromUserDefaults()
    {
        SettingsStore settings(m_dir.filePath(QStringLiteral("settings.json")));
        QCOMPARE(ChatPersistenceSettings::read(settings).chatCutoffLimit, 10);
        settings.setValue(QStringLiteral("chatCutoffLimit"), 0);
        QCOMPARE(ChatPersistenceSettings::read(settings).chatCutoffLimit, 10);
        settings.setValue(QStringLiteral("chatCutoffLimit"), -1);
        QCOMPARE(ChatPersistenceSettings::read(settings).chatCutoffLimit, -1);
        settings.setValue(QStringLiteral("selectedAIProvider"), QStringLiteral("codex"));
        settings.setValue(QStringLiteral("persistChats"), false);
        const auto read = ChatPersistenceSettings::read(settings);
        QCOMPARE(read.selectedProvider, AIProvider::codex);
        QVERIFY(!read.persistChats);
        QVERIFY(read.enableAutoSummarization);
    }
};

VELMO_TEST_MAIN(TestChatPersistenceService)
#include "tst_chat_persistence_service.moc"
