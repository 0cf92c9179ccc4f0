// The message list's rows: grouping of tool-only runs, row diffs per sync (a
// streamed turn's rows equal a full rebuild's), and the pieces the list lays
// each message out in.
#include "ChatFakes.h"
#include "MessageFixtures.h"
#include "chat/ChatMessageListModel.h"
#include "chat/ChatViewModel.h"
#include "chat/MessageListItem.h"
#include "chat/MessagePartListModel.h"
#include "rendering/FoldedText.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace velmo;
using namespace velmo::test;

namespace {

// "A T1 T2 B": names starting with T are tool-only messages, others text.
QList<RichMessage> messagesOf(const QString& spec)
{
    QList<RichMessage> messages;
    for (const QString& name : spec.split(' ', Qt::SkipEmptyParts))
        messages.append(name.startsWith('T') ? toolMessage(name) : textMessage(name, "text of " + name));
    return messages;
}

QStringList ids(const QList<MessageListItem>& items)
{
    QStringList out;
    for (const MessageListItem& item : items)
        out << item.id + (item.kind == MessageListItem::Kind::compactedTools
                                 ? QStringLiteral("(%1)").arg(item.messages.size()) : QString());
    return out;
}

QStringList rowIds(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(ChatMessageListModel::IdRole).toString();
    return out;
}

// The rows that show a turn's changed files, with their text.
QStringList filedRows(const ChatMessageListModel& model)
{
    QStringList out;
    for (const MessageListRow& row : model.rows())
        if (!row.turnFiles.isEmpty())
            out << row.item.id + ":" + QString::number(row.turnFiles.size());
    return out;
}

// "kind" per piece, with "first"/"last" on a long text's slices.
QStringList pieceKinds(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        QString kind = index.data(MessagePartListModel::PartKindRole).toString();
        const QVariantMap part = index.data(MessagePartListModel::PartRole).toMap();
        if (part.value("isFirst").toBool())
            kind += "(first)";
        if (part.value("isLast").toBool())
            kind += "(last)";
        out << kind;
    }
    return out;
}

QStringList pieceIds(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(MessagePartListModel::PartIdRole).toString();
    return out;
}

// A text of `paragraphs` Markdown paragraphs, well over a short text's length.
QString longText(int paragraphs)
{
    QStringList blocks;
    for (int i = 0; i < paragraphs; ++i)
        blocks << QStringLiteral("Paragraph %1 ").arg(i) + QString("words ").repeated(40);
    return blocks.join("\n\n");
}

// Each piece of the rows whose messages' ids start with `prefix` (a folded
// run's by its first message): its id and the data its delegate shows.
QList<std::pair<QString, QVariantMap>> piecesOf(const QAbstractItemModel& model, const QString& prefix)
{
    QList<std::pair<QString, QVariantMap>> out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const QString messageId = index.data(MessagePartListModel::MessageIdRole).toString();
        if (messageId.startsWith(prefix) || messageId.startsWith("toolgroup-" + prefix))
            out.append({index.data(MessagePartListModel::PartIdRole).toString(),
                index.data(MessagePartListModel::PartRole).toMap()});
    }
    return out;
}

// What differs between two reads of the same pieces, as the user would see it.
QString pieceDifferences(const QList<std::pair<QString, QVariantMap>>& shown,
    const QList<std::pair<QString, QVariantMap>>& expected)
{
    QStringList out;
    if (shown.size() != expected.size())
        out << QStringLiteral("%1 pieces shown where the message has %2").arg(shown.size()).arg(expected.size());
    for (qsizetype i = 0; i < std::min(shown.size(), expected.size()); ++i) {
        if (shown[i].first != expected[i].first)
            out << QStringLiteral("piece %1 shown where %2 stands").arg(shown[i].first, expected[i].first);
        for (const QString& key : expected[i].second.keys())
            if (shown[i].second.value(key) != expected[i].second.value(key))
                out << QStringLiteral("piece %1 shows %2 \"%3\" where the message has \"%4\"")
                           .arg(shown[i].first, key, shown[i].second.value(key).toString().left(60),
                               expected[i].second.value(key).toString().left(60));
        if (shown[i].second.size() != expected[i].second.size())
            out << QStringLiteral("piece %1 shows %2 fields where the message has %3")
                       .arg(shown[i].first).arg(shown[i].second.size()).arg(expected[i].second.size());
    }
    return out.join('\n');
}

} // namespace

class TestMessageListModel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSessions> m_sessions;
    std::unique_ptr<FakeEnvironment> m_env;
    std::unique_ptr<ChatViewModel> m_chat;
    RoutineExecution* m_thread = nullptr;

    // The thread takes the messages as a turn brings them: appended one by
    // one after the start it keeps, or one message changed in place, else
    // set whole; then the chat shows them.
    void show(const QList<RichMessage>& messages)
    {
        const QList<RichMessage> before = m_thread->messages();
        qsizetype same = 0;
        while (same < std::min(before.size(), messages.size()) && before[same] == messages[same])
            ++same;
        qsizetype differing = 0;
        for (qsizetype i = same; i < before.size() && before.size() == messages.size(); ++i)
            differing += before[i] == messages[i] ? 0 : 1;
        if (same == before.size()) {
            for (qsizetype i = same; i < messages.size(); ++i)
                m_thread->appendMessage(messages[i]);
        } else if (before.size() == messages.size() && differing == 1) {
            m_thread->editMessage(same, [&](RichMessage& message) { message = messages[same]; });
        } else {
            m_thread->setMessages(messages);
        }
        m_chat->syncWithActiveExecution();
    }

    // What the chat shows is what the thread shows, else why not.
    QString chatMirrorMismatch() const
    {
        const QList<RichMessage> visible = m_thread->visibleMessages();
        if (m_chat->messages() == visible)
            return {};
        QStringList shown, held;
        for (const RichMessage& message : m_chat->messages())
            shown << message.id + "=" + message.textContent();
        for (const RichMessage& message : visible)
            held << message.id + "=" + message.textContent();
        return QStringLiteral("the chat shows messages [%1] where the thread shows [%2]").arg(shown.join(' '), held.join(' '));
    }

private slots:
    void init()
    {
        m_sessions = std::make_unique<FakeSessions>();
        m_env = std::make_unique<FakeEnvironment>();
        m_env->manager = m_sessions.get();
        m_thread = m_sessions->addThread(makeAgent("eng/ada", "Ada"));
        m_chat = std::make_unique<ChatViewModel>(m_env.get(), nullptr);
    }
    void cleanup()
    {
        m_chat.reset();
        m_sessions.reset();
        m_env.reset();
    }

    void groupsRunsOfTwoOrMoreToolOnlyMessages_data()
    {
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("none") << "" << QStringList{};
        QTest::newRow("no tools") << "A B" << QStringList{"A", "B"};
        QTest::newRow("a lone tool message is a bubble") << "A T1 B" << QStringList{"A", "T1", "B"};
        QTest::newRow("two") << "A T1 T2 B" << QStringList{"A", "toolgroup-T1(2)", "B"};
        QTest::newRow("three") << "A T1 T2 T3 B" << QStringList{"A", "toolgroup-T1(3)", "B"};
        QTest::newRow("broken by text") << "T1 T2 A T3 T4" << QStringList{"toolgroup-T1(2)", "A", "toolgroup-T3(2)"};
        QTest::newRow("trailing run") << "A T4 T5" << QStringList{"A", "toolgroup-T4(2)"};
        QTest::newRow("only tools") << "T1 T2 T3" << QStringList{"toolgroup-T1(3)"};
    }
    void groupsRunsOfTwoOrMoreToolOnlyMessages()
    {
        QFETCH(QString, messages);
        QFETCH(QStringList, rows);
        QCOMPARE(ids(buildMessageListItems(messagesOf(messages))), rows);
    }

    void toolOnlyFollowsRoleAndBlocks()
    {
        RichMessage result = textMessage("R", "words", MessageRole::toolResult);
        RichMessage blankWithCall = toolMessage("W", {TextContent{"t", "  \n", false}, toolCall("c", "Read", "/a")});
        RichMessage empty = textMessage("E", "");
        empty.content.clear();
        RichMessage withCode = toolMessage("C", {toolCall("c", "Bash", "ls"), CodeBlockContent{"k", {}, "x", false}});
        const auto items = buildMessageListItems({result, blankWithCall, empty, withCode});
        QCOMPARE(ids(items), (QStringList{"toolgroup-R(2)", "E", "C"}));
    }

    // A reply streaming into a long thread changes one row and nothing else.
    void streamingUpdatesOneRow()
    {
        QList<RichMessage> messages = messagesOf("T0");
        for (int i = 0; i < 500; ++i)
            messages.append(textMessage(QStringLiteral("M%1").arg(i), QStringLiteral("message %1").arg(i)));
        show(messages);
        ChatMessageListModel list(m_chat.get());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list.rowCount(), 501);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);

        for (const char* chunk : {"Hel", "Hello", "Hello, world"}) {
            messages.last().content = {TextContent{"M499-t", chunk, true}};
            messages.last().status = MessageStatus::streaming;
            show(messages);
        }
        QCOMPARE(changed.size(), 3);
        for (const auto& signal : changed)
            QCOMPARE(signal.at(0).toModelIndex().row(), 500);
        QCOMPARE(resets.size() + inserted.size() + removed.size() + moved.size(), 0);
        QCOMPARE(list.index(500).data(ChatMessageListModel::TextRole).toString(), QStringLiteral("Hello, world"));
    }

    void appendingAndPruningEmitRowSignals()
    {
        QList<RichMessage> messages = messagesOf("A B C");
        show(messages);
        ChatMessageListModel list(m_chat.get());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);

        messages << textMessage("D", "d") << textMessage("E", "e");
        show(messages);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 3);
        QCOMPARE(inserted.at(0).at(2).toInt(), 4);

        messages.remove(0, 2); // the thread keeps only its newest messages
        show(messages);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        QCOMPARE(rowIds(list), (QStringList{"C", "D", "E"}));
        QCOMPARE(resets.size(), 0);
    }

    // A lone tool message's row gives way to its group; the group keeps its id as the run grows.
    void idsStayStableAcrossSyncs()
    {
        QList<RichMessage> messages = messagesOf("A T4");
        show(messages);
        ChatMessageListModel list(m_chat.get());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rowIds(list), (QStringList{"A", "T4"}));

        messages << toolMessage("T5");
        show(messages);
        QCOMPARE(rowIds(list), (QStringList{"A", "toolgroup-T4"}));

        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        messages << toolMessage("T6");
        show(messages);
        QCOMPARE(rowIds(list), (QStringList{"A", "toolgroup-T4"}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(inserted.size(), 0);

        messages << textMessage("B", "b");
        show(messages);
        QCOMPARE(rowIds(list), (QStringList{"A", "toolgroup-T4", "B"}));
    }

    // Another thread shares no ids: rows go and come without a reset, in the new order.
    void switchingThreadsReplacesRows()
    {
        show(messagesOf("A B C"));
        ChatMessageListModel list(m_chat.get());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        show(messagesOf("X B Y A"));
        QCOMPARE(rowIds(list), (QStringList{"X", "B", "Y", "A"}));
        show({});
        QCOMPARE(list.rowCount(), 0);
    }

    // A store or a peer that repeats a message id: each copy is a row of its
    // own, rows and pieces end as asked, and every change is well formed.
    void repeatedIdsEndAsAsked_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("a kept id repeated") << "A B" << "A A B";
        QTest::newRow("a repeated id moved up") << "A B" << "B A B";
        QTest::newRow("a repeat dropped") << "A B A" << "B A";
        QTest::newRow("repeats reordered") << "A B A C" << "C A A B";
    }
    void repeatedIdsEndAsAsked()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        show(messagesOf(before));
        ChatMessageListModel list(m_chat.get());
        MessagePartListModel parts;
        parts.setSource(&list);
        QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester partTester(&parts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        show(messagesOf(after));
        QCOMPARE(rowIds(list), after.split(' '));
        // The pieces as a list built afresh lays them out.
        ChatMessageListModel fresh(m_chat.get());
        MessagePartListModel freshParts;
        freshParts.setSource(&fresh);
        QVERIFY(parts.rowCount() > 0);
        QCOMPARE(pieceIds(parts), pieceIds(freshParts));
    }

    // Only a sync that keeps none of the shown rows opens a thread anew; a
    // new message, a pruned history or a streamed text keep the rows they share.
    void aThreadShownAnewIsReported_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("first rows") << "" << "A" << true;
        QTest::newRow("another thread") << "A B C" << "X Y" << true;
        QTest::newRow("a new message") << "A B" << "A B C" << false;
        QTest::newRow("a pruned history") << "A B C" << "B C" << false;
        QTest::newRow("one row kept") << "A B C" << "X C Y" << false;
        QTest::newRow("emptied") << "A B" << "" << false;
    }
    void aThreadShownAnewIsReported()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, replaced);
        show(messagesOf(before));
        ChatMessageListModel list(m_chat.get());
        QSignalSpy spy(&list, &ChatMessageListModel::rowsReplaced);
        show(messagesOf(after));
        QCOMPARE(spy.size(), replaced ? 1 : 0);
    }

    // Each message is laid out in pieces: a long text a Markdown block at a
    // time, a short one whole; a folded tool group is one piece.
    void messagesSplitIntoPieces_data()
    {
        QTest::addColumn<QList<RichMessage>>("messages");
        QTest::addColumn<QStringList>("pieces");
        RichMessage withTools = toolMessage("W", {toolCall("c", "Read", "/a"), TextContent{"W-t", "done", false}});
        RichMessage withCode = toolMessage("C", {TextContent{"C-t", "see", false}, CodeBlockContent{"C-k", "cpp", "x", false}});
        RichMessage voice = textMessage("V", "[ROOM]: ship it", MessageRole::user);
        voice.isAudioMessage = true;
        QTest::newRow("short text") << QList{textMessage("A", "hello")} << QStringList{"text", "footer"};
        QTest::newRow("long text") << QList{textMessage("A", longText(3))}
                                   << QStringList{"markdown(first)", "markdown", "markdown(last)", "footer"};
        QTest::newRow("long text of one block") << QList{textMessage("A", QString("word ").repeated(100))}
                                                << QStringList{"markdown(first)(last)", "footer"};
        QTest::newRow("tool calls and text") << QList{withTools} << QStringList{"toolCalls", "text", "footer"};
        QTest::newRow("text and code") << QList{withCode} << QStringList{"text", "code", "footer"};
        QTest::newRow("voice") << QList{voice} << QStringList{"audio", "footer"};
        QTest::newRow("folded tools") << messagesOf("T1 T2") << QStringList{"toolGroup"};
    }
    void messagesSplitIntoPieces()
    {
        QFETCH(QList<RichMessage>, messages);
        QFETCH(QStringList, pieces);
        show(messages);
        ChatMessageListModel list(m_chat.get());
        MessagePartListModel parts;
        QAbstractItemModelTester tester(&parts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        parts.setSource(&list);
        QCOMPARE(pieceKinds(parts), pieces);
        QCOMPARE(parts.count(), pieces.size());
    }

    // A text of any length is laid out from a bounded beginning: past the
    // fold length only its first lines show, the line under them says how
    // much, and carries the whole text for Open Whole Message. The pasted
    // log, the tool's echo of it, one long line without breaks, and a text
    // at the fold length that still shows whole.
    void aLongTextShowsFolded_data()
    {
        QTest::addColumn<RichMessage>("message");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("label");
        QString log;
        for (int line = 1; log.size() < 2 * 1024 * 1024; ++line)
            log += QStringLiteral("%1 INFO request handled in 12 ms, status 200, path /api/items\n").arg(line, 6, 10, QChar('0'));
        QTest::newRow("pasted log") << textMessage("P", log, MessageRole::user)
                                    << QStringList{"markdown(first)(last)", "fold", "footer"}
                                    << "Showing 93 of 31,777 lines";
        QTest::newRow("its echo") << textMessage("E", "Echo: " + log)
                                  << QStringList{"markdown(first)(last)", "fold", "footer"}
                                  << "Showing 93 of 31,777 lines";
        QTest::newRow("one long line") << textMessage("L", QString(40000, 'x'))
                                       << QStringList{"markdown(first)(last)", "fold", "footer"}
                                       << "Showing 6,144 of 40,000 characters";
        // The cut falls inside a character written as two UTF-16 units.
        QTest::newRow("one long line of emoji") << textMessage("U", "a" + QString::fromUcs4(U"\U0001F600", 1).repeated(20000))
                                                << QStringList{"markdown(first)(last)", "fold", "footer"}
                                                << "Showing 6,143 of 40,001 characters";
        QTest::newRow("at the fold length") << textMessage("F", QString(kFoldedTextLength, 'y'))
                                            << QStringList{"markdown(first)(last)", "footer"} << "";
    }
    void aLongTextShowsFolded()
    {
        QFETCH(RichMessage, message);
        QFETCH(QStringList, pieces);
        QFETCH(QString, label);
        show({message});
        ChatMessageListModel list(m_chat.get());
        MessagePartListModel parts;
        parts.setSource(&list);
        QCOMPARE(pieceKinds(parts), pieces);
        qsizetype laidOut = 0;
        for (int row = 0; row < parts.rowCount(); ++row) {
            const QVariantMap part = parts.index(row, 0).data(MessagePartListModel::PartRole).toMap();
            const QString kind = parts.index(row, 0).data(MessagePartListModel::PartKindRole).toString();
            if (kind == "markdown" || kind == "text") {
                const QString shown = part.value("content", part.value("text")).toString();
                QVERIFY2(QString::fromUtf8(shown.toUtf8()) == shown, "the shown text cuts a character in two");
                laidOut += shown.size();
            }
            if (kind == "fold") {
                QCOMPARE(part.value("label").toString(), label);
                QCOMPARE(part.value("text").toString(), message.textContent());
            }
        }
        if (label.isEmpty())
            QCOMPARE(laidOut, message.textContent().size());
        else
            QVERIFY2(laidOut <= kFoldedPreviewLength, qPrintable(QString::number(laidOut)));
    }

    // A long answer streaming in grows at its end: the slices it already had
    // stay as they are (and keep their views), new ones are inserted after them.
    void aStreamingLongAnswerGrowsAtItsEnd()
    {
        QList<RichMessage> messages = messagesOf("Q");
        messages.append(textMessage("A", longText(2)));
        messages.last().content = {TextContent{"A-t", longText(2), true}};
        show(messages);
        ChatMessageListModel list(m_chat.get());
        MessagePartListModel parts;
        parts.setSource(&list);
        QAbstractItemModelTester tester(&parts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList before = pieceIds(parts);
        QCOMPARE(before.size(), 5); // Q's text and footer, two slices, A's footer
        QVERIFY(parts.index(3).data(MessagePartListModel::PartRole).toMap().value("isStreaming").toBool());
        QSignalSpy changed(&parts, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&parts, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&parts, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&parts, &QAbstractItemModel::modelReset);

        messages.last().content = {TextContent{"A-t", longText(4), false}};
        show(messages);
        const QStringList after = pieceIds(parts);
        QCOMPARE(after.size(), 7);
        QCOMPARE(after.mid(0, 4), before.mid(0, 4));
        QCOMPARE(after.last(), before.last());
        QCOMPARE(removed.size() + resets.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 4);
        // The old last slice loses its cursor; nothing before it changes.
        for (const auto& signal : changed)
            QVERIFY2(signal.at(0).toModelIndex().row() >= 3, qPrintable(after.value(signal.at(0).toModelIndex().row())));
        QVERIFY(!parts.index(3).data(MessagePartListModel::PartRole).toMap().value("isStreaming").toBool());
    }

    // The pieces follow messages that come, go and give way to another thread.
    void piecesFollowTheMessages()
    {
        QList<RichMessage> messages = messagesOf("A B");
        show(messages);
        ChatMessageListModel list(m_chat.get());
        MessagePartListModel parts;
        parts.setSource(&list);
        QAbstractItemModelTester tester(&parts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(pieceIds(parts), (QStringList{"A/A-t", "A/footer", "B/B-t", "B/footer"}));

        messages << toolMessage("T1") << toolMessage("T2") << textMessage("C", "c");
        show(messages);
        QCOMPARE(pieceIds(parts), (QStringList{"A/A-t", "A/footer", "B/B-t", "B/footer", "toolgroup-T1/group",
            "C/C-t", "C/footer"}));
        messages.remove(0);
        show(messages);
        QCOMPARE(pieceIds(parts).first(), QStringLiteral("B/B-t"));
        show(messagesOf("X"));
        QCOMPARE(pieceIds(parts), (QStringList{"X/X-t", "X/footer"}));
        show({});
        QCOMPARE(parts.count(), 0);
    }

    // A list kept through a streamed turn shows, after every change, the rows
    // a list built afresh over the same messages shows: only the rows from the
    // first change on are rebuilt, and they land as the whole list's would.
    // Each step is a thread state: "U1" a user text, "A" an assistant text,
    // "T1" a tool-only message, "W1" one that wrote a file, "X~" message X
    // edited into another text, "T1^" tool message T1 whose call finished
    // late (it shows executing before); "|busy" while the turn runs.
    void aStreamedTurnEqualsAFullRebuild_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("appends one by one") << QStringList{"U1", "U1 A", "U1 A B", "U1 A B U2", "U1 A B U2 C"};
        QTest::newRow("appends several at once") << QStringList{"U1 A", "U1 A B C D", "U1 A B C D U2 E F"};
        QTest::newRow("a run of tool messages grows into a group")
            << QStringList{"U1 A", "U1 A T1", "U1 A T1 T2", "U1 A T1 T2 T3", "U1 A T1 T2 T3 B"};
        QTest::newRow("an append after a group") << QStringList{"T1 T2", "T1 T2 A", "T1 T2 A T3 T4"};
        QTest::newRow("the last message streams") << QStringList{"U1 A", "U1 A~", "U1 A~ B", "U1 A~ B~"};
        QTest::newRow("an edit far back") << QStringList{"U1 A B C D", "U1 A~ B C D"};
        QTest::newRow("the first message edited") << QStringList{"A B C", "A~ B C"};
        QTest::newRow("a tool message edited to text splits its group")
            << QStringList{"A T1 T2 T3", "A T1 T2~ T3", "A T1 T2~ T3 T4"};
        QTest::newRow("a text between runs edited to tools") << QStringList{"T1 T2 B T3", "T1 T2 T3 T4"};
        QTest::newRow("a message removed in the middle") << QStringList{"U1 A B C", "U1 A C", "U1 C"};
        QTest::newRow("the last messages removed") << QStringList{"U1 A B C", "U1 A", "U1 A D"};
        QTest::newRow("the oldest pruned") << QStringList{"A B C D", "C D", "C D E"};
        QTest::newRow("cleared and begun again") << QStringList{"A B", "", "C", "C D"};
        QTest::newRow("a turn's files show once it closes")
            << QStringList{"|busy U1 W1", "|busy U1 W1 A", "U1 W1 A", "U1 W1 A U2", "|busy U1 W1 A U2 W2 B", "U1 W1 A U2 W2 B"};
        QTest::newRow("a tool call's status updated late, far back in a group")
            << QStringList{"U1 A T1 T2 T3 B U2 C", "U1 A T1 T2^ T3 B U2 C", "U1 A T1^ T2^ T3 B U2 C D"};
        QTest::newRow("a file's write finished late, turns back")
            << QStringList{"U1 W1 A U2 B U3 C", "U1 W1^ A U2 B U3 C"};
        QTest::newRow("a text removed between runs joins them")
            << QStringList{"U1 T1 T2 B T3 T4 C", "U1 T1 T2 T3 T4 C", "U1 T1 T2 T3 T4"};
        QTest::newRow("a run's first message removed") << QStringList{"A T1 T2 T3 B", "A T2 T3 B", "A T3 B"};
        QTest::newRow("a turn's files change with an earlier edit")
            << QStringList{"U1 W1 A U2 B", "U1 W1~ A U2 B", "U1 W1~ A~ U2 B"};
    }
    void aStreamedTurnEqualsAFullRebuild()
    {
        QFETCH(QStringList, steps);
        QHash<QString, RichMessage> made; // a token is the same message in every step
        const auto messageOf = [&](const QString& token) {
            if (!made.contains(token)) {
                const bool late = token.endsWith('^');
                const QString id = token.endsWith('~') || late ? token.chopped(1) : token;
                const ToolCallStatus status =
                    !late && steps.join(' ').contains(id + "^") ? ToolCallStatus::executing : ToolCallStatus::completed;
                RichMessage message;
                if (token.endsWith('~'))
                    message = textMessage(id, "edited " + id);
                else if (id.startsWith('U'))
                    message = textMessage(id, "asks " + id, MessageRole::user);
                else if (id.startsWith('T'))
                    message = toolMessage(id, {toolCall(id + "-c", "Bash", "ls", status)});
                else if (id.startsWith('W'))
                    message = toolMessage(id, {toolCall(id + "-w", "Write", "/p/src/" + id + ".cpp", status)});
                else
                    message = textMessage(id, "text of " + id);
                made.insert(token, message);
            }
            return made.value(token);
        };
        ChatMessageListModel list(m_chat.get());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Also as the messages change, before the turn's files follow: each
        // update of the view model is shown as it comes.
        QStringList mismatches;
        QString step;
        const auto compareWithRebuild = [&](const char* moment) {
            if (const QString mirror = chatMirrorMismatch(); !mirror.isEmpty())
                mismatches << QStringLiteral("%1 \"%2\" %3").arg(moment, step, mirror);
            const ChatMessageListModel rebuilt(m_chat.get());
            if (list.rows() != rebuilt.rows())
                mismatches << QStringLiteral("%1 \"%2\" the chat shows rows [%3] (turn files: [%4]) where the "
                                             "thread's messages make rows [%5] (turn files: [%6])")
                                  .arg(moment, step, rowIds(list).join(' '), filedRows(list).join(' '),
                                       rowIds(rebuilt).join(' '), filedRows(rebuilt).join(' '));
        };
        connect(m_chat.get(), &ChatViewModel::messagesChanged, &list, [&] { compareWithRebuild("as the messages of"); });
        for (const QString& shownStep : steps) {
            step = shownStep;
            QList<RichMessage> messages;
            bool busy = false;
            for (const QString& token : shownStep.split(' ', Qt::SkipEmptyParts)) {
                if (token == "|busy")
                    busy = true;
                else
                    messages.append(messageOf(token));
            }
            m_thread->setIsProcessing(busy);
            show(messages);
            compareWithRebuild("after");
            QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join('\n')));
        }
    }

    // Many edits of the thread between two updates of the chat (a burst of
    // streamed events, more than the thread's log of edits keeps apart):
    // the chat and its list still show what a list built afresh over the
    // thread shows, and keep doing so as single edits follow.
    void aBurstOfEditsBetweenTwoUpdatesEqualsAFullRebuild_data()
    {
        QTest::addColumn<int>("farBack"); // of every ten edits, how many change a message far from the end
        QTest::newRow("appends and edits of the newest messages") << 0;
        QTest::newRow("edits far back between appends") << 3;
    }
    void aBurstOfEditsBetweenTwoUpdatesEqualsAFullRebuild()
    {
        QFETCH(int, farBack);
        QList<RichMessage> start;
        for (int i = 0; i < 40; ++i)
            start.append(i % 3 ? textMessage(QString("M%1").arg(i), "text") : toolMessage(QString("T%1").arg(i)));
        show(start);
        ChatMessageListModel list(m_chat.get());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QRandomGenerator random(108);
        for (int burst = 0; burst < 3; ++burst) {
            const int edits = burst == 2 ? 1 : int(MessageEdits::kKeptSpans) * 3;
            for (int edit = 0; edit < edits; ++edit) {
                const qsizetype size = m_thread->messageCount();
                const QString id = QString("N%1-%2").arg(burst).arg(edit);
                if (edit % 2 == 0) {
                    m_thread->appendMessage(edit % 4 ? textMessage(id, "text of " + id) : toolMessage(id));
                    continue;
                }
                const qsizetype at = int(random.bounded(10)) < farBack ? random.bounded(int(size))
                                                                       : size - 1 - random.bounded(2);
                m_thread->editMessage(at, [&](RichMessage& message) {
                    message = at % 5 == 0 ? toolMessage(message.id) : textMessage(message.id, "edited " + id);
                });
            }
            m_chat->syncWithActiveExecution();
            QVERIFY2(chatMirrorMismatch().isEmpty(), qPrintable(QString("after burst %1: %2").arg(burst).arg(chatMirrorMismatch())));
            const ChatMessageListModel rebuilt(m_chat.get());
            QVERIFY2(list.rows() == rebuilt.rows(),
                     qPrintable(QString("after burst %1 the chat shows rows [%2] where the thread's messages make rows [%3]")
                                    .arg(burst).arg(rowIds(list).join(' '), rowIds(rebuilt).join(' '))));
        }
    }

    // A piece's data is made from its message when a delegate reads it and
    // kept only for the messages read last: a message read again after a day
    // of other messages shows what it showed, and an edit to it, while its
    // pieces are kept or after they were let go, redraws the pieces it
    // changed with what a list built afresh shows.
    void aPieceReadsTheSameOnceLetGo_data()
    {
        QTest::addColumn<QList<RichMessage>>("messages");
        QTest::addColumn<QList<RichMessage>>("edited");
        QTest::addColumn<bool>("letGoBeforeEdit");
        RichMessage withTools = toolMessage("Xw", {toolCall("c", "Read", "/a"), TextContent{"Xw-t", "done", false}});
        RichMessage withToolsEdited = toolMessage("Xw", {toolCall("c", "Read", "/a"), TextContent{"Xw-t", "redone", false}});
        RichMessage withCode =
            toolMessage("Xc", {TextContent{"Xc-t", "see", false}, CodeBlockContent{"Xc-k", "cpp", "int x;", false}});
        RichMessage withCodeEdited =
            toolMessage("Xc", {TextContent{"Xc-t", "see", false}, CodeBlockContent{"Xc-k", "cpp", "int y;", false}});
        RichMessage voice = textMessage("Xv", "[ROOM]: ship it", MessageRole::user);
        voice.isAudioMessage = true;
        RichMessage voiceEdited = textMessage("Xv", "[ROOM]: hold it", MessageRole::user);
        voiceEdited.isAudioMessage = true;
        RichMessage picture = toolMessage("Xp", {ImageContent{"Xp-i", QUrl::fromLocalFile("/nowhere/p.png"), "p.png"}});
        RichMessage pictureEdited = toolMessage("Xp", {ImageContent{"Xp-i", QUrl::fromLocalFile("/nowhere/q.png"), "q.png"}});
        const QString markdown = longText(3) + "\n\n- a point\n- another\n\n| a | b |\n|---|---|\n| 1 | 2 |";
        const QString longLog = QString("a line of a pasted log\n").repeated(2000);
        QStringList shortBlocks;
        for (int i = 0; i <= MessagePartListModel::kKeptPieces; ++i)
            shortBlocks << QStringLiteral("p%1").arg(i);
        const QString manyBlocks = shortBlocks.join("\n\n");
        const struct {
            const char* name;
            QList<RichMessage> messages;
            QList<RichMessage> edited;
        } rows[] = {
            {"short text", {textMessage("Xa", "hello")}, {textMessage("Xa", "hello again")}},
            {"long text with a list and a table", {textMessage("Xm", markdown)},
                {textMessage("Xm", markdown + "\n\nOne more paragraph.")}},
            {"tool calls and text", {withTools}, {withToolsEdited}},
            {"text and code", {withCode}, {withCodeEdited}},
            {"voice", {voice}, {voiceEdited}},
            {"picture", {picture}, {pictureEdited}},
            {"folded text", {textMessage("Xf", longLog)}, {textMessage("Xf", longLog + "the last line\n")}},
            {"more short blocks than the list keeps made", {textMessage("Xs", manyBlocks)},
                {textMessage("Xs", manyBlocks + "\n\nthe last")}},
            {"folded tools", {toolMessage("XT1"), toolMessage("XT2")},
                {toolMessage("XT1"), toolMessage("XT2", {toolCall("XT2-c", "Bash", "pwd")})}},
            {"a turn's files", {textMessage("Xu", "make it", MessageRole::user),
                toolMessage("Xw1", {toolCall("w1", "Write", "/p/src/new.cpp")}), textMessage("Xd", "done")},
                {textMessage("Xu", "make it", MessageRole::user),
                    toolMessage("Xw1", {toolCall("w1", "Write", "/p/src/new.cpp")}), textMessage("Xd", "done, tested")}},
        };
        for (const auto& row : rows)
            for (const bool letGo : {false, true})
                QTest::addRow("%s, edited %s", row.name, letGo ? "once let go" : "while kept")
                    << row.messages << row.edited << letGo;
    }
    void aPieceReadsTheSameOnceLetGo()
    {
        QFETCH(QList<RichMessage>, messages);
        QFETCH(QList<RichMessage>, edited);
        QFETCH(bool, letGoBeforeEdit);
        // A day of earlier turns, more pieces than the list keeps made.
        QList<RichMessage> day;
        for (int i = 0; day.size() * 2 <= MessagePartListModel::kKeptPieces; ++i)
            day.append(textMessage(QStringLiteral("F%1").arg(i), QStringLiteral("an earlier answer %1").arg(i)));
        show(day + messages);
        ChatMessageListModel list(m_chat.get());
        MessagePartListModel parts;
        QAbstractItemModelTester tester(&parts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        parts.setSource(&list);
        const auto shownFirst = piecesOf(parts, "X");
        QVERIFY(!shownFirst.isEmpty());
        // The day's pieces read again, each showing its message.
        const auto letGo = [&] {
            for (const auto& [id, data] : piecesOf(parts, "F"))
                QVERIFY2(data.contains("gapAfter") && (id.endsWith("footer") || data.value("text").toString().startsWith(
                             "an earlier answer")),
                    qPrintable(QStringLiteral("the earlier message's piece %1 shows nothing of it").arg(id)));
        };
        letGo();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(pieceDifferences(piecesOf(parts, "X"), shownFirst).isEmpty(),
            qPrintable("the message read again after the day's other messages: "
                + pieceDifferences(piecesOf(parts, "X"), shownFirst)));

        if (letGoBeforeEdit)
            letGo();
        if (QTest::currentTestFailed())
            return;
        QSignalSpy changed(&parts, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&parts, &QAbstractItemModel::rowsInserted);
        show(day + edited);
        const ChatMessageListModel freshList(m_chat.get());
        MessagePartListModel fresh;
        fresh.setSource(const_cast<ChatMessageListModel*>(&freshList));
        const auto expected = piecesOf(fresh, "X");
        QVERIFY2(pieceDifferences(piecesOf(parts, "X"), expected).isEmpty(),
            qPrintable("the edited message: " + pieceDifferences(piecesOf(parts, "X"), expected)));
        // Each piece whose data the edit changed is redrawn (or comes anew).
        QSet<int> redrawn;
        for (const auto& signal : changed)
            for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
                redrawn.insert(row);
        for (const auto& signal : inserted)
            for (int row = signal.at(1).toInt(); row <= signal.at(2).toInt(); ++row)
                redrawn.insert(row);
        for (const auto& [id, data] : expected) {
            const qsizetype before = std::find_if(shownFirst.cbegin(), shownFirst.cend(),
                                         [&](const auto& piece) { return piece.first == id; }) - shownFirst.cbegin();
            if (before < shownFirst.size() && shownFirst[before].second == data)
                continue;
            QVERIFY2(redrawn.contains(parts.indexOfKey(id)),
                qPrintable(QStringLiteral("piece %1 changed by the edit keeps showing what it showed before").arg(id)));
        }
    }

    // The summary sits under the message that closed a turn, and under nothing else.
    void turnFilesFollowTheClosingMessage()
    {
        RichMessage user = textMessage("U", "make it", MessageRole::user);
        RichMessage work = toolMessage("W", {toolCall("w1", "Write", "/p/src/new.cpp")});
        RichMessage done = textMessage("D", "done");
        show({user, work, done});
        ChatMessageListModel list(m_chat.get());
        QCOMPARE(rowIds(list), (QStringList{"U", "W", "D"}));
        QCOMPARE(list.index(1).data(ChatMessageListModel::TurnFilesRole).toList().size(), 0);
        const QVariantList files = list.index(2).data(ChatMessageListModel::TurnFilesRole).toList();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.at(0).toMap().value("name").toString(), QStringLiteral("new.cpp"));
        QCOMPARE(files.at(0).toMap().value("action").toString(), QStringLiteral("Created"));
        QCOMPARE(list.index(2).data(ChatMessageListModel::ChangedFilesTextRole).toString(), QStringLiteral("1 file changed"));
    }

    // The banner's Dismiss clears the error and starts nothing; the empty state knows an organization.
    void dismissClearsTheErrorAndTheEmptyStateSeesTheOrganization()
    {
        m_sessions->bootError = QString("no slot");
        m_chat->setInputText("hello");
        QCoro::waitFor(m_chat->sendMessage());
        QVERIFY(m_chat->hasError());
        const int boots = int(m_sessions->boots.size());
        m_chat->dismissError();
        QVERIFY(!m_chat->hasError());
        QCOMPARE(int(m_sessions->boots.size()), boots);

        QVERIFY(!m_chat->hasOrganization());
        m_sessions->org = Template{};
        QVERIFY(m_chat->hasOrganization());
    }
};

QTEST_GUILESS_MAIN(TestMessageListModel)
#include "tst_message_list_model.moc"
