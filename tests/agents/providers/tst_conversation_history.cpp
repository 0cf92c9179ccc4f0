// The history text a tool session that does not hold a thread's conversation
// is given: its form, the messages it takes around the turn's own, and its
// bound (the newest whole messages that fit, and how many were left out).
#include "agents/providers/ConversationHistory.h"
#include "support/TestEnvironment.h"

using namespace velmo;

namespace {

RichMessage said(const QString& id, MessageRole role, const QString& text)
{
    RichMessage message = RichMessage::make(text, role, std::nullopt);
    message.id = id;
    return message;
}

// A thread of `count` messages of `size` characters, alternating user and assistant.
QList<RichMessage> longThread(int count, int size)
{
    QList<RichMessage> messages;
    for (int i = 0; i < count; ++i)
        messages << said(QString("m%1").arg(i), i % 2 ? MessageRole::assistant : MessageRole::user,
                         QString("%1 ").arg(i) + QString(size, 'x'));
    return messages;
}

} // namespace

class TestConversationHistory : public QObject {
    Q_OBJECT

private slots:
    void theHistoryHasItsForm_data()
    {
        QTest::addColumn<QList<RichMessage>>("earlier");
        QTest::addColumn<QString>("prompt");
        const RichMessage user = said("u", MessageRole::user, "earlier");
        const RichMessage answer = said("a", MessageRole::assistant, "answer");
        const RichMessage empty = said("e", MessageRole::assistant, "");
        QTest::newRow("first turn") << QList<RichMessage>{} << QString("next");
        QTest::newRow("one message") << QList<RichMessage>{user}
                                     << QString("Previous conversation:\nUser: earlier\n\nCurrent request:\nUser: next");
        QTest::newRow("both speakers, empty text left out")
            << QList<RichMessage>{user, empty, answer}
            << QString("Previous conversation:\nUser: earlier\nAssistant: answer\n\nCurrent request:\nUser: next");
    }
    void theHistoryHasItsForm()
    {
        QFETCH(QList<RichMessage>, earlier);
        QFETCH(QString, prompt);
        QCOMPARE(promptWithHistory(ConversationHistory{earlier, 0}, "next"), prompt);
    }

    // Around the turn's own message: what came before it, and the answers and
    // held turns that came after it; never itself, nor a message sent after it.
    void theHistoryTakesWhatCameBeforeTheTurn_data()
    {
        QTest::addColumn<QList<RichMessage>>("thread");
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QStringList>("ids");
        const RichMessage greeting = said("g", MessageRole::assistant, "Hello");
        const RichMessage one = said("one", MessageRole::user, "one");
        const RichMessage two = said("two", MessageRole::user, "two");
        const RichMessage answer = said("ans", MessageRole::assistant, "answer");
        const RichMessage summary = said("sum", MessageRole::system, "[SYSTEM]: stopped");
        QTest::newRow("only a greeting before") << QList<RichMessage>{greeting, one} << "one" << QStringList{};
        QTest::newRow("a message sent after it") << QList<RichMessage>{greeting, one, two} << "two"
                                                 << QStringList{"g", "one"};
        QTest::newRow("its own answer waited for")
            << QList<RichMessage>{greeting, one, two, answer} << "two" << QStringList{"g", "one", "ans"};
        QTest::newRow("a later line and a summary left out")
            << QList<RichMessage>{greeting, one, two, summary} << "one" << QStringList{};
        QTest::newRow("a summary as its own turn") << QList<RichMessage>{greeting, one, summary} << "sum"
                                                   << QStringList{"g", "one"};
        // A report held for the agent while the turn waited goes with the turn
        // (it is marked sent once the turn has gone), never left out.
        RichMessage held = said("held", MessageRole::user, "[Report from Olga] failed: stopped");
        held.status = MessageStatus::sending;
        QTest::newRow("a report held after it") << QList<RichMessage>{greeting, one, two, held} << "two"
                                                << QStringList{"g", "one", "held"};
        // An error row is what the user was shown, not the agent's words:
        // neither before the turn nor among the answers after it.
        RichMessage error = said("err", MessageRole::assistant, "Error: boom");
        error.status = MessageStatus::failed;
        RichMessage laterError = error;
        laterError.id = "err2";
        QTest::newRow("error rows left out") << QList<RichMessage>{greeting, one, error, answer, two, laterError} << "two"
                                             << QStringList{"g", "one", "ans"};
    }
    void theHistoryTakesWhatCameBeforeTheTurn()
    {
        QFETCH(QList<RichMessage>, thread);
        QFETCH(QString, turn);
        QFETCH(QStringList, ids);
        QStringList taken;
        for (const RichMessage& message : historyBefore(ThreadConversation{thread}, turn).messages)
            taken << message.id;
        QCOMPARE(taken, ids);
    }

    // The same bound whether every message is loaded or only the newest are.
    void theHistoryIsBoundTheSameLoadedOrNot_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("leftOut");
        const int fit = int(kHistoryCharacterBudget / (1000 + 3 + 4 + 9)); // "User: " and "<n> " around each body
        QTest::newRow("short, all loaded") << 10 << 10 << 10 << 0;
        QTest::newRow("many small, all loaded") << 300 << 10 << 300 << 300 - kHistoryMessageLimit;
        QTest::newRow("many small, newest loaded") << 300 << 10 << kHistoryMessageLimit << 300 - kHistoryMessageLimit;
        QTest::newRow("large, all loaded") << 300 << 1000 << 300 << 300 - fit;
        QTest::newRow("large, newest loaded") << 300 << 1000 << kHistoryMessageLimit << 300 - fit;
    }
    void theHistoryIsBoundTheSameLoadedOrNot()
    {
        QFETCH(int, count);
        QFETCH(int, size);
        QFETCH(int, loaded);
        QFETCH(int, leftOut);
        QList<RichMessage> thread = longThread(count, size);
        thread << said("turn", MessageRole::user, "now");
        const ThreadConversation conversation{thread.mid(count - loaded), count - loaded};
        const ConversationHistory history = historyBefore(conversation, QString("turn"));
        QVERIFY2(qAbs(history.leftOut - leftOut) <= 2, qPrintable(QString::number(history.leftOut)));
        QCOMPARE(history.leftOut + int(history.messages.size()), count);
        QCOMPARE(history.messages.last().id, QString("m%1").arg(count - 1));
        const QString prompt = promptWithHistory(history, "now");
        QVERIFY(prompt.size() <= kHistoryCharacterBudget + 200);
        if (history.leftOut > 0)
            QVERIFY(prompt.startsWith(QString("Previous conversation:\n(%1 earlier messages left out)\n").arg(history.leftOut)));
        else
            QVERIFY(!prompt.contains("left out"));
        QVERIFY(prompt.endsWith("\nCurrent request:\nUser: now"));
    }
};

VELMO_TEST_MAIN(TestConversationHistory)
#include "tst_conversation_history.moc"
