// The `codex exec` argument list of one message and the session form.
#include "agents/providers/CodexCommandBuilder.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestCodexCommandBuilder : public QObject {
    Q_OBJECT
private slots:
    void execCommand_data();
    void execCommand();
    void sessionForm();
    void longPromptsGoThroughStdin();
};

void TestCodexCommandBuilder::execCommand_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<bool>("allowAll");
    QTest::addColumn<QStringList>("tail"); // after "codex exec --json --skip-git-repo-check"
    // The identity, the approval of the app's own tools and the wait for servers
    // still starting come only with its registered server.
    const QStringList identity{"-c", R"(mcp_servers.velmo.env_vars=["VELMO_AGENT_ID","VELMO_AGENT_NAME","VELMO_THREAD_ID"])",
                               "-c", R"(mcp_servers.velmo.default_tools_approval_mode="approve")",
                               "-c", "mcp_optional_startup_grace_ms=10000"};
    QTest::newRow("empty prompt") << "" << QStringList{} << false << identity + QStringList{"--", ""};
    QTest::newRow("velmo not registered") << "p" << QStringList{} << false << QStringList{"--", "p"};
    QTest::newRow("dash and shell text") << "-x \"q\" $(rm) `id` \\ \nnext" << QStringList{} << false
                                         << identity + QStringList{"--", "-x \"q\" $(rm) `id` \\ \nnext"};
    QTest::newRow("two images, all permissions")
        << "look" << QStringList{"/a,b.png", "/c.png"} << true
        << QStringList{"--image", "/a,b.png", "--image", "/c.png"} + identity
               + QStringList{"--dangerously-bypass-approvals-and-sandbox", "--", "look"};
}

void TestCodexCommandBuilder::execCommand()
{
    QFETCH(QString, prompt);
    QFETCH(QStringList, images);
    QFETCH(bool, allowAll);
    QFETCH(QStringList, tail);
    const QStringList head{"codex", "exec", "--json", "--skip-git-repo-check"};
    CodexCommandBuilder::ExecOptions options;
    options.allowAllPermissions = allowAll;
    options.velmoServerRegistered = QString(QTest::currentDataTag()) != "velmo not registered";
    QCOMPARE(CodexCommandBuilder().buildExecCommand(prompt, images, options), head + tail);
}

void TestCodexCommandBuilder::sessionForm()
{
    CodexCommandBuilder builder;
    AISessionOptions options;
    options.model = AIModel::opus;
    QCOMPARE(builder.buildCommand(std::nullopt, false, options),
             QStringList({"codex", "exec", "--json", "--skip-git-repo-check"}));
    QCOMPARE(builder.buildCommand(QString("s1"), true, {}),
             QStringList({"codex", "resume", "s1", "--json", "--dangerously-bypass-approvals-and-sandbox"}));
    QCOMPARE(builder.installationCheckCommand(), QStringList({"which", "codex"}));
    QVERIFY(!builder.buildMessageInput("x") && !builder.buildToolResultInput("a", "b", false));
}

void TestCodexCommandBuilder::longPromptsGoThroughStdin()
{
    const QString longPrompt(129 * 1024, QLatin1Char('a'));
    QVERIFY(CodexCommandBuilder::promptNeedsStdin(longPrompt));
    QVERIFY(!CodexCommandBuilder::promptNeedsStdin("short"));
    CodexCommandBuilder::ExecOptions options;
    options.promptViaStdin = true;
    const QStringList words = CodexCommandBuilder().buildExecCommand(longPrompt, {}, options);
    QCOMPARE(words.last(2), QStringList({"--", "-"}));
    QVERIFY(!words.contains(longPrompt));
}

VELMO_TEST_MAIN(TestCodexCommandBuilder)
#include "tst_codex_command_builder.moc"
