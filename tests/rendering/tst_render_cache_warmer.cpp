// The warmer fills the block, formatted-text and highlight caches for finished
// messages, newest first, and stops before the next message when cancelled.
#include "FakeCodeHighlighter.h"
#include "rendering/RenderCacheWarmer.h"
#include "rendering/RenderCaches.h"

#include <QtTest>

using namespace velmo;

namespace {

RichMessage message(QList<MessageContent> content, MessageStatus status = MessageStatus::completed)
{
    RichMessage m;
    m.id = newMessageId();
    m.role = MessageRole::assistant;
    m.content = std::move(content);
    m.status = status;
    return m;
}

MessageContent text(const QString& value)
{
    return TextContent{newMessageId(), value, false};
}

MessageContent code(const QString& value, const QString& language)
{
    return CodeBlockContent{newMessageId(), language, value, false};
}

// Runs a warming to its end (or cancellation) and returns whether `done` ran.
bool runToEnd(RenderCacheWarmer& warmer, QList<RichMessage> messages, std::function<void(std::function<void()>)> whileRunning = {})
{
    bool done = false;
    auto cancel = warmer.start(std::move(messages), [&done] { done = true; });
    if (whileRunning)
        whileRunning(cancel);
    return QTest::qWaitFor([&done] { return done; }, 5000);
}

} // namespace

class TestRenderCacheWarmer : public QObject {
    Q_OBJECT
private slots:
    void warmsBlocksFormatsAndCode()
    {
        FakeCodeHighlighter highlighter;
        RenderCacheWarmer warmer;
        warmer.setHighlighter(&highlighter);
        const QString answer = QStringLiteral("# Warm heading\n\nwarm *para*\n\n```py\nprint(1)\n```\n\n| warm cell | b |\n|---|---|\n| 1 | 2 |");
        QVERIFY(runToEnd(warmer, {message({text(answer), code(QStringLiteral("ls"), QStringLiteral("sh"))})}));
        QVERIFY(hasCachedMarkdownBlocks(answer));
        QVERIFY(hasCachedFormattedText(QStringLiteral("Warm heading")));
        QVERIFY(hasCachedFormattedText(QStringLiteral("warm *para*")));
        QVERIFY(!hasCachedFormattedText(QStringLiteral("warm cell")));
        QCOMPARE(highlighter.requests, (QStringList{"print(1)", "ls"}));
        QVERIFY(highlighter.cached(QStringLiteral("ls"), QStringLiteral("sh")).has_value());
    }

    void skipsStreamingMessagesAndToolTraffic()
    {
        FakeCodeHighlighter highlighter;
        RenderCacheWarmer warmer;
        warmer.setHighlighter(&highlighter);
        const QList<RichMessage> messages{
            message({text(QStringLiteral("finished text"))}, MessageStatus::failed),
            message({ToolCallContent{QStringLiteral("t1"), QStringLiteral("Bash"), QStringLiteral("{}"), ToolCallStatus::completed},
                     ImageContent{QStringLiteral("i1"), QUrl(QStringLiteral("file:///tmp/a.png")), QStringLiteral("a.png")}}),
            message({text(QStringLiteral("still streaming")), code(QStringLiteral("x"), {})}, MessageStatus::streaming),
        };
        QVERIFY(runToEnd(warmer, messages));
        QVERIFY(hasCachedMarkdownBlocks(QStringLiteral("finished text")));
        QVERIFY(!hasCachedMarkdownBlocks(QStringLiteral("still streaming")));
        QVERIFY(highlighter.requests.isEmpty());
    }

    void warmsNewestMessagesFirst()
    {
        FakeCodeHighlighter highlighter;
        RenderCacheWarmer warmer;
        warmer.setHighlighter(&highlighter);
        QVERIFY(runToEnd(warmer, {message({code(QStringLiteral("old"), {})}), message({code(QStringLiteral("new"), {})})}));
        QCOMPARE(highlighter.requests, (QStringList{"new", "old"}));
    }

    void cancellingStopsBeforeTheNextMessage()
    {
        FakeCodeHighlighter highlighter;
        highlighter.holdAnswers = true;
        RenderCacheWarmer warmer;
        warmer.setHighlighter(&highlighter);
        const QList<RichMessage> messages{message({code(QStringLiteral("first"), {})}),
                                          message({code(QStringLiteral("second"), {}), code(QStringLiteral("second b"), {})})};
        QVERIFY(runToEnd(warmer, messages, [&](std::function<void()> cancel) {
            QTRY_COMPARE(highlighter.requests.size(), 1);
            cancel();
            highlighter.holdAnswers = false;
            highlighter.release();
        }));
        // The message being warmed is finished; the older one is never started.
        QCOMPARE(highlighter.requests, (QStringList{"second", "second b"}));
    }

    void warmsWithoutAHighlighter()
    {
        RenderCacheWarmer warmer;
        QVERIFY(runToEnd(warmer, {message({text(QStringLiteral("```c\nint x;\n```\nno highlighter"))})}));
        QVERIFY(hasCachedFormattedText(QStringLiteral("no highlighter")));
    }
};

QTEST_MAIN(TestRenderCacheWarmer)
#include "tst_render_cache_warmer.moc"
