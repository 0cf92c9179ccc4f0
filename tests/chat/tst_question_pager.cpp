// The question cards' answers and their encoding into the answer turn.
#include "chat/ChatViewModel.h"
#include "chat/QuestionPager.h"
#include "ChatFakes.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velmo;
using namespace velmo::test;

namespace {

QVariantMap question(const QString& header, const QStringList& labels, bool multi)
{
    QVariantList options;
    for (const QString& label : labels)
        options.append(QVariantMap{{"id", label}, {"label", label}, {"description", QString()}});
    return QVariantMap{{"question", QVariantMap{{"header", header}, {"question", header + "?"}, {"options", options},
                                                {"multiSelect", multi}}}};
}

PendingAIQuestion pending(const QString& header)
{
    PendingAIQuestion item;
    item.id = header;
    item.question.header = header;
    item.question.question = header + "?";
    return item;
}

} // namespace

class TestQuestionPager : public QObject {
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QStringList>("clicks"); // labels clicked, "=text" types into "Other"
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("single") << false << QStringList{"A", "B"} << QVariant("B");
        QTest::newRow("multiple in click order") << true << QStringList{"B", "A"} << QVariant("B, A");
        QTest::newRow("multiple deselect") << true << QStringList{"B", "A", "B"} << QVariant("A");
        QTest::newRow("multiple all deselected") << true << QStringList{"A", "A"} << QVariant("");
        QTest::newRow("other typed") << false << QStringList{"A", "=mine"} << QVariant("mine");
        QTest::newRow("other cleared leaves no answer") << false << QStringList{"=mine", "="} << QVariant();
        QTest::newRow("option after other") << false << QStringList{"=mine", "B"} << QVariant("B");
    }
    void answers()
    {
        QFETCH(bool, multi);
        QFETCH(QStringList, clicks);
        QFETCH(QVariant, answer);
        QuestionPager pager;
        QAbstractItemModelTester tester(&pager);
        pager.setQuestions({question("H", {"A", "B"}, multi)});
        for (const QString& click : clicks) {
            if (click.startsWith('=')) {
                if (!pager.showCustomInput())
                    pager.toggleOther();
                pager.setCustomInput(click.mid(1));
            } else {
                pager.selectOption(click == "A" ? 0 : 1);
            }
        }
        QCOMPARE(pager.answerList().value(0), answer);
    }

    void sameHeaderKeepsTwoAnswers()
    {
        QuestionPager pager;
        pager.setQuestions({question("Pick", {"A", "B"}, false), question("Pick", {"A", "B"}, false)});
        pager.selectOption(0);
        QVERIFY(!pager.allQuestionsAnswered());
        pager.next();
        QCOMPARE(pager.currentIndex(), 1);
        QVERIFY(!pager.canGoNext());
        pager.selectOption(1);
        QSignalSpy submitted(&pager, &QuestionPager::submitted);
        pager.handleKey(Qt::Key_Return, false); // Return on the focused option submits on the last card
        QCOMPARE(submitted.size(), 1);
        QCOMPARE(submitted[0][0].toList(), (QVariantList{"A", "B"}));
    }

    void keysAndEscape()
    {
        QuestionPager pager;
        pager.setQuestions({question("One", {"A"}, false), question("Two", {}, false)});
        QCOMPARE(pager.focusedIndex(), 0);
        QVERIFY(pager.handleKey(Qt::Key_Down, false));
        QVERIFY(pager.otherFocused());
        QVERIFY(!pager.handleKey(Qt::Key_Tab, false));
        QVERIFY(pager.handleKey(Qt::Key_Up, false));
        QVERIFY(pager.handleKey(Qt::Key_Space, false));
        QCOMPARE(pager.answerList().value(0), QVariant("A"));
        QVERIFY(!pager.handleKey(Qt::Key_Return, true)); // the field submits itself
        pager.next();
        QVERIFY(pager.otherFocused()); // no options: "Other" is highlighted from the start
        QSignalSpy dismissed(&pager, &QuestionPager::dismissed);
        pager.escape();
        QCOMPARE(pager.currentIndex(), 0);
        pager.escape();
        QCOMPARE(dismissed.size(), 1);
    }

    void answerTurnHasOneLinePerQuestion()
    {
        FakeSessions sessions;
        FakeEnvironment env;
        env.manager = &sessions;
        RoutineExecution* thread = sessions.addThread(makeAgent("eng/ann", "Ann"));
        auto service = std::make_shared<FakeService>();
        thread->setAIService(service);
        sessions.questions[thread] = {pending("Pick"), pending("Pick"), pending("Skip")};
        ChatViewModel chat(&env, nullptr);
        chat.syncWithActiveExecution();
        auto task = chat.answerQuestionsInOrder({QString("A"), QString("B"), std::nullopt});
        QTRY_COMPARE(service->sent.size(), 1);
        QCOMPARE(service->sent[0], QString("Here are my answers:\n\n**Pick:** A\n**Pick:** B"));
        QVERIFY(sessions.questions.value(thread).isEmpty());
    }
};

QTEST_MAIN(TestQuestionPager)
#include "tst_question_pager.moc"
