// The real `claude` and `codex` (npm, pinned) offline with a fresh HOME: their
// status commands signed out and signed in with an API key, the sign-in
// address they print (with a browser that does nothing), the sign-in child
// stopped afterwards, and the version they report.
#include "agents/providers/FakeModelServer.h"
#include "provisioning/CLIAuthService.h"
#include "provisioning/ToolVersionProbe.h"
#include "provisioning/VersionText.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <csignal>
#include <qcoro/qcorotask.h>

using namespace velmo;

namespace {

bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

} // namespace

class TestAuthRealCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void claudeStatus();
    void codexStatus();
    void loginAddressIsCapturedAndTheChildStopped_data();
    void loginAddressIsCapturedAndTheChildStopped();
    void versionsAreRead_data();
    void versionsAreRead();

private:
    QString tool(AIProvider provider) const { return provider == AIProvider::claude ? m_claude : m_codex; }
    QProcessEnvironment environment() const;

    QString m_claude;
    QString m_codex;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestAuthRealCli::initTestCase()
{
    m_claude = test::realTool("claude");
    m_codex = test::realTool("codex");
    if (m_claude.isEmpty() || m_codex.isEmpty())
        QFAIL("the real claude and codex are not installed: run scripts/setup (npm ci in tests/tools)");
}

void TestAuthRealCli::init() { m_home = std::make_unique<QTemporaryDir>(); }

QProcessEnvironment TestAuthRealCli::environment() const
{
    QProcessEnvironment environment;
    environment.insert("HOME", m_home->path());
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("BROWSER", "/bin/true");
    environment.insert("DISABLE_AUTOUPDATER", "1");
    environment.insert("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
    return environment;
}

void TestAuthRealCli::claudeStatus()
{
    CLIAuthService service;
    service.setEnvironment(environment());
    QCOMPARE(QCoro::waitFor(service.checkClaudeAuthStatus(m_claude)).loggedIn, false);

    QProcessEnvironment withKey = environment();
    withKey.insert("ANTHROPIC_API_KEY", "sk-ant-test-0000");
    service.setEnvironment(withKey);
    const CLIAuthStatus status = QCoro::waitFor(service.checkClaudeAuthStatus(m_claude));
    QCOMPARE(status.loggedIn, true);
    QCOMPARE(status.authMethod, std::optional<QString>("api_key"));
}

void TestAuthRealCli::codexStatus()
{
    CLIAuthService service;
    service.setEnvironment(environment());
    QCOMPARE(QCoro::waitFor(service.checkCodexAuthStatus(m_codex)).loggedIn, false);

    // Storing an API key is local: no network involved.
    QProcess login;
    login.setProcessEnvironment(environment());
    login.start(m_codex, {"login", "--with-api-key"});
    QVERIFY(login.waitForStarted());
    login.write("sk-test-1234567890\n");
    login.closeWriteChannel();
    QVERIFY(login.waitForFinished(30000));
    QCOMPARE(login.exitCode(), 0);

    const CLIAuthStatus status = QCoro::waitFor(service.checkCodexAuthStatus(m_codex));
    QCOMPARE(status.loggedIn, true);
    QVERIFY2(status.authMethod.value_or(QString()).contains("API key"), qPrintable(status.authMethod.value_or("")));
}

void TestAuthRealCli::loginAddressIsCapturedAndTheChildStopped_data()
{
    QTest::addColumn<AIProvider>("provider");
    QTest::newRow("claude") << AIProvider::claude;
    QTest::newRow("codex") << AIProvider::codex;
}

void TestAuthRealCli::loginAddressIsCapturedAndTheChildStopped()
{
    QFETCH(AIProvider, provider);
    CLIAuthService service;
    service.setEnvironment(environment());
    QList<QUrl> opened;
    service.setUrlOpener([&](const QUrl& url) { opened.append(url); });
    QCoro::waitFor(service.startLogin(provider, tool(provider)));
    QCOMPARE(service.state(), CLIAuthService::State::authenticating);
    QTRY_VERIFY_WITH_TIMEOUT(service.loginURL().startsWith("https://"), 30000);
    QVERIFY(service.openLoginURL());
    QCOMPARE(opened.size(), 1);
    const qint64 pid = service.loginProcessId();
    QVERIFY(alive(pid));
    service.cleanupLogin();
    QVERIFY(!service.hasLoginProcess());
    QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), 10000);
}

void TestAuthRealCli::versionsAreRead_data()
{
    QTest::addColumn<AIProvider>("provider");
    QTest::newRow("claude") << AIProvider::claude;
    QTest::newRow("codex") << AIProvider::codex;
}

void TestAuthRealCli::versionsAreRead()
{
    QFETCH(AIProvider, provider);
    const std::optional<QString> version = QCoro::waitFor(readToolVersion(tool(provider), environment()));
    QVERIFY(version);
    QVERIFY2(isSafeVersionText(*version), qPrintable(*version));
    QVERIFY(version->count('.') >= 2);
}

VELMO_TEST_MAIN(TestAuthRealCli)
#include "tst_auth_realcli.moc"
