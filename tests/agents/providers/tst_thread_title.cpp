// One-shot thread titles: the prompt, the cleaning of the tool's answer, and
// the run itself (no tools, no permission bypass, null stdin, a time-out).
#include "agents/providers/ThreadTitleGenerator.h"
#include "support/TestEnvironment.h"
#include "LogLines.h"
#include "OneShotStandIn.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using velmo::test::installOneShotStandIn;
using velmo::test::oneShotEnvironment;

namespace {

// How the stand-in `claude` answers in each FAKE_MODE.
const QString kStandInArms = QStringLiteral(R"SH(  title) printf '\n  "Weekly sales report."  \nmore\n';;
  fail) echo "Some title"; exit 1;;
  hang) sleep 30;;
)SH");

// The error of a run, none when it answered.
QCoro::Task<std::optional<OneShotError>> runError(const OneShotRunner& runner, OneShotRequest request)
{
    const auto result = co_await runner.run(request);
    std::optional<OneShotError> error;
    if (!result)
        error = result.error();
    co_return error;
}

} // namespace

class TestThreadTitle : public QObject {
    Q_OBJECT
private slots:
    void cleaning_data();
    void cleaning();
    void promptKeepsTheFirst800Characters();
    void noRunWithoutReason();
    void runIsConfinedAndTitled();
    void failedRunGivesNoTitle_data();
    void failedRunGivesNoTitle();
    void hangingRunIsKilled();

private:
    QTemporaryDir m_out;
};

void TestThreadTitle::cleaning_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("title"); // empty: none
    QTest::newRow("quotes, period, later lines") << "\n\"Weekly sales report.\"\nmore" << "Weekly sales report";
    QTest::newRow("period after the quote") << "\"Weekly sales report\"." << "Weekly sales report\"";
    QTest::newRow("punctuation only") << "..." << "";
    QTest::newRow("several marks") << "Hello!?!" << "Hello";
    QTest::newRow("empty") << " \t\n" << "";
    QTest::newRow("cut at 50, blank dropped") << QString(49, 'a') + " bbbbbbbbbb" << QString(49, 'a');
}

void TestThreadTitle::cleaning()
{
    QFETCH(QString, output);
    QFETCH(QString, title);
    QCOMPARE(ThreadTitleGenerator::cleanGeneratedTitle(output).value_or(QString()), title);
}

void TestThreadTitle::promptKeepsTheFirst800Characters()
{
    const QString prompt = ThreadTitleGenerator::titlePrompt("  " + QString(1000, 'x') + "\n");
    QVERIFY(prompt.startsWith("Write a short 3–5 word title (max 50 chars) summarizing this chat thread's topic.\n"
                              "Output the title only — no quotes, no punctuation at the end, no preamble.\n\n"
                              "First user message:\n"));
    QVERIFY(prompt.endsWith("\n" + QString(800, 'x')));
}

void TestThreadTitle::noRunWithoutReason()
{
    installOneShotStandIn(m_out.path(), kStandInArms);
    QFile::remove(m_out.path() + "/args");
    ThreadTitleGenerator generator{OneShotRunner(oneShotEnvironment("title"))};
    QVERIFY(!QCoro::waitFor(generator.generateThreadTitle(AIProvider::codex, "hello", {})));
    QVERIFY(!QCoro::waitFor(generator.generateThreadTitle(AIProvider::claude, " \n\t", {})));
    QVERIFY(!QFile::exists(m_out.path() + "/args"));
    QFile::remove(OneShotRunner::claudeExecutable());
    QVERIFY(!QCoro::waitFor(generator.generateThreadTitle(AIProvider::claude, "hello", {})));
}

void TestThreadTitle::runIsConfinedAndTitled()
{
    installOneShotStandIn(m_out.path(), kStandInArms);
    ThreadTitleGenerator generator{OneShotRunner(oneShotEnvironment("title"))};
    const QString message = "-x $(touch pwned) \"q\"";
    QCOMPARE(QCoro::waitFor(generator.generateThreadTitle(AIProvider::claude, message, m_out.path())),
             std::optional<QString>("Weekly sales report"));
    QFile argsFile(m_out.path() + "/args");
    QVERIFY(argsFile.open(QIODevice::ReadOnly));
    QStringList args = QString::fromUtf8(argsFile.readAll()).split(QChar(0));
    args.removeLast();
    QCOMPARE(args.mid(0, args.size() - 1),
             QStringList({"-p", "--model", "haiku", "--tools", "", "--strict-mcp-config", "--max-turns", "1",
                          "--no-session-persistence", "--"}));
    QCOMPARE(args.last(), ThreadTitleGenerator::titlePrompt(message));
    for (const QString& arg : args)
        QVERIFY(!arg.contains("dangerously") && !arg.contains("bypass"));
    QCOMPARE(QFileInfo(m_out.path() + "/stdin").size(), 0); // the null device
    QVERIFY(!QFile::exists(m_out.path() + "/pwned"));
}

void TestThreadTitle::failedRunGivesNoTitle_data()
{
    QTest::addColumn<QByteArray>("program"); // empty: the stand-in in "fail" mode
    QTest::addColumn<QString>("logged");     // the warning
    QTest::newRow("exit status") << QByteArray() << "title: CLI exited with status 1:\nSome title";
    QTest::newRow("launch error") << QByteArray("#!/nonexistent/interpreter\n")
                                  << "title: failed to launch CLI: execve: No such file or directory";
}

void TestThreadTitle::failedRunGivesNoTitle()
{
    QFETCH(QByteArray, program);
    QFETCH(QString, logged);
    installOneShotStandIn(m_out.path(), kStandInArms);
    if (!program.isEmpty())
        test::writeFile(OneShotRunner::claudeExecutable(), program, true);
    test::LogLines lines;
    ThreadTitleGenerator generator{OneShotRunner(oneShotEnvironment("fail"))};
    QVERIFY(!QCoro::waitFor(generator.generateThreadTitle(AIProvider::claude, "hello", {})));
    QCOMPARE(lines.problems(), QStringList({logged}));
}

void TestThreadTitle::hangingRunIsKilled()
{
    installOneShotStandIn(m_out.path(), kStandInArms);
    OneShotRunner runner(oneShotEnvironment("hang"));
    OneShotRequest request;
    request.prompt = "hello";
    request.timeoutMs = 500;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(QCoro::waitFor(runError(runner, request)), std::optional(OneShotError::timedOut));
    QVERIFY(timer.elapsed() < 20000);
}

VELMO_TEST_MAIN(TestThreadTitle)
#include "tst_thread_title.moc"
