// The shared AI values: tool-call summaries, raw values and error texts.
#include "model/AIMessage.h"
#include "model/AISessionOptions.h"
#include "model/AIServiceStatus.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestAITypes : public QObject {
    Q_OBJECT
private slots:
    void displaySummary_data();
    void displaySummary();
    void rawValuesAreCaseSensitive();
    void errorDescriptions_data();
    void errorDescriptions();
    void optionsEquality();
    void statusEquality();
};

void TestAITypes::displaySummary_data()
{
    QTest::addColumn<AIToolInput>("input");
    QTest::addColumn<QString>("summary");

    QTest::newRow("empty") << AIToolInput{} << "Executing...";
    AIToolInput in;
    in.command = QString(50, QLatin1Char('a'));
    QTest::newRow("command of 50") << in << QString(50, QLatin1Char('a'));
    in.command = QString(51, QLatin1Char('a'));
    QTest::newRow("command of 51") << in << QString(50, QLatin1Char('a')) + "...";
    // 51 user-perceived characters, each an "e" with a combining accent.
    in.command = QString("e\u0301").repeated(51);
    QTest::newRow("command counts graphemes") << in << QString("e\u0301").repeated(50) + "...";
    in = {};
    in.command = "ls";
    in.filePath = "/a";
    QTest::newRow("command before path") << in << "ls";
    in = {};
    in.ingestHandle = "@@ann@";
    in.command = "x";
    QTest::newRow("handle trimmed of @") << in << "📥 ingest @ann";
    in.ingestHandle = "";
    QTest::newRow("empty handle") << in << "📥 ingest @";
    in = {};
    in.chainSteps = QList<ChainStep>{};
    in.pattern = "foo";
    QTest::newRow("empty chain falls through") << in << "Pattern: foo";
    in.chainSteps = QList<ChainStep>{{}, {}, {}};
    QTest::newRow("chain") << in << "⛓ 3-step pipeline";
    in = {};
    in.multiRedirectTargets = QList<RedirectTarget>{};
    in.description = "desc";
    QTest::newRow("empty multi falls through") << in << "desc";
    in.multiRedirectTargets = QList<RedirectTarget>{{"a", "b"}, {"c", "d"}};
    QTest::newRow("multi") << in << "→ 2 agents";
    in = {};
    in.redirectTarget = "";
    QTest::newRow("empty redirect target") << in << "→ ";
    in = {};
    in.questions = QList<AIQuestion>{{"1", "Which one?", "H", {}, false}};
    in.description = "desc";
    QTest::newRow("question") << in << "Which one?";
    in.questions = QList<AIQuestion>{};
    QTest::newRow("empty questions") << in << "desc";
}

void TestAITypes::displaySummary()
{
    QFETCH(AIToolInput, input);
    QFETCH(QString, summary);
    QCOMPARE(input.displaySummary(), summary);
}

void TestAITypes::rawValuesAreCaseSensitive()
{
    QCOMPARE(aiModelFromRaw("opus"), std::optional(AIModel::opus));
    QVERIFY(!aiModelFromRaw("Opus"));
    QCOMPARE(aiPermissionModeFromRaw("default"), std::optional(AIPermissionMode::default_));
    QCOMPARE(rawValue(AIPermissionMode::bypassPermissions), QString("bypassPermissions"));
    QCOMPARE(aiProviderFromRaw("codex"), std::optional(AIProvider::codex));
    QVERIFY(!aiProviderFromRaw("Codex"));
    QCOMPARE(messageTypeFromRaw("result"), std::optional(AIMessage::MessageType::result));
    QVERIFY(!messageTypeFromRaw("Result"));
    QCOMPARE(displayName(AIProvider::codex), QString("OpenAI Codex"));
}

void TestAITypes::errorDescriptions_data()
{
    QTest::addColumn<AIServiceError>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("notInstalled") << AIServiceError::notInstalled(AIProvider::codex)
                                  << "OpenAI Codex is not installed. Download it from Velmo Settings or run setup again.";
    QTest::newRow("failedToStart") << AIServiceError::failedToStart("x") << "Failed to start AI service: x";
    QTest::newRow("failedToSend") << AIServiceError::failedToSend("x") << "Failed to send message: x";
    QTest::newRow("parseError") << AIServiceError::parseError("x") << "Failed to parse AI output: x";
    QTest::newRow("unsupported") << AIServiceError::unsupportedOperation("x") << "Operation not supported: x";
    QTest::newRow("notRunning") << AIServiceError::processNotRunning() << "AI process is not running";
    QTest::newRow("stopped") << AIServiceError::stopped() << "The turn was stopped";
}

void TestAITypes::errorDescriptions()
{
    QFETCH(AIServiceError, error);
    QFETCH(QString, text);
    QCOMPARE(describe(error), text);
}

void TestAITypes::optionsEquality()
{
    AISessionOptions a;
    QCOMPARE(a, AISessionOptions::defaults());
    a.allowedTools = {"Read", "Grep"};
    AISessionOptions b;
    b.allowedTools = {"Grep", "Read"};
    QVERIFY(!(a == b));
}

void TestAITypes::statusEquality()
{
    QCOMPARE(AIServiceStatus::error("a"), AIServiceStatus::error("a"));
    QVERIFY(!(AIServiceStatus::error("a") == AIServiceStatus::error("b")));
    QVERIFY(!(AIServiceStatus::installed() == AIServiceStatus::notInstalled()));
}

VELMO_TEST_MAIN(TestAITypes)
#include "tst_ai_types.moc"
