// The chat's one-shot agent tool runs, with a stand-in managed `claude`:
// archive summaries (confined runs, failures, codex), the pruning of the
// app's chat environment archiving with such a summary, and thread titles
// run in the project folder.
#include "support/PublicHostGuard.h"
#include "agents/providers/OneShotStandIn.h"
#include "agents/sessions/StoreFixture.h"

#include "core/SettingsStore.h"
#include "app/environment/AppChatEnvironment.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/OneShotSummarizer.h"
#include "support/TestEnvironment.h"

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
                                      << describe(OneShotError::exitedWithError);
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

    void pruningArchivesTheOldestThreadWithItsSummary()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("settings.json"));
        settings.setValue(QStringLiteral("chatCutoffLimit"), 1);
        auto environment = makeEnvironment(settings);
        StoreFixture storage;
        ModelContext& context = *storage.context;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const auto& [id, minutesAgo] : {std::pair{QStringLiteral("old"), 10}, std::pair{QStringLiteral("new"), 1}}) {
            context.insert(PersistedSession::create(id, now.addSecs(-60 * minutesAgo), id, 0, std::nullopt, std::nullopt,
                                                    {}, QStringLiteral("/p")));
            context.insert(PersistedMessage::fromRichMessage(
                RichMessage::make(QStringLiteral("question of ") + id, MessageRole::user, id)));
        }
        QVERIFY(!context.save());

        AppChatEnvironment chat(*environment, &context, runner("summary"));
        QCoro::waitFor(chat.pruneSessions(QStringLiteral("/p")));
        const auto old = record(context, QStringLiteral("old"));
        QVERIFY(old->isArchived());
        QCOMPARE(old->summary(), std::optional<QString>("- Pricing talk\n- Settled on Blue"));
        QCOMPARE(old->topic(), std::optional<QString>("Pricing talk"));
        QVERIFY(!record(context, QStringLiteral("new"))->isArchived());
        const QString prompt = recordedArguments(m_out->path()).last();
        QCOMPARE(prompt, ChatPersistenceService::summaryPrompt(QStringLiteral("User: question of old")));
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
