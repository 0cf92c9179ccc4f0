// The `claude` command line and its standard-input lines.
#include "agents/providers/ClaudeCommandBuilder.h"
#include "support/CommaLocale.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestClaudeCommandBuilder : public QObject {
    Q_OBJECT
private slots:
    void command_data();
    void command();
    void messageLine();
    void toolResultLine();
};

void TestClaudeCommandBuilder::command_data()
{
    QTest::addColumn<AISessionOptions>("options");
    QTest::addColumn<bool>("allowAll");
    QTest::addColumn<QString>("resume");
    QTest::addColumn<QStringList>("expected");
    const QStringList start{"claude", "--input-format", "stream-json", "--output-format", "stream-json", "--verbose"};
    // The app's own server's tools are allowed in every mode, after the mode's own words.
    const QStringList own{"--allowedTools", "mcp__velmo"};
    const QStringList base = start + own;

    QTest::newRow("defaults") << AISessionOptions{} << false << QString() << base;
    AISessionOptions plan;
    plan.permissionMode = AIPermissionMode::plan;
    QTest::newRow("all permissions win over the mode")
        << plan << true << QString() << start + QStringList{"--dangerously-skip-permissions"} + own;
    AISessionOptions full;
    full.permissionMode = AIPermissionMode::acceptEdits;
    full.model = AIModel::haiku;
    full.maxTurns = 5;
    full.maxBudgetUsd = 2.5;
    QTest::newRow("limits") << full << false << QString()
                            << start + QStringList{"--permission-mode", "acceptEdits"} + own + QStringList{"--model", "haiku",
                                                  "--max-turns", "5", "--max-budget-usd", "2.50"};
    AISessionOptions tools;
    tools.allowedTools = {"Read", "Bash(git log:*)"};
    tools.includePartialMessages = true;
    QTest::newRow("tools, partial, resume last")
        << tools << false << "-sess $(x)"
        << base + QStringList{"--allowedTools", "Read", "--allowedTools", "Bash(git log:*)",
                              "--include-partial-messages", "--resume", "-sess $(x)"};
}

void TestClaudeCommandBuilder::command()
{
    QFETCH(AISessionOptions, options);
    QFETCH(bool, allowAll);
    QFETCH(QString, resume);
    QFETCH(QStringList, expected);
    const auto resumeId = resume.isEmpty() ? std::nullopt : std::optional(resume);
    QCOMPARE(ClaudeCommandBuilder().buildCommand(resumeId, allowAll, options), expected);
    // The budget reaches the tool as "2.50" under a comma-decimal locale too.
    const velmo::test::CommaLocale comma;
    QVERIFY2(comma.active(), "de_DE.UTF-8 is missing: run scripts/setup");
    QCOMPARE(ClaudeCommandBuilder().buildCommand(resumeId, allowAll, options), expected);
}

void TestClaudeCommandBuilder::messageLine()
{
    const QByteArray line = *ClaudeCommandBuilder().buildMessageInput("two\nlines \"quoted\" $(rm -rf)");
    QVERIFY(!line.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    QCOMPARE(object["type"].toString(), QString("user"));
    const QJsonObject message = object["message"].toObject();
    QCOMPARE(message["role"].toString(), QString("user"));
    const QJsonObject block = message["content"].toArray().first().toObject();
    QCOMPARE(block["type"].toString(), QString("text"));
    QCOMPARE(block["text"].toString(), QString("two\nlines \"quoted\" $(rm -rf)"));
}

void TestClaudeCommandBuilder::toolResultLine()
{
    const QByteArray line = *ClaudeCommandBuilder().buildToolResultInput("toolu_1", "out", true);
    const QJsonObject block =
        QJsonDocument::fromJson(line).object()["message"].toObject()["content"].toArray().first().toObject();
    QCOMPARE(block["type"].toString(), QString("tool_result"));
    QCOMPARE(block["tool_use_id"].toString(), QString("toolu_1"));
    QCOMPARE(block["content"].toString(), QString("out"));
    QVERIFY(block["is_error"].isBool() && block["is_error"].toBool());
    QCOMPARE(ClaudeCommandBuilder().installationCheckCommand(), QStringList({"which", "claude"}));
}

VELMO_TEST_MAIN(TestClaudeCommandBuilder)
#include "tst_claude_command_builder.moc"
