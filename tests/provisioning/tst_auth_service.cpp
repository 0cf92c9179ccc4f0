// Sign-in and status through stand-in tools (shell scripts that print what the
// real tools print): the address capture, the poll, the time-out, a second
// sign-in ending the first, and the status parsers on the tools' real outputs.
#include "provisioning/CLIAuthService.h"
#include "provisioning/ToolVersionProbe.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <csignal>
#include <qcoro/qcorotask.h>

using namespace velmo;
using State = CLIAuthService::State;

namespace {

const QByteArray kFakeTool = R"(#!/bin/sh
case "$1 $2" in
  "auth login"|"login ")
    echo $$ > "$PIDFILE"
    echo "Opening browser to sign in..."
    printf 'visit: https://login.example/a?x=1 now\nor https://login.example/second.\n'
    exec sleep 60 ;;
  "auth status")
    if [ -f "$MARKER" ]; then echo '{"loggedIn":true,"email":"ann@example.com","authMethod":"claude.ai"}'; exit 0; fi
    echo '{"loggedIn":false,"authMethod":"none"}'; exit 1 ;;
  "login status")
    if [ -f "$MARKER" ]; then echo "Logged in using ChatGPT"; exit 0; fi
    echo "Not logged in" >&2; exit 1 ;;
esac
exit 2
)";

bool processAlive(const QString& pidFile)
{
    const qint64 pid = test::readFile(pidFile).trimmed().toLongLong();
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

struct Fixture {
    QTemporaryDir dir;
    QString tool = dir.filePath("tool dir/agent tool"); // blanks in the path must not matter
    CLIAuthService service;

    explicit Fixture(CLIAuthService::Timing timing)
    {
        test::writeFile(tool, kFakeTool, true);
        service.setTiming(timing);
        useFiles("login.pid");
    }
    void useFiles(const QString& pidFile)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PIDFILE", dir.filePath(pidFile));
        environment.insert("MARKER", dir.filePath("signed-in"));
        service.setEnvironment(environment);
    }
    void signIn() { test::writeFile(dir.filePath("signed-in"), "yes"); }
    QString pidFile(const QString& name = "login.pid") const { return dir.filePath(name); }
};

} // namespace

class TestAuthService : public QObject {
    Q_OBJECT
private slots:
    void claudeStatusParsing_data();
    void claudeStatusParsing();
    void codexStatusParsing_data();
    void codexStatusParsing();
    void loginAddresses_data();
    void loginAddresses();
    void missingToolFailsAtOnce();
    void signInEndsWhenTheToolReportsIt_data();
    void signInEndsWhenTheToolReportsIt();
    void signInTimesOut();
    void secondSignInEndsTheFirst();
    void statusChecksRunTheToolDirectly();
    void versionOutput();
};

void TestAuthService::claudeStatusParsing_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<CLIAuthStatus>("status");
    QTest::newRow("signed out, exit 1") << 1 << QByteArray(R"({"loggedIn": false, "authMethod": "none"})") << CLIAuthStatus{};
    QTest::newRow("exit 1 wins over loggedIn") << 1 << QByteArray(R"({"loggedIn": true})") << CLIAuthStatus{};
    QTest::newRow("api key") << 0 << QByteArray("{\n  \"loggedIn\": true,\n  \"authMethod\": \"api_key\"\n}\n")
                             << CLIAuthStatus{true, std::nullopt, QString("api_key")};
    QTest::newRow("with email") << 0 << QByteArray(R"({"loggedIn":true,"email":"a@b.c","authMethod":"claude.ai"})")
                                << CLIAuthStatus{true, QString("a@b.c"), QString("claude.ai")};
    QTest::newRow("loggedIn as text") << 0 << QByteArray(R"({"loggedIn":"true"})") << CLIAuthStatus{};
    QTest::newRow("not JSON") << 0 << QByteArray("Logged in") << CLIAuthStatus{};
    QTest::newRow("empty") << 0 << QByteArray() << CLIAuthStatus{};
}

void TestAuthService::claudeStatusParsing()
{
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(CLIAuthStatus, status);
    QCOMPARE(parseClaudeAuthStatus(exitCode, output), status);
}

void TestAuthService::codexStatusParsing_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<CLIAuthStatus>("status");
    QTest::newRow("not logged in") << 1 << QByteArray("Not logged in\n") << CLIAuthStatus{};
    QTest::newRow("api key") << 0 << QByteArray("API key configured - sk-test-***67890\n")
                             << CLIAuthStatus{true, std::nullopt, QString("API key configured - sk-test-***67890")};
    QTest::newRow("blank output") << 0 << QByteArray(" \n\t") << CLIAuthStatus{};
}

void TestAuthService::codexStatusParsing()
{
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(CLIAuthStatus, status);
    QCOMPARE(parseCodexAuthStatus(exitCode, output), status);
}

void TestAuthService::loginAddresses_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("address then words") << QByteArray("go to https://a.example/x?y=1 and sign in") << QStringList{"https://a.example/x?y=1"};
    QTest::newRow("trailing punctuation kept") << QByteArray("(https://a.example/x).") << QStringList{"https://a.example/x)."};
    QTest::newRow("two lines") << QByteArray("https://a.example/1\r\nhttps://a.example/2\n") << QStringList{"https://a.example/1", "https://a.example/2"};
    QTest::newRow("plain http is not a sign-in address") << QByteArray("http://127.0.0.1:1455/callback") << QStringList{};
    QTest::newRow("no address") << QByteArray("Paste code here if prompted >") << QStringList{};
    QTest::newRow("ends at a no-break space") << QString("https://a.example/x\u00a0then").toUtf8() << QStringList{"https://a.example/x"};
    QTest::newRow("ends at an ideographic space") << QString("https://a.example/x\u3000y").toUtf8() << QStringList{"https://a.example/x"};
    QTest::newRow("ends at a zero-width space") << QString("https://a.example/x\u200by").toUtf8() << QStringList{"https://a.example/x"};
}

void TestAuthService::loginAddresses()
{
    QFETCH(QByteArray, chunk);
    QFETCH(QStringList, urls);
    QCOMPARE(loginUrlsIn(chunk), urls);
}

void TestAuthService::missingToolFailsAtOnce()
{
    Fixture f({50, 5000});
    QCoro::waitFor(f.service.startLogin(AIProvider::claude, f.dir.filePath("no such tool")));
    QCOMPARE(f.service.state(), State::failed);
    QVERIFY(!f.service.failureMessage().isEmpty());
    QVERIFY(!f.service.hasLoginProcess());
    QVERIFY(!f.service.isPolling());
    QVERIFY(!f.service.openLoginURL());
}

void TestAuthService::signInEndsWhenTheToolReportsIt_data()
{
    QTest::addColumn<AIProvider>("provider");
    QTest::newRow("claude") << AIProvider::claude;
    QTest::newRow("codex") << AIProvider::codex;
}

void TestAuthService::signInEndsWhenTheToolReportsIt()
{
    QFETCH(AIProvider, provider);
    Fixture f({50, 20000});
    QList<QUrl> opened;
    f.service.setUrlOpener([&](const QUrl& url) { opened.append(url); });
    QCoro::waitFor(f.service.startLogin(provider, f.tool));
    QCOMPARE(f.service.state(), State::authenticating);
    QTRY_COMPARE(f.service.loginURL(), QString("https://login.example/second."));
    QVERIFY(f.service.openLoginURL());
    QCOMPARE(opened, QList<QUrl>{QUrl("https://login.example/second.")});
    QVERIFY(processAlive(f.pidFile()));
    f.signIn();
    QTRY_COMPARE(f.service.state(), State::authenticated);
    QVERIFY(!f.service.hasLoginProcess());
    QVERIFY(!f.service.isPolling());
    QTRY_VERIFY(!processAlive(f.pidFile()));
}

void TestAuthService::signInTimesOut()
{
    Fixture f({50, 300});
    QCoro::waitFor(f.service.startLogin(AIProvider::claude, f.tool));
    QTRY_COMPARE(f.service.state(), State::failed);
    QCOMPARE(f.service.failureMessage(), QString("Login timed out. Please try again."));
    QVERIFY(!f.service.hasLoginProcess());
    QVERIFY(!f.service.isPolling());
    QTRY_VERIFY(!processAlive(f.pidFile()));
}

void TestAuthService::secondSignInEndsTheFirst()
{
    Fixture f({50, 400});
    QCoro::waitFor(f.service.startLogin(AIProvider::claude, f.tool));
    QTRY_VERIFY(processAlive(f.pidFile()));
    f.service.setTiming({50, 20000});
    f.useFiles("second.pid");
    QCoro::waitFor(f.service.startLogin(AIProvider::claude, f.tool));
    QTRY_VERIFY(!processAlive(f.pidFile()));
    QTRY_VERIFY(processAlive(f.pidFile("second.pid")));
    // The first attempt's time-out is gone with it.
    QTest::qWait(700);
    QCOMPARE(f.service.state(), State::authenticating);
    f.service.cleanupLogin();
    QTRY_VERIFY(!processAlive(f.pidFile("second.pid")));
}

void TestAuthService::statusChecksRunTheToolDirectly()
{
    Fixture f({50, 5000});
    QCOMPARE(QCoro::waitFor(f.service.checkCodexAuthStatus(f.tool)), CLIAuthStatus{});
    QCOMPARE(QCoro::waitFor(f.service.checkClaudeAuthStatus(f.tool)), CLIAuthStatus{});
    f.signIn();
    QCOMPARE(QCoro::waitFor(f.service.checkCodexAuthStatus(f.tool)),
        (CLIAuthStatus{true, std::nullopt, QString("Logged in using ChatGPT")}));
    QCOMPARE(QCoro::waitFor(f.service.checkClaudeAuthStatus(f.tool)),
        (CLIAuthStatus{true, QString("ann@example.com"), QString("claude.ai")}));
    // A missing tool reads as signed out.
    QCOMPARE(QCoro::waitFor(f.service.checkClaudeAuthStatus(f.dir.filePath("missing"))), CLIAuthStatus{});
}

void TestAuthService::versionOutput()
{
    struct Case {
        QByteArray output;
        std::optional<QString> version;
    };
    const Case cases[] = {
        {"2.1.346 (Claude Code)\n", QString("2.1.346")},
        {"codex-cli 0.171.0\n", QString("0.171.0")},
        {"codex-cli 0.47.0-alpha.2\n", QString("0.47.0-alpha.2")},
        {"no version here", std::nullopt},
    };
    for (const Case& c : cases)
        QCOMPARE(parseToolVersion(c.output), c.version);
}

VELMO_TEST_MAIN(TestAuthService)
#include "tst_auth_service.moc"
