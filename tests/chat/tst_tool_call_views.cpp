// What the tool-call group, its rows, the bubble and the turn summary show,
// derived from messages without a window.
#include "MessageFixtures.h"
#include "chat/ChatMessageActions.h"
#include "platform/FileOpener.h"
#include "core/NotificationHub.h"
#include "chat/MessagePresentation.h"
#include "chat/ToolCallGroup.h"
#include "chat/ToolCallRow.h"
#include "chat/TouchedFile.h"
#include "ui/controls/LocalImageProvider.h"
#include "ui/theme/ThemeTokens.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

using namespace velmo;
using namespace velmo::test;

namespace {

QStringList namesOf(const QVariantList& entries)
{
    QStringList names;
    for (const QVariant& entry : entries)
        names << entry.toMap().value("toolName").toString();
    return names;
}

} // namespace

class TestToolCallViews : public QObject {
    Q_OBJECT

private slots:
    // Running and stopped calls are badges, completed ones fold into the pill,
    // failed ones show as failed with their error; a pending call appears nowhere.
    void eachStatusShowsItsOwnWay_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("resultIsError");
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QStringList>("stopped");
        QTest::addColumn<QStringList>("completed");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<bool>("isEmpty");
        const QStringList bash{"Bash"};
        const QStringList none;
        QTest::newRow("running") << int(ToolCallStatus::executing) << false << bash << none << none << none << "" << false;
        QTest::newRow("completed") << int(ToolCallStatus::completed) << false << none << none << none << bash << "Bash" << false;
        QTest::newRow("failed") << int(ToolCallStatus::failed) << true << none << bash << none << none << "" << false;
        QTest::newRow("completed with an error result")
            << int(ToolCallStatus::completed) << true << none << bash << none << none << "" << false;
        QTest::newRow("stopped") << int(ToolCallStatus::stopped) << false << none << none << bash << none << "" << false;
        QTest::newRow("pending") << int(ToolCallStatus::pending) << false << none << none << none << none << "" << true;
    }
    void eachStatusShowsItsOwnWay()
    {
        QFETCH(int, status);
        QFETCH(bool, resultIsError);
        const ToolCallContent call = toolCall("c1", "Bash", "make", ToolCallStatus(status));
        const ToolResults results{{"c1", toolResult("c1", "line 1\nline 2", resultIsError)}};
        const QVariantMap group = toolGroupForView({call}, results);
        QTEST(namesOf(group.value("running").toList()), "running");
        QTEST(namesOf(group.value("failed").toList()), "failed");
        QTEST(namesOf(group.value("stopped").toList()), "stopped");
        QTEST(namesOf(group.value("completed").toList()), "completed");
        QTEST(group.value("summaryText").toString(), "pill");
        QTEST(group.value("isEmpty").toBool(), "isEmpty");
        if (!group.value("failed").toList().isEmpty()) {
            const QVariantMap failed = group.value("failed").toList().front().toMap();
            QCOMPARE(failed.value("symbol").toString(), QStringLiteral("xmark.circle.fill"));
            QCOMPARE(failed.value("output").toString(), QStringLiteral("line 1\nline 2"));
        }
    }

    void badgeSymbolsByStatus()
    {
        QCOMPARE(badgeSymbol(ToolCallStatus::pending), QStringLiteral("clock"));
        QCOMPARE(badgeSymbol(ToolCallStatus::executing), QStringLiteral("gear"));
        QCOMPARE(badgeSymbol(ToolCallStatus::completed), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(badgeSymbol(ToolCallStatus::failed), QStringLiteral("xmark.circle.fill"));
        QCOMPARE(badgeSymbol(ToolCallStatus::stopped), QStringLiteral("stop.circle.fill"));
    }

    void summaryNamesTheFirstToolAndCountsTheRest_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"Grep"} << "Grep";
        QTest::newRow("three of one") << QStringList{"Read", "Read", "Read"} << "Read, +2";
        QTest::newRow("two tools") << QStringList{"Read", "Bash"} << "Read, +1 more";
        QTest::newRow("three then two") << QStringList{"Read", "Read", "Read", "Bash", "Bash"} << "Read, +2, +2 more";
        QTest::newRow("names compare exactly") << QStringList{"Read", "read"} << "Read, +1 more";
    }
    void summaryNamesTheFirstToolAndCountsTheRest()
    {
        QFETCH(QStringList, names);
        QList<ToolCallContent> calls;
        for (const QString& name : names)
            calls.append(toolCall(name + QString::number(calls.size()), name, "x"));
        QTEST(summaryText(calls), "text");
    }

    void inputSummaryCutsPathsAndLongInputs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown"); // "<none>" for no input text
        QTest::addColumn<bool>("opens");
        QTest::newRow("path") << "Read" << "/Users/user/project/docs/notes.md" << "project/docs/notes.md" << true;
        QTest::newRow("lower-case tool") << "read" << "/Users/user/project/docs/notes.md" << "project/docs/notes.md" << false;
        QTest::newRow("short path") << "Edit" << "/a" << "a" << true;
        QTest::newRow("only slashes") << "Read" << "///" << "" << true;
        QTest::newRow("relative") << "Read" << "docs/notes.md" << "docs/notes.md" << false;
        QTest::newRow("60 characters") << "Bash" << QString(60, 'x') << QString(60, 'x') << false;
        QTest::newRow("61 characters") << "Bash" << QString(61, 'x') << QString(60, 'x') + "..." << false;
        QTest::newRow("path with a line break")
            << "Read" << "/a/" + QString(70, 'b') + "\nc" << "/a/" + QString(57, 'b') + "..." << false;
        QTest::newRow("placeholder") << "Bash" << "Executing..." << "<none>" << false;
        QTest::newRow("empty") << "Bash" << "" << "<none>" << false;
    }
    void inputSummaryCutsPathsAndLongInputs()
    {
        QFETCH(QString, name);
        QFETCH(QString, input);
        const ToolCallContent call = toolCall("c", name, input);
        QTEST(displayInput(call).value_or(QStringLiteral("<none>")), "shown");
        QTEST(canOpenFile(call), "opens");
    }

    void iconsByLowerCasedName()
    {
        QCOMPARE(toolIcon("Read"), QStringLiteral("doc.text"));
        QCOMPARE(toolIcon("read"), QStringLiteral("doc.text"));
        QCOMPARE(toolIcon("RedirectToAgent"), QStringLiteral("arrow.uturn.right"));
        QCOMPARE(toolIcon("WebSearch"), QStringLiteral("magnifyingglass.circle"));
        QCOMPARE(toolIcon("mcp__velmo__memory_write"), QStringLiteral("gear"));
    }

    // A file row is a link and never toggles; other rows toggle only with output, cut at 20 lines.
    void rowsToggleOnlyTheirOutput()
    {
        QStringList lines;
        for (int i = 1; i <= 25; ++i)
            lines << QString::number(i);
        const QVariantMap fileRow = toolRowForView(toolCall("r", "Read", "/p/a.txt"), toolResult("r", "text"));
        QVERIFY(fileRow.value("canOpenFile").toBool());
        QVERIFY(!fileRow.value("canToggle").toBool());
        const QVariantMap bashRow = toolRowForView(toolCall("b", "Bash", "seq 25"), toolResult("b", lines.join('\n')));
        QVERIFY(bashRow.value("canToggle").toBool());
        QCOMPARE(bashRow.value("output").toString(), lines.mid(0, 20).join('\n'));
        const QVariantMap silent = toolRowForView(toolCall("s", "Bash", "true"), std::nullopt);
        QVERIFY(!silent.value("canToggle").toBool());
    }

    // Results are found by call id across a run; a later result replaces an earlier one.
    void resultsAcrossARun()
    {
        const RichMessage calls = toolMessage("A", {toolCall("c1", "Bash", "ls"), toolCall("c2", "mcp__x__display_analysis", "")});
        RichMessage results = toolMessage("B", {toolResult("c1", "old"), toolResult("c1", "new")});
        results.role = MessageRole::toolResult;
        QCOMPARE(toolCallsOf({calls, results}).size(), 2);
        QCOMPARE(toolResultsOf({calls, results}).value("c1").output, std::optional<QString>("new"));
        QVERIFY(showsAnalysisButton(toolCallsOf({calls})));
    }

    // A write whose result is an error created nothing, in its own message or a later one.
    void aFailedWriteIsNotListed()
    {
        const RichMessage user = textMessage("U", "go", MessageRole::user);
        const RichMessage write = toolMessage("W", {toolCall("w1", "Write", "/p/new.txt"), toolCall("e1", "Edit", "/p/old.txt")});
        RichMessage answer = toolMessage("R", {toolResult("w1", "Permission denied", true), toolResult("e1", "ok")});
        answer.role = MessageRole::toolResult;
        const RichMessage done = textMessage("D", "done");
        const TurnFilesCache cache = buildTurnFilesCache({user, write, answer, done}, false);
        QCOMPARE(cache.value("D").size(), 1);
        QCOMPARE(cache.value("D").front().path, QStringLiteral("/p/old.txt"));

        const QList<TouchedFile> inOne = touchedFiles({toolCall("w1", "Write", "/p/new.txt"), toolResult("w1", "denied", true)});
        QVERIFY(inOne.isEmpty());
    }

    void footerTexts()
    {
        QCOMPARE(costText(std::nullopt), QString());
        QCOMPARE(costText(0.0), QString());
        QCOMPARE(costText(0.5), QStringLiteral("$0.5000"));
        QCOMPARE(costText(0.00001), QStringLiteral("$0.0000"));
        QCOMPARE(statusSymbol(MessageStatus::completed), QString());
        QCOMPARE(statusSymbol(MessageStatus::streaming), QStringLiteral("circle.dotted"));
        QCOMPARE(statusSymbol(MessageStatus::failed), QStringLiteral("exclamationmark.circle"));
        QCOMPARE(statusSymbol(MessageStatus::sending), QStringLiteral("arrow.up.circle"));
        QCOMPARE(changedFilesText(1), QStringLiteral("1 file changed"));
        QCOMPARE(changedFilesText(3), QStringLiteral("3 files changed"));
    }

    // A message's time reads as the locale writes a short time, never with
    // seconds (the C locale's own short time has them).
    void footerTimeWithoutSeconds_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("time");
        QTest::newRow("C") << "C" << "15:07";
        QTest::newRow("US English") << "en_US" << "3:07 PM";
        QTest::newRow("German") << "de_DE" << "15:07";
    }
    void footerTimeWithoutSeconds()
    {
        QFETCH(QString, locale);
        QFETCH(QString, time);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        RichMessage message;
        message.timestamp = QDateTime(QDate(2025, 5, 14), QTime(15, 7, 42)).toUTC();
        const QString shown = bubbleForView(message).value(QStringLiteral("timeText")).toString();
        QLocale::setDefault(before);
        // Newer locale data puts a narrow space before "PM".
        QCOMPARE(QString(shown).replace(QChar(0x202f), u' '), QString(time).replace(QChar(0x202f), u' '));
    }

    void voiceCardBySpeaker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("transcript");
        QTest::newRow("room") << "  [ROOM]:  budget is fine\n" << "Room message" << "budget is fine";
        QTest::newRow("user, empty") << "[USER]: " << "Voice message" << "";
        QTest::newRow("plain") << "dictated words" << "Voice message" << "dictated words";
    }
    void voiceCardBySpeaker()
    {
        QFETCH(QString, text);
        const QVariantMap card = audioCardForView(text);
        QTEST(card.value("title").toString(), "title");
        QTEST(card.value("transcript").toString(), "transcript");
    }

    // Only local files are loaded as images, through the local picture
    // provider; anything else keeps the placeholder.
    void imagesLoadOnlyFromLocalFiles()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        QCOMPARE(localImageSource(QUrl::fromLocalFile(file.fileName())), LocalImageProvider::source(file.fileName()));
        QCOMPARE(localImageSource(QUrl::fromLocalFile(file.fileName() + ".gone")), QString());
        QCOMPARE(localImageSource(QUrl("https://example.com/a.png")), QString());
    }

    // The audio message shows its card and none of its blocks; tool blocks never show as blocks.
    void bubbleBlocks()
    {
        RichMessage message = toolMessage("M", {toolCall("c", "Bash", "ls"), TextContent{"t", "hi", false},
            CodeBlockContent{"k", QStringLiteral("cpp"), "int x;", false}, ImageContent{"i", QUrl::fromLocalFile("/x.png"), "x.png"}});
        QVariantMap bubble = bubbleForView(message);
        QStringList kinds;
        for (const QVariant& block : bubble.value("blocks").toList())
            kinds << block.toMap().value("kind").toString();
        QCOMPARE(kinds, (QStringList{"text", "code", "image"}));
        QVERIFY(bubble.value("hasToolCalls").toBool());
        message.isAudioMessage = true;
        bubble = bubbleForView(message);
        QVERIFY(bubble.value("blocks").toList().isEmpty());
        QCOMPARE(bubble.value("audio").toMap().value("transcript").toString(), QStringLiteral("hi"));
    }

    // Quote and the analysis button leave through the app's notifications; files go to the viewer.
    void actionsLeaveThroughTheirChannels()
    {
        QSignalSpy quotes(&NotificationHub::shared(), &NotificationHub::quoteMessageRequested);
        QSignalSpy analysis(&NotificationHub::shared(), &NotificationHub::reopenAnalysisPanel);
        QStringList opened;
        FileOpener::setHandler([&opened](const QString& path) { opened << path; });
        ChatMessageActions* actions = ChatMessageActions::create(nullptr, nullptr);
        actions->quote("the words");
        actions->reopenAnalysisPanel();
        actions->openFile("/p/src/main.cpp");
        QCOMPARE(quotes.size(), 1);
        QCOMPARE(quotes.at(0).at(0).toString(), QStringLiteral("the words"));
        QCOMPARE(analysis.size(), 1);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0), QStringLiteral("/p/src/main.cpp"));
        FileOpener::setHandler({});
        delete actions;
    }

    void actionColoursFollowTheStyle()
    {
        QCOMPARE(ChatMessageActions::actionColor("Created", LayoutStyle::matrix),
            ChatMessageActions::actionColor("Edited", LayoutStyle::matrix));
        QCOMPARE(ChatMessageActions::actionColor("Edited", LayoutStyle::deepOcean), tokens::systemBlue());
        QCOMPARE(ChatMessageActions::actionColor("Read", LayoutStyle::deepOcean), tokens::withOpacity(tokens::systemBlue(), 0.6));
        QCOMPARE(ChatMessageActions::actionColor("Moved", LayoutStyle::deepOcean), tokens::textSecondary());
    }
};

QTEST_GUILESS_MAIN(TestToolCallViews)
#include "tst_tool_call_views.moc"
