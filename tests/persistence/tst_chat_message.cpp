// Chat message values: constructors, conversion from agent messages, derived
// views, the JSON of content blocks and the stored message form.
#include "model/AIMessage.h"
#include "model/ChatError.h"
#include "persistence/CodableMessageContent.h"
#include "persistence/PersistedMessage.h"
#include "model/RichMessage.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QRegularExpression>

using namespace velmo;

Q_DECLARE_METATYPE(QList<velmo::MessageContent>)

namespace {

AIMessage aiMessage(AIMessage::MessageType type, const QString& content, std::optional<QString> toolResultId = std::nullopt)
{
    AIMessage m;
    m.id = QStringLiteral("ai-1");
    m.type = type;
    m.content = content;
    m.timestamp = QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1, 500), Qt::UTC);
    m.sessionId = QStringLiteral("cli-session");
    m.toolResultId = std::move(toolResultId);
    m.costUsd = 0.25;
    m.durationMs = 1200;
    return m;
}

TextContent text(const QString& t) { return TextContent{QStringLiteral("t-") + t, t, false}; }

QByteArray storedContent(const QString& json) { return json.toUtf8(); }

std::optional<RichMessage> readBack(const QByteArray& contentData, const QString& role = QStringLiteral("assistant"),
                                    const QString& status = QStringLiteral("completed"))
{
    auto stored = PersistedMessage::create(QStringLiteral("m"), role, QDateTime::currentDateTimeUtc(), status, contentData,
                                           std::nullopt, std::nullopt, std::nullopt);
    return stored->toRichMessage();
}

} // namespace

class TestChatMessage : public QObject {
    Q_OBJECT

private slots:
    void fromAIMessage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("toolResultId");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("blockKinds");
        using T = AIMessage::MessageType;
        QTest::newRow("result") << int(T::result) << "Done" << "" << "assistant" << "completed" << QStringList{"text"};
        QTest::newRow("system") << int(T::system) << "init" << "" << "system" << "completed" << QStringList{"text"};
        QTest::newRow("error") << int(T::error) << "bad" << "" << "assistant" << "failed" << QStringList{"text"};
        QTest::newRow("error with result id") << int(T::error) << "boom" << "call-1" << "toolResult" << "failed"
                                              << QStringList{"text", "toolResult"};
        QTest::newRow("user tool result, empty") << int(T::user) << "" << "call-1" << "toolResult" << "completed"
                                                 << QStringList{"toolResult"};
        QTest::newRow("two spaces") << int(T::assistant) << "  " << "" << "assistant" << "completed" << QStringList{"text"};
    }

    void fromAIMessage()
    {
        QFETCH(int, type);
        QFETCH(QString, content);
        QFETCH(QString, toolResultId);
        QFETCH(QString, role);
        QFETCH(QString, status);
        QFETCH(QStringList, blockKinds);
        const AIMessage ai = aiMessage(AIMessage::MessageType(type), content,
                                       toolResultId.isEmpty() ? std::nullopt : std::optional<QString>(toolResultId));
        const RichMessage m = RichMessage::fromAIMessage(ai);
        QCOMPARE(m.id, ai.id);
        QCOMPARE(m.timestamp, ai.timestamp);
        QCOMPARE(m.sessionId, ai.sessionId);
        QCOMPARE(m.costUsd, ai.costUsd);
        QCOMPARE(m.durationMs, ai.durationMs);
        QCOMPARE(rawValue(m.role), role);
        QCOMPARE(rawValue(m.status), status);
        QStringList kinds;
        for (const MessageContent& block : m.content)
            kinds << CodableMessageContent::fromMessageContent(block).type;
        QCOMPARE(kinds, blockKinds);
        if (const auto* t = m.content.first().as<TextContent>())
            QCOMPARE(t->text, content); // kept exactly, not trimmed
        if (!toolResultId.isEmpty()) {
            const auto* r = m.content.last().as<ToolResultContent>();
            QCOMPARE(r->toolCallId, toolResultId);
            QCOMPARE(r->output, std::optional<QString>(content));
            QVERIFY(!r->isError);
        }
    }

    void fromAIMessageToolCalls()
    {
        AIMessage ai = aiMessage(AIMessage::MessageType::assistant, QString());
        AIToolCall first{QStringLiteral("c1"), QStringLiteral("Bash"), {}};
        first.input.command = QStringLiteral("ls");
        ai.toolCalls = {first, AIToolCall{QStringLiteral("c2"), QStringLiteral("Read"), {}}};
        const RichMessage m = RichMessage::fromAIMessage(ai);
        QCOMPARE(m.content.size(), 2);
        QCOMPARE(m.content[0].as<ToolCallContent>()->id, QStringLiteral("c1"));
        QCOMPARE(m.content[1].as<ToolCallContent>()->toolName, QStringLiteral("Read"));
        // A call runs until its result comes.
        for (const MessageContent& block : m.content) {
            QCOMPARE(block.as<ToolCallContent>()->status, ToolCallStatus::executing);
            QVERIFY(block.as<ToolCallContent>()->toolInput.has_value());
        }
    }

    void fromAIMessageKeepsAFailedResult()
    {
        AIMessage ai = aiMessage(AIMessage::MessageType::user, QStringLiteral("permission refused"), QStringLiteral("c1"));
        ai.isError = true;
        const RichMessage m = RichMessage::fromAIMessage(ai);
        QVERIFY(m.content.last().as<ToolResultContent>()->isError);
    }

    // A thread whose turn is over settles its calls: a running or pending call
    // takes the outcome of its result (in any message), or stops without one;
    // a settled call keeps its status.
    void settlingToolCalls_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result"); // "", "ok" or "error"
        QTest::addColumn<int>("settled");
        QTest::addColumn<bool>("changed");
        using S = ToolCallStatus;
        QTest::newRow("running, no result") << int(S::executing) << "" << int(S::stopped) << true;
        QTest::newRow("pending, no result") << int(S::pending) << "" << int(S::stopped) << true;
        QTest::newRow("running, result") << int(S::executing) << "ok" << int(S::completed) << true;
        QTest::newRow("running, error result") << int(S::executing) << "error" << int(S::failed) << true;
        QTest::newRow("completed stays") << int(S::completed) << "" << int(S::completed) << false;
        QTest::newRow("failed stays") << int(S::failed) << "ok" << int(S::failed) << false;
        QTest::newRow("stopped stays") << int(S::stopped) << "" << int(S::stopped) << false;
    }

    void settlingToolCalls()
    {
        QFETCH(int, status);
        QFETCH(QString, result);
        QFETCH(int, settled);
        QFETCH(bool, changed);
        RichMessage call = RichMessage::make(QStringLiteral("Reading."), MessageRole::assistant, std::nullopt);
        call.content.append(ToolCallContent{QStringLiteral("c1"), QStringLiteral("Read"), QStringLiteral("/a"), ToolCallStatus(status)});
        QList<RichMessage> messages{call, RichMessage::make(QStringLiteral("between"), MessageRole::assistant, std::nullopt)};
        if (!result.isEmpty()) {
            RichMessage answer = RichMessage::make(QString(), MessageRole::toolResult, std::nullopt);
            answer.content = {ToolResultContent{QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("out"), result == "error"}};
            messages.append(answer);
        }
        const QList<RichMessage> before = messages;
        QCOMPARE(settleToolCalls(messages) >= 0, changed);
        QCOMPARE(int(messages.first().content.last().as<ToolCallContent>()->status), settled);
        QCOMPARE(messages.mid(1), before.mid(1));
    }

    void audioPrefix_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("audio");
        QTest::newRow("user prefix after blank lines") << "\n [USER]: hello" << true;
        QTest::newRow("room prefix") << "[ROOM]: hi" << true;
        QTest::newRow("lower case") << "[user]: hello" << false;
        QTest::newRow("no colon") << "[USER] hello" << false;
    }

    void audioPrefix()
    {
        QFETCH(QString, content);
        QFETCH(bool, audio);
        const RichMessage m = RichMessage::fromAIMessage(aiMessage(AIMessage::MessageType::assistant, content));
        QCOMPARE(m.isAudioMessage, audio);
        QCOMPARE(m.content.first().as<TextContent>()->text, content);
    }

    void constructors()
    {
        const RichMessage plain = RichMessage::make(QStringLiteral("[USER]: x"), MessageRole::system, QStringLiteral("s"));
        QVERIFY(!plain.isAudioMessage);
        QCOMPARE(plain.role, MessageRole::system);
        QCOMPARE(plain.status, MessageStatus::completed);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")).match(plain.id).hasMatch());
        QVERIFY(plain.content.first().id() != plain.id);
        QVERIFY(!RichMessage::userMessage(QStringLiteral("[USER]: x"), std::nullopt).isAudioMessage);
        const RichMessage dictated = RichMessage::makeUserMessage(QString(), std::nullopt);
        QVERIFY(dictated.isAudioMessage);
        QCOMPARE(dictated.content.size(), 1); // the text block exists even when empty

        const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/shots/a.png")), QUrl(QStringLiteral("https://x.org/b.jpg"))};
        const RichMessage images = RichMessage::makeUserMessageWithImages(QString(), urls, std::nullopt);
        QCOMPARE(images.content.size(), 2);
        QCOMPARE(images.content[0].as<ImageContent>()->filename, QStringLiteral("a.png"));
        QCOMPARE(RichMessage::makeUserMessageWithImages(QStringLiteral(" "), urls, std::nullopt).content.size(), 3);
        QCOMPARE(RichMessage::makeUserMessageWithImages(QStringLiteral("t"), {}, std::nullopt).content.size(), 1);
    }

    void derivedViews_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QList<MessageContent>>("blocks");
        QTest::addColumn<QString>("textContent");
        QTest::addColumn<bool>("toolOnly");
        const MessageContent call = ToolCallContent{QStringLiteral("c"), QStringLiteral("Bash"), std::nullopt, ToolCallStatus::completed};
        const MessageContent code = CodeBlockContent{QStringLiteral("k"), std::nullopt, QStringLiteral("x"), false};
        const MessageContent image = ImageContent{QStringLiteral("i"), QUrl(QStringLiteral("file:///a.png")), QStringLiteral("a.png")};
        QTest::newRow("text code text") << int(MessageRole::assistant) << QList<MessageContent>{text("a"), code, text("b")} << "ab" << false;
        QTest::newRow("tool result role") << int(MessageRole::toolResult) << QList<MessageContent>{text("said")} << "said" << true;
        QTest::newRow("no blocks") << int(MessageRole::assistant) << QList<MessageContent>{} << "" << false;
        QTest::newRow("call and blank") << int(MessageRole::assistant) << QList<MessageContent>{call, text(" \n")} << " \n" << true;
        QTest::newRow("call and image") << int(MessageRole::assistant) << QList<MessageContent>{call, image} << "" << false;
        QTest::newRow("code only") << int(MessageRole::assistant) << QList<MessageContent>{code} << "" << false;
    }

    void derivedViews()
    {
        QFETCH(int, role);
        QFETCH(QList<MessageContent>, blocks);
        QFETCH(QString, textContent);
        QFETCH(bool, toolOnly);
        RichMessage m = RichMessage::make(QString(), MessageRole(role), std::nullopt);
        m.content = blocks;
        QCOMPARE(m.textContent(), textContent);
        QCOMPARE(m.isToolOnly(), toolOnly);
    }

    void rawValuesAreExact()
    {
        QCOMPARE(messageStatusFromRaw(QStringLiteral("complete")), std::nullopt);
        QCOMPARE(messageRoleFromRaw(QStringLiteral("User")), std::nullopt);
        QCOMPARE(messageStatusFromRaw(QStringLiteral("completed")), std::optional(MessageStatus::completed));
        QCOMPARE(messageRoleFromRaw(QStringLiteral("toolResult")), std::optional(MessageRole::toolResult));
        QCOMPARE(toolCallStatusFromRaw(QStringLiteral("executing")), std::optional(ToolCallStatus::executing));
        QCOMPARE(rawValue(ToolCallStatus::stopped), QStringLiteral("stopped"));
        QCOMPARE(toolCallStatusFromRaw(QStringLiteral("stopped")), std::optional(ToolCallStatus::stopped));
    }

    void textAndCodeJson()
    {
        QVERIFY(!TextContent::fromJson(QJsonObject{{"id", "a"}, {"text", "t"}}));
        QVERIFY(!TextContent::fromJson(QJsonObject{{"id", "a"}, {"text", 1}, {"isStreaming", false}}));
        const auto code = CodeBlockContent::fromJson(QJsonObject{{"id", "a"}, {"code", "x"}, {"isStreaming", true}});
        QVERIFY(code);
        QCOMPARE(code->language, std::nullopt);
        QVERIFY(!code->toJson().contains(QStringLiteral("language")));
        const CodeBlockContent swift{QStringLiteral("b"), QStringLiteral("swift"), QStringLiteral("let x"), false};
        QCOMPARE(CodeBlockContent::fromJson(swift.toJson()), std::optional(swift));
        const TextContent t{QStringLiteral("c"), QStringLiteral("hi"), true};
        QCOMPARE(TextContent::fromJson(t.toJson()), std::optional(t));
    }

    void chatErrorTexts()
    {
        QCOMPARE(describe(ChatError::sendFailed(QStringLiteral("timeout"))), QStringLiteral("Failed to send message: timeout"));
        QCOMPARE(describe(ChatError::notConnected()), QStringLiteral("Not connected to Claude"));
        QCOMPARE(describe(ChatError::sessionNotFound()), QStringLiteral("Session not found"));
    }

    void storedMessageRoundTrip()
    {
        RichMessage m = RichMessage::make(QStringLiteral("hello"), MessageRole::assistant, QStringLiteral("T"));
        m.content.append(CodeBlockContent{QStringLiteral("k"), QStringLiteral("cpp"), QStringLiteral("int x;"), true});
        m.content.append(ToolCallContent{QStringLiteral("c"), QStringLiteral("Bash"), QStringLiteral("ls"), ToolCallStatus::executing});
        m.content.append(ToolResultContent{QStringLiteral("r"), QStringLiteral("c"), std::nullopt, true});
        m.content.append(ImageContent{QStringLiteral("i"), QUrl(QStringLiteral("file:///shots/a%20b.png")), QStringLiteral("a b.png")});
        m.status = MessageStatus::streaming;
        m.costUsd = 1.5;
        auto stored = PersistedMessage::fromRichMessage(m);
        QCOMPARE(stored->status(), QStringLiteral("streaming"));
        QCOMPARE(stored->sessionId(), std::optional<QString>(QStringLiteral("T")));
        QCOMPARE(stored->toRichMessage(), std::optional(m));

        RichMessage empty = m;
        empty.content.clear();
        empty.costUsd.reset();
        QCOMPARE(PersistedMessage::fromRichMessage(empty)->contentData(), QByteArray("[]"));
        QCOMPARE(PersistedMessage::fromRichMessage(empty)->toRichMessage(), std::optional(empty));
    }

    void storedBlocksWithoutOptionalKeys()
    {
        const QJsonObject toolResult{{"type", "toolResult"}, {"id", "r"}, {"toolCallId", "c"}};
        const QJsonDocument doc(QJsonArray{QJsonObject{{"type", "text"}, {"id", "a"}},
                                          QJsonObject{{"type", "codeBlock"}, {"id", "b"}, {"code", "x"}},
                                          QJsonObject{{"type", "toolCall"}, {"id", "c"}, {"toolCallStatus", "weird"}},
                                          QJsonObject{{"type", "toolCall"}, {"id", "d"}, {"toolInput", QJsonValue::Null}},
                                          toolResult,
                                          QJsonObject{{"type", "Text"}, {"id", "e"}, {"text", "dropped"}},
                                          QJsonObject{{"type", "image"}, {"id", "f"}, {"filename", "no-url.png"}},
                                          QJsonObject{{"type", "image"}, {"id", "g"}, {"imageURL", "file:///x/real.png"}, {"filename", "other.png"}},
                                          QJsonObject{{"type", "text"}, {"id", "h"}, {"text", "t"}, {"unknown", 5}}});
        const auto m = readBack(doc.toJson());
        QVERIFY(m);
        QCOMPARE(m->content.size(), 7);
        QCOMPARE(m->content[0], MessageContent(TextContent{QStringLiteral("a"), QString(), false}));
        QCOMPARE(m->content[1].as<CodeBlockContent>()->language, std::nullopt);
        QCOMPARE(m->content[2].as<ToolCallContent>()->status, ToolCallStatus::completed);
        QCOMPARE(m->content[3].as<ToolCallContent>()->toolInput, std::nullopt);
        QCOMPARE(m->content[4].as<ToolResultContent>()->output, std::nullopt);
        QCOMPARE(m->content[5].as<ImageContent>()->filename, QStringLiteral("real.png"));
        QCOMPARE(m->content[6].id(), QStringLiteral("h"));
    }

    void unreadableContentGivesNoBlocks_data()
    {
        QTest::addColumn<QByteArray>("contentData");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("object") << storedContent(R"({"type":"text","id":"a"})");
        QTest::newRow("block without id") << storedContent(R"([{"type":"text","id":"a","text":"x"},{"type":"text"}])");
        QTest::newRow("wrong type for a key") << storedContent(R"([{"type":"text","id":"a","isStreaming":"yes"}])");
        QTest::newRow("id not a string") << storedContent(R"([{"type":"text","id":7}])");
        QTest::newRow("not json") << storedContent("[{");
    }

    void unreadableContentGivesNoBlocks()
    {
        QFETCH(QByteArray, contentData);
        const auto m = readBack(contentData);
        QVERIFY(m);
        QVERIFY(m->content.isEmpty());
        QVERIFY(!m->isAudioMessage);
    }

    void unknownRoleOrStatusGivesNoMessage()
    {
        QVERIFY(!readBack("[]", QStringLiteral("User")));
        QVERIFY(!readBack("[]", QStringLiteral("user"), QStringLiteral("complete")));
        QVERIFY(readBack("[]", QStringLiteral("user"), QStringLiteral("completed")));
    }

    void audioFlagIsDerivedFromJoinedText()
    {
        const QByteArray joined = storedContent(R"([{"type":"text","id":"a","text":"  [RO"},{"type":"text","id":"b","text":"OM]: hi"}])");
        QVERIFY(readBack(joined)->isAudioMessage);
        RichMessage dictated = RichMessage::makeUserMessage(QStringLiteral("hello"), std::nullopt);
        QVERIFY(!PersistedMessage::fromRichMessage(dictated)->toRichMessage()->isAudioMessage);
    }
};

VELMO_TEST_MAIN(TestChatMessage)
#include "tst_chat_message.moc"
