// The chat's one-shot agent tool runs, with a stand-in managed `claude`:
// archive summaries (confined runs, failures, codex), the prune archiving
// with such a summary, and thread titles run in the project folder.
#include "support/PublicHostGuard.h"
#include "agents/providers/AIServiceFactory.h"
#include "agents/providers/OneShotStandIn.h"
#include "agents/sessions/StoreFixture.h"

#include "core/SettingsStore.h"
#include "app/environment/AppChatEnvironment.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/OneShotSummarizer.h"
#include "sidebar/ArchivedChatsModel.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "persistence/StoredThreadsOwner.h"

#include <QScopeGuard>
#include <qcoro/qcorotask.h>

using namespace velmo;
using velmo::test::closedReleaseHosts;
using velmo::test::installOneShotStandIn;
using velmo::test::oneShotEnvironment;

namespace {

// How the stand-in `claude` answers in each FAKE_MODE.
const QString kStandInArms = QStringLiteral(R"SH(  summary) printf '\n- Pricing talk\n- Settled on Blue\n\n';;
  title) printf 'Weekly sales report.\n';;
  fail) echo "half an answer"; exit 1;;
  errors) echo "half an answer"; echo "API Error: 401 invalid x-api-key" >&2; exit 1;;
  chatty) for i in 1 2 3 4 5 6 7 8; do echo "error line $i" >&2; done; exit 2;;
  silent) exit 1;;
)SH");

OneShotRunner runner(const QString& mode)
{
    return OneShotRunner(oneShotEnvironment(mode));
}

QString readText(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QStringList recordedArguments(const QString& out)
{
    QStringList args = readText(out + "/args").split(QChar(0));
    args.removeLast();
    return args;
}

// Two threads of project "/p": "old", asked 10 minutes ago, and "new", 1 minute ago.
void storeTwoThreads(ModelContext& context)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& [id, minutesAgo] : {std::pair{QStringLiteral("old"), 10}, std::pair{QStringLiteral("new"), 1}}) {
        context.insert(PersistedSession::create(id, now.addSecs(-60 * minutesAgo), id, 0, std::nullopt, std::nullopt,
                                                {}, QStringLiteral("/p")));
        context.insert(PersistedMessage::fromRichMessage(
            RichMessage::make(QStringLiteral("question of ") + id, MessageRole::user, id)));
    }
}

std::shared_ptr<PersistedSession> record(ModelContext& context, const QString& id)
{
    return context.fetchFirst<PersistedSession>(Predicate::equals(QStringLiteral("id"), id)).value();
}

// An environment that holds nothing but the settings.
std::unique_ptr<AppEnvironment> makeEnvironment(SettingsStore& settings)
{
    AppEnvironmentParts parts;
    parts.settings = &settings;
    parts.analytics = {};
    parts.releaseHosts = closedReleaseHosts();
    return std::make_unique<AppEnvironment>(std::move(parts));
}

} // namespace

class TestChatOneShotRuns : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_out;

private slots:
    void init()
    {
        m_out = std::make_unique<QTemporaryDir>();
        installOneShotStandIn(m_out->path(), kStandInArms);
    }

    void summaries_data()
    {
        QTest::addColumn<AIProvider>("provider");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("errorMessage");
        QTest::newRow("claude answers") << AIProvider::claude << "summary" << true
                                        << "- Pricing talk\n- Settled on Blue" << QString();
        QTest::newRow("claude fails") << AIProvider::claude << "fail" << false << QString()
                                      << describe(OneShotError::exitedWithError) + ":\nhalf an answer";
        // Codex summaries run the codex service (tested with the real tool elsewhere); here it is missing.
        QTest::newRow("codex not installed") << AIProvider::codex << "summary" << false << QString()
                                             << describe(AIServiceError::notInstalled(AIProvider::codex));
    }
    void summaries()
    {
        QFETCH(AIProvider, provider);
        QFETCH(QString, mode);
        QFETCH(bool, started);
        QFETCH(QString, answer);
        QFETCH(QString, errorMessage);
        const QString prompt = "-x $(touch pwned) summarise";
        const SummaryRun run = QCoro::waitFor(oneShotSummarizer(runner(mode))(provider, prompt));
        QCOMPARE(run.started, started);
        QCOMPARE(run.answer, answer);
        QCOMPARE(run.errorMessage, errorMessage);
        if (provider != AIProvider::claude) {
            QVERIFY(!QFile::exists(m_out->path() + "/args"));
            return;
        }
        // No tools, no MCP servers, one turn, no permission bypass, the null device as input.
        const QStringList args = recordedArguments(m_out->path());
        QCOMPARE(args, OneShotRunner::arguments(OneShotRequest{prompt}));
        QCOMPARE(args.last(), prompt);
        for (const QString& arg : args)
            QVERIFY(!arg.contains("dangerously") && !arg.contains("bypass"));
        QCOMPARE(QFileInfo(m_out->path() + "/stdin").size(), 0);
        QVERIFY(!QFile::exists(m_out->path() + "/pwned"));
    }

    // Linux refuses one argument over 128 KiB: a longer conversation reaches
    // the tool whole on its standard input, and a launch that fails says why.
    void aLongConversationIsSummarisedThroughStandardInput()
    {
        const QString prompt = ChatPersistenceService::summaryPrompt("User: " + QString(200 * 1024, 'x') + " end");
        const SummaryRun run = QCoro::waitFor(oneShotSummarizer(runner("summary"))(AIProvider::claude, prompt));
        QVERIFY2(run.started, qPrintable(run.errorMessage));
        QCOMPARE(run.answer, QStringLiteral("- Pricing talk\n- Settled on Blue"));
        const QStringList args = recordedArguments(m_out->path());
        QCOMPARE(args, OneShotRunner::arguments(OneShotRequest{prompt}));
        QVERIFY(!args.contains(prompt));
        QVERIFY(!args.contains("--"));
        QCOMPARE(readText(m_out->path() + "/stdin"), prompt);
    }

    // A tool that ends before it reads its standard input fails the run in
    // its own words; the pipe it left broken ends nothing of the app's.
    void aToolThatEndsBeforeReadingItsInputFailsInWords()
    {
        test::writeFile(OneShotRunner::claudeExecutable(), "#!/bin/sh\necho 'refused early' >&2\nexit 3\n", true);
        const QString prompt = ChatPersistenceService::summaryPrompt("User: " + QString(4 * 1024 * 1024, 'x'));
        const SummaryRun run = QCoro::waitFor(oneShotSummarizer(runner("summary"))(AIProvider::claude, prompt));
        QVERIFY(!run.started);
        QCOMPARE(run.errorMessage, describe(OneShotError::exitedWithError) + ":\nrefused early");
    }

    void aFailedLaunchSaysWhy()
    {
        test::writeFile(OneShotRunner::claudeExecutable(), "#!/nonexistent/interpreter\n", true);
        const SummaryRun run = QCoro::waitFor(oneShotSummarizer(runner("summary"))(AIProvider::claude, "hello"));
        QVERIFY(!run.started);
        QCOMPARE(run.errorMessage, describe(OneShotError::failedToLaunch) + ": execve: No such file or directory");
    }

    void pruningArchivesTheOldestThreadWithItsSummary()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("settings.json"));
        settings.setValue(QStringLiteral("chatCutoffLimit"), 1);
        StoreFixture storage;
        ModelContext& context = *storage.context;
        storeTwoThreads(context);
        QVERIFY(!context.save());

        ChatPersistenceService persistence(context, [&] { return ChatPersistenceSettings::read(settings); },
                                           oneShotSummarizer(runner("summary")));
        test::StoredThreadsOwner owner(context, QStringLiteral("/p"));
        QCoro::waitFor(persistence.pruneSessionsIfNeeded(owner));
        const auto old = record(context, QStringLiteral("old"));
        QVERIFY(old->isArchived());
        QCOMPARE(old->summary(), std::optional<QString>("- Pricing talk\n- Settled on Blue"));
        QCOMPARE(old->topic(), std::optional<QString>("Pricing talk"));
        QVERIFY(!record(context, QStringLiteral("new"))->isArchived());
        const QString prompt = recordedArguments(m_out->path()).last();
        QCOMPARE(prompt, ChatPersistenceService::summaryPrompt(QStringLiteral("User: question of old")));
    }

    void failedRunsLogTheToolsLastLines_data()
    {
        QTest::addColumn<QString>("run"); // "summary" or "title"
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("logged");
        const QString summaryFailed = QStringLiteral("[Chat] persistence: Summarization failed: ")
            + describe(OneShotError::exitedWithError);
        const QString lastSix = QStringLiteral(":\nerror line 3\nerror line 4\nerror line 5\nerror line 6\n"
                                               "error line 7\nerror line 8");
        QTest::newRow("summary, an error on standard error")
            << "summary" << "errors" << summaryFailed + ":\nhalf an answer\nAPI Error: 401 invalid x-api-key";
        QTest::newRow("title, an error on standard error")
            << "title" << "errors"
            << "[Ai] title: CLI exited with status 1:\nhalf an answer\nAPI Error: 401 invalid x-api-key";
        QTest::newRow("summary, eight error lines") << "summary" << "chatty" << summaryFailed + lastSix;
        QTest::newRow("title, eight error lines") << "title" << "chatty"
                                                  << "[Ai] title: CLI exited with status 2" + lastSix;
        QTest::newRow("summary, nothing said") << "summary" << "silent" << summaryFailed;
        QTest::newRow("title, nothing said") << "title" << "silent" << "[Ai] title: CLI exited with status 1";
    }

    // A summary or a title whose run fails logs why in the tool's own words:
    // its last lines (its standard output, then its error output), at most six.
    void failedRunsLogTheToolsLastLines()
    {
        QFETCH(QString, run);
        QFETCH(QString, mode);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("settings.json"));
        settings.setValue(QStringLiteral("chatCutoffLimit"), 1);
        auto environment = makeEnvironment(settings);
        StoreFixture storage;
        storeTwoThreads(*storage.context);
        QVERIFY(!storage.context->save());
        AppChatEnvironment chat(*environment, storage.context.get(), runner(mode));
        ChatPersistenceService persistence(*storage.context, [&] { return ChatPersistenceSettings::read(settings); },
                                           oneShotSummarizer(runner(mode)));
        test::StoredThreadsOwner owner(*storage.context, QStringLiteral("/p"));
        test::LogCapture log;
        if (run == "summary")
            QCoro::waitFor(persistence.pruneSessionsIfNeeded(owner));
        else
            QVERIFY(!QCoro::waitFor(chat.generateThreadTitle(AIProvider::claude, "hello", dir.path())));
        const QString prefix = logged.section(QLatin1Char(':'), 0, 1);
        QStringList failures;
        for (const QString& line : log.lines())
            if (line.startsWith(prefix))
                failures << line;
        QCOMPARE(failures, QStringList{logged});
    }

    // `claude` only on PATH, none in the managed folder, as a switch from
    // Codex to Claude finds it: the title and summary runs made at once after
    // the switch start the `claude` the switch checks. With no `claude` at all
    // the summary fails, and the archived thread keeps no summary and no topic:
    // Archived Chats lists it by its title.
    void oneShotRunsStartTheToolTheSwitchChecks_data()
    {
        QTest::addColumn<bool>("onPath");
        QTest::newRow("claude on PATH") << true;
        QTest::newRow("no claude") << false;
    }
    void oneShotRunsStartTheToolTheSwitchChecks()
    {
        QFETCH(bool, onPath);
        QFile::remove(OneShotRunner::claudeExecutable());
        QTemporaryDir bin;
        if (onPath)
            installOneShotStandIn(m_out->path(), kStandInArms, bin.filePath("claude"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("settings.json"));
        settings.setValue(QStringLiteral("chatCutoffLimit"), 1);
        settings.setValue(QStringLiteral("selectedAIProvider"), QStringLiteral("codex"));
        AppEnvironmentParts parts;
        parts.settings = &settings;
        parts.analytics = {};
        parts.releaseHosts = closedReleaseHosts();
        parts.makeAIService = [](AIProvider provider) -> std::unique_ptr<AIServiceProtocol> { return makeAIService(provider); };
        AppEnvironment environment(std::move(parts));
        StoreFixture storage;
        storeTwoThreads(*storage.context);
        QVERIFY(!storage.context->save());

        environment.setSelectedProvider(AIProvider::claude);
        // The prune the chat's environment runs, with the runner it gives its summaries.
        ChatPersistenceService summaries(
            *storage.context, [&] { return ChatPersistenceSettings::read(settings); },
            oneShotSummarizer(OneShotRunner(oneShotEnvironment("summary"), checkedClaudeLocator(environment))));
        test::StoredThreadsOwner owner(*storage.context, QStringLiteral("/p"));
        AppChatEnvironment titles(environment, nullptr, OneShotRunner(oneShotEnvironment("title"), checkedClaudeLocator(environment)));
        QCoro::waitFor(summaries.pruneSessionsIfNeeded(owner));
        const std::optional<QString> title = QCoro::waitFor(titles.generateThreadTitle(AIProvider::claude, "hello", dir.path()));

        const auto old = record(*storage.context, QStringLiteral("old"));
        QVERIFY(old->isArchived());
        QCOMPARE(ArchivedChatsModel::titleOf(*old), onPath ? QStringLiteral("Pricing talk") : QStringLiteral("old"));
        if (onPath) {
            QCOMPARE(old->summary(), std::optional<QString>("- Pricing talk\n- Settled on Blue"));
            QCOMPARE(old->topic(), std::optional<QString>("Pricing talk"));
            QCOMPARE(title, std::optional<QString>("Weekly sales report"));
        } else {
            QCOMPARE(old->summary(), std::nullopt);
            QCOMPARE(old->topic(), std::nullopt);
            QCOMPARE(title, std::nullopt);
        }
    }

    void titlesRunInTheProjectFolder()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("settings.json"));
        auto environment = makeEnvironment(settings);
        AppChatEnvironment chat(*environment, nullptr, runner("title"));
        const QString project = QDir(dir.path()).canonicalPath();
        QCOMPARE(QCoro::waitFor(chat.generateThreadTitle(AIProvider::claude, "hello", project)),
                 std::optional<QString>("Weekly sales report"));
        QCOMPARE(readText(m_out->path() + "/pwd").trimmed(), project);
        QFile::remove(m_out->path() + "/args");
        QVERIFY(!QCoro::waitFor(chat.generateThreadTitle(AIProvider::codex, "hello", project)));
        QVERIFY(!QFile::exists(m_out->path() + "/args"));
    }
};

VELMO_TEST_MAIN(TestChatOneShotRuns)
#include "tst_chat_one_shot_runs.moc"
