// The sidebar's rules as plain functions: which threads are recent, the
// thread bar's title, the routine progress, the thread cards' marks, the
// transcript of a thread, and the keyboard navigation's key table.
#include "sidebar/NavigationKeys.h"
#include "sidebar/SidebarLayout.h"
#include "sidebar/SidebarStyle.h"
#include "sidebar/ThreadRules.h"
#include "sidebar/ThreadTranscript.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>
#include <memory>
#include <vector>

using namespace velmo;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

Agent makeAgent(const QString& name, const QString& department = QStringLiteral("content"), bool system = false)
{
    Agent agent;
    agent.id = department + QLatin1Char('/') + name.toLower();
    agent.name = name;
    agent.departmentId = department;
    agent.isSystem = system;
    return agent;
}

Routine makeRoutine(int steps)
{
    Routine routine;
    routine.id = QStringLiteral("content/brief");
    routine.name = QStringLiteral("Brief");
    for (int i = 0; i < steps; ++i)
        routine.steps.append(RoutineStep{QStringLiteral("brief.md-step-%1").arg(i + 1), QStringLiteral("Step"), {}});
    return routine;
}

// Threads owned by the test, each last touched a number of seconds before kNow.
struct Threads {
    std::vector<std::unique_ptr<RoutineExecution>> owned;

    RoutineExecution* add(qint64 secondsAgo, bool routine = false, bool chained = false,
                          const Agent& agent = makeAgent(QStringLiteral("Writer")))
    {
        auto thread = std::make_unique<RoutineExecution>(routine ? std::optional(makeRoutine(2)) : std::nullopt, agent);
        thread->setLastInteractionAt(kNow.addSecs(-secondsAgo));
        thread->setIsChainSpawned(chained);
        owned.push_back(std::move(thread));
        return owned.back().get();
    }
    QList<RoutineExecution*> all() const
    {
        QList<RoutineExecution*> list;
        for (const auto& thread : owned)
            list.append(thread.get());
        return list;
    }
};

} // namespace

class SidebarRulesTest : public QObject {
    Q_OBJECT
private slots:
    void recentThreads_windowBoundary()
    {
        Threads threads;
        threads.add(604800);
        auto* inside = threads.add(604799);
        QCOMPARE(recentThreads(threads.all(), kNow), QList<RoutineExecution*>{inside});
    }

    void recentThreads_routinesOnlyWhenChained()
    {
        Threads threads;
        auto* manual = threads.add(10);
        threads.add(20, true, false);
        auto* chained = threads.add(30, true, true);
        auto* system = threads.add(40, false, false, makeAgent(QStringLiteral("Ops"), QStringLiteral("system"), true));
        QCOMPARE(recentThreads(threads.all(), kNow), (QList<RoutineExecution*>{manual, chained, system}));
    }

    void recentThreads_newestFiveInStableOrder()
    {
        Threads threads;
        auto* a = threads.add(600);
        auto* b = threads.add(60);
        auto* c = threads.add(300);
        auto* d = threads.add(300); // same time as c: keeps its place after c
        auto* e = threads.add(5);
        threads.add(900);
        QCOMPARE(recentThreads(threads.all(), kNow), (QList<RoutineExecution*>{e, b, c, d, a}));
    }

    void threadBarTitle_rules()
    {
        Threads threads;
        auto* thread = threads.add(1);
        thread->setCustomTitle(QStringLiteral("Weekly plan"));
        const Agent rex = makeAgent(QStringLiteral("Rex"));
        QCOMPARE(threadBarTitle(false, thread, rex), QStringLiteral("SELECT AN AGENT"));
        QCOMPARE(threadBarTitle(true, thread, rex), QStringLiteral("WRITER : WEEKLY PLAN"));
        QCOMPARE(threadBarTitle(true, nullptr, rex), QStringLiteral("CHAT: REX"));
        QCOMPARE(threadBarTitle(true, nullptr, std::nullopt), QStringLiteral("SELECT AN AGENT"));
    }

    void stepFraction_neverFullBeforeTheLastStepFinishes()
    {
        RoutineExecution thread(makeRoutine(3), makeAgent(QStringLiteral("Writer")));
        QCOMPARE(stepFraction(thread.steps(), thread.currentStepIndex()), std::optional(0.5 / 3));
        thread.advanceStep();
        thread.advanceStep();
        // The last step has started but not finished.
        QCOMPARE(thread.currentStepIndex(), 2);
        const double running = stepFraction(thread.steps(), thread.currentStepIndex()).value();
        QVERIFY2(running < 1.0, qPrintable(QString::number(running)));
        QCOMPARE(running, 2.5 / 3);
        thread.advanceStep();
        QCOMPARE(stepFraction(thread.steps(), thread.currentStepIndex()), std::optional(1.0));
        QCOMPARE(stepFraction({}, 0), std::nullopt);
    }

    void activityLine_isTheLastLog()
    {
        QCOMPARE(activityLine({}), std::nullopt);
        QList<ThoughtLog> logs{{QUuid::createUuid(), kNow, QStringLiteral("Reading"), ThoughtLogType::info},
            {QUuid::createUuid(), kNow, QStringLiteral("Writing"), ThoughtLogType::info}};
        QCOMPARE(activityLine(logs), std::optional(QStringLiteral("Writing")));
    }

    void instanceCardMark_data()
    {
        QTest::addColumn<bool>("processing");
        QTest::addColumn<ExecutionStatus>("status");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("tint");
        QTest::newRow("processing wins") << true << ExecutionStatus::failed << "spinner" << "failed";
        QTest::newRow("running") << false << ExecutionStatus::running << "running" << "running";
        QTest::newRow("failed") << false << ExecutionStatus::failed << "failed" << "failed";
        QTest::newRow("completed") << false << ExecutionStatus::completed << "completed" << "completed";
        QTest::newRow("idle") << false << ExecutionStatus::idle << "none" << "accent";
        QTest::newRow("paused") << false << ExecutionStatus::paused << "none" << "accent";
    }
    void instanceCardMark()
    {
        QFETCH(bool, processing);
        QFETCH(ExecutionStatus, status);
        QFETCH(QString, mark);
        QFETCH(QString, tint);
        QCOMPARE(rawValue(velmo::instanceCardMark(processing, status)), mark);
        QCOMPARE(progressTint(status), tint);
    }

    void transcript_ofASmallThread()
    {
        RoutineExecution thread(std::nullopt, makeAgent(QStringLiteral("Writer")));
        thread.appendMessage(RichMessage::make(QStringLiteral("Hi"), MessageRole::user, std::nullopt));
        thread.appendMessage(RichMessage::make(QStringLiteral("Hello"), MessageRole::assistant, std::nullopt));
        thread.appendMessage(RichMessage::make(QStringLiteral("Tool says"), MessageRole::toolResult, std::nullopt));
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        const QString started = locale.toString(thread.startedAt().toLocalTime(), QLocale::ShortFormat);
        QCOMPARE(threadTranscript(thread, locale),
            QStringLiteral("# Thread: Hi\nAgent: Writer (content)\nStarted: ") + started
                + QStringLiteral("\n\n---\n\n**USER**:\nHi\n\n**AGENT**:\nHello\n\n**AGENT**:\nTool says\n\n"));
    }

    void transcript_withoutMessagesOrDepartment()
    {
        RoutineExecution thread(std::nullopt, makeAgent(QStringLiteral("Writer"), QString()));
        QVERIFY(threadTranscript(thread).startsWith(QStringLiteral("# Thread: New Thread\nAgent: Writer ()\nStarted: ")));
        QVERIFY(threadTranscript(thread).endsWith(QStringLiteral("\n\n---\n\n")));
    }

    void exportThread_putsTheTranscriptOnTheClipboard()
    {
        RoutineExecution thread(std::nullopt, makeAgent(QStringLiteral("Writer")));
        thread.appendMessage(RichMessage::make(QStringLiteral("Hi"), MessageRole::user, std::nullopt));
        exportThread(thread);
        QCOMPARE(QGuiApplication::clipboard()->text(), threadTranscript(thread));
    }

    void navigationKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("newThread");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        using K = NavigationKey::Kind;
        QTest::newRow("ctrl }") << int(Qt::Key_BraceRight) << ctrlShift << 35u << int(K::nextThread) << "" << false;
        QTest::newRow("ctrl {") << int(Qt::Key_BraceLeft) << ctrlShift << 34u << int(K::previousThread) << "" << false;
        QTest::newRow("ctrl shift ] by key code") << int(Qt::Key_Udiaeresis) << ctrlShift << 35u << int(K::nextThread) << "" << false;
        QTest::newRow("ctrl 2") << int(Qt::Key_2) << ctrl << 11u << int(K::agent) << "2" << false;
        QTest::newRow("ctrl 0") << int(Qt::Key_0) << ctrl << 19u << int(K::agent) << "0" << false;
        QTest::newRow("ctrl shift @") << int(Qt::Key_At) << ctrlShift << 11u << int(K::agent) << "2" << true;
        QTest::newRow("ctrl shift (") << int(Qt::Key_ParenLeft) << ctrlShift << 18u << int(K::agent) << "9" << true;
        QTest::newRow("ctrl shift ) ") << int(Qt::Key_ParenRight) << ctrlShift << 19u << int(K::agent) << "0" << true;
        // A German layout's Shift+2 gives '"'; the key's code still says 2.
        QTest::newRow("other layout shift 2") << int(Qt::Key_QuoteDbl) << ctrlShift << 11u << int(K::agent) << "2" << true;
        QTest::newRow("digit without ctrl") << int(Qt::Key_2) << 0 << 11u << int(K::none) << "" << false;
        QTest::newRow("ctrl letter") << int(Qt::Key_A) << ctrl << 38u << int(K::none) << "" << false;
    }
    void navigationKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(bool, newThread);
        const NavigationKey result = velmo::navigationKey(key, Qt::KeyboardModifiers(modifiers), scanCode);
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.numberKey, number);
        QCOMPARE(result.newThread, newThread);
    }

    void shiftedDigitTable()
    {
        const QString shifted = QStringLiteral(")!@#$%^&*(");
        for (int digit = 0; digit < 10; ++digit) {
            QCOMPARE(numberKeyOfCharacter(shifted[digit]), QString::number(digit));
            QCOMPARE(numberKeyOfCharacter(QChar('0' + digit)), QString::number(digit));
        }
        QCOMPARE(numberKeyOfCharacter(QLatin1Char('a')), QString());
    }

    void layoutRules()
    {
        QCOMPARE(sidebarHeightShare(false), 0.3);
        QCOMPARE(sidebarHeightShare(true), 0.2);
        QVERIFY(expandedOnAppearance(PanelLayout::spotlight, false));
        QVERIFY(expandedOnAppearance(PanelLayout::compact, true));
        QVERIFY(!expandedOnAppearance(PanelLayout::compact, false));
        QVERIFY(expandedOnLayoutChange(PanelLayout::spotlight));
        QVERIFY(!expandedOnLayoutChange(PanelLayout::compact));
    }

    void styleColours()
    {
        const QColor orange(Qt::darkYellow);
        QCOMPARE(sidebarSymbolColor(LayoutStyle::deepOcean, orange), orange);
        QCOMPARE(sidebarSymbolColor(LayoutStyle::matrix, orange), QColor::fromRgbF(0, 1, 0.4));
        QCOMPARE(sidebarBackgroundOpacity(LayoutStyle::neutralGlass), 0.05);
        QCOMPARE(sidebarBackgroundOpacity(LayoutStyle::solidSnake), 0.45);
    }
};

QTEST_MAIN(SidebarRulesTest)
#include "tst_sidebar_rules.moc"
