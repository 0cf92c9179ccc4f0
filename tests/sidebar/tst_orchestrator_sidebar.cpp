// The sidebar over a live session manager: departments and agent rows, new
// threads, hotkeys and first contact, the cards' actions, the thread bar, the
// keyboard navigation and the one bootstrap.
#include "SidebarFixture.h"
#include "core/NotificationHub.h"
#include "organization/ui/ActiveAgentHeaderModel.h"

#include <csignal>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace velmo;

namespace {

constexpr int kCtrl = Qt::ControlModifier;
constexpr int kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

QStringList agentIds(AgentListModel* agents)
{
    QStringList ids;
    for (int i = 0; i < agents->rowCount(); ++i)
        ids << agents->rowAt(i)->agentId();
    return ids;
}

} // namespace

class OrchestratorSidebarTest : public QObject {
    Q_OBJECT
private slots:
    void departmentsFollowTheOrganization()
    {
        SidebarFixture f;
        DepartmentListModel* departments = f.sidebar->departments();
        QAbstractItemModelTester tester(departments, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto organization = f.manager().organization();
        QCOMPARE(departments->count(), organization->departments.size());
        for (int i = 0; i < departments->count(); ++i) {
            const Department& department = organization->departments[i];
            QCOMPARE(departments->data(departments->index(i), DepartmentListModel::HeaderRole).toString(),
                department.name.toUpper());
            QStringList declared;
            for (const Agent& agent : department.agents)
                declared << agent.id;
            QCOMPARE(agentIds(departments->agentsAt(i)), declared);
        }
        QVERIFY(f.sidebar->hasOrganization());
    }

    void plusOpensANewGreetedThreadEachTime()
    {
        SidebarFixture f;
        AgentRowModel* rex = f.row("sales/rex");
        QAbstractItemModelTester tester(rex->threads(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(f.manager().activeAgent()->id != QStringLiteral("sales/rex"));
        rex->newThread();
        rex->newThread();
        QCOMPARE(rex->threads()->count(), 2);
        RoutineExecution* first = rex->threads()->threadAt(0);
        RoutineExecution* second = rex->threads()->threadAt(1);
        QCOMPARE(first->messages().first().id, "greeting-" + first->persistedId());
        QCOMPARE(second->messages().first().id, "greeting-" + second->persistedId());
        QCOMPARE(second->messages().first().textContent(),
            QStringLiteral("Hello, I am **Rex**. How can I help you today?"));
        QCOMPARE(f.manager().selectedExecutionId(), std::optional(second->id()));
        QCOMPARE(f.manager().activeAgent()->id, QStringLiteral("sales/rex")); // the thread opened with its agent
        QVERIFY(rex->isSelected());
        QCOMPARE(f.sidebar->threadBarTitle(), QStringLiteral("REX : NEW THREAD"));
        QVERIFY(f.sidebar->hasSelectedThread());
        QVERIFY(!f.sidebar->isSelectedThreadLive());
    }

    void openSwitchesToTheAgentsFirstThread()
    {
        SidebarFixture f;
        AgentRowModel* hana = f.row("sales/hana");
        hana->open();
        QCOMPARE(hana->threads()->count(), 1);
        hana->open();
        QCOMPARE(hana->threads()->count(), 1);
        QVERIFY(hana->isActive());
        QCOMPARE(hana->statusMark(), QStringLiteral("active"));
        hana->threads()->threadAt(0)->setIsProcessing(true);
        QCOMPARE(hana->statusMark(), QStringLiteral("spinner"));
    }

    void hotkeyRecordingBindsOneNumberPerAgent()
    {
        SidebarFixture f;
        AgentRowModel* hana = f.row("sales/hana");
        AgentRowModel* rex = f.row("sales/rex");
        hana->hotkeyAction();
        QVERIFY(hana->isRecordingHotkey());
        QVERIFY(!hana->recordKey(Qt::Key_NumberSign, QStringLiteral("#")));
        QVERIFY(hana->isRecordingHotkey());
        QVERIFY(hana->recordKey(Qt::Key_3, QStringLiteral("3")));
        QVERIFY(!hana->isRecordingHotkey());
        QCOMPARE(hana->hotkeyBadge(), QStringLiteral("Ctrl+3"));
        QCOMPARE(hana->hotkeyActionText(), QStringLiteral("Remove Hotkey"));

        rex->hotkeyAction();
        QVERIFY(rex->recordKey(Qt::Key_3, QStringLiteral("3")));
        QCOMPARE(rex->hotkeyNumber(), QStringLiteral("3"));
        QCOMPARE(hana->hotkeyNumber(), QString());
        rex->hotkeyAction(); // "Remove Hotkey"
        QCOMPARE(rex->hotkeyNumber(), QString());
        rex->hotkeyAction(); // "Set Hotkey"
        QVERIFY(rex->isRecordingHotkey());
        QVERIFY(rex->recordKey(Qt::Key_5, QStringLiteral("5")));
        QCOMPARE(f.manager().agentNumberBindings(), (QMap<QString, QString>{{"5", "sales/rex"}}));
        QCOMPARE(f.session.settings->mapValue(f.manager().agentNumberBindingsKey()).value("5").toString(),
            QStringLiteral("sales/rex"));

        rex->hotkeyAction(); // remove
        QCOMPARE(rex->hotkeyNumber(), QString());
        QVERIFY(!rex->isRecordingHotkey());
        rex->hotkeyAction();
        QVERIFY(rex->recordKey(Qt::Key_Escape, QString()));
        QVERIFY(!rex->isRecordingHotkey());
        QVERIFY(f.manager().agentNumberBindings().isEmpty());
    }

    void firstContactIsStoredPerProject()
    {
        SidebarFixture f;
        AgentRowModel* olga = f.row("ops/olga");
        QCOMPARE(olga->firstContactActionText(), QStringLiteral("Set as First Contact"));
        olga->toggleFirstContact();
        QVERIFY(olga->isFirstContact());
        QCOMPARE(olga->firstContactActionText(), QStringLiteral("Remove First Contact"));
        QCOMPARE(olga->firstContactActionIcon(), QStringLiteral("star.slash"));
        const QString key = f.manager().firstContactAgentIdKey();
        QCOMPARE(key, "firstContactAgentId." + f.manager().projectPath());
        QCOMPARE(f.session.settings->value(key).toString(), QStringLiteral("ops/olga"));
        olga->toggleFirstContact();
        QVERIFY(!olga->isFirstContact());
        QVERIFY(!f.session.settings->contains(key));
    }

    void cardsSelectArchiveAndDelete()
    {
        SidebarFixture f;
        AgentRowModel* rex = f.row("sales/rex");
        rex->newThread();
        rex->newThread();
        const QString first = rex->threads()->data(rex->threads()->index(0), ThreadListModel::ThreadIdRole).toString();
        const QString second = rex->threads()->data(rex->threads()->index(1), ThreadListModel::ThreadIdRole).toString();
        f.sidebar->selectThread(first);
        QCOMPARE(f.manager().selectedExecutionIdText(), first);
        QVERIFY(rex->threads()->data(rex->threads()->index(0), ThreadListModel::IsSelectedRole).toBool());

        f.sidebar->archiveThread(first);
        QCOMPARE(rex->threads()->count(), 1);
        QVERIFY(f.manager().selectedExecutionIdText() != first);
        QCOMPARE(f.sidebar->archivedChats()->count(), 1);
        f.sidebar->deleteThread(second);
        QCOMPARE(rex->threads()->rowOf(QUuid(second)), -1);
        QCOMPARE(f.sidebar->archivedChats()->count(), 1);
    }

    void systemAndRecentListsFollowTheThreads()
    {
        SidebarFixture f;
        f.sidebar->setClock([] { return QDateTime::currentDateTime(); });
        QAbstractItemModelTester recentTester(f.sidebar->recentThreads(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(f.sidebar->systemAgents()->rowCount(), 0);
        QCOMPARE(f.sidebar->recentThreads()->count(), 0);
        f.row("sales/rex")->newThread();
        f.row("ops/olga")->newThread();
        QCOMPARE(f.sidebar->recentThreads()->count(), 2);
        RoutineExecution* rexThread = f.row("sales/rex")->threads()->threadAt(0);
        rexThread->setLastInteractionAt(QDateTime::currentDateTime().addSecs(5));
        QCOMPARE(f.sidebar->recentThreads()->threadAt(0), rexThread);
    }

    // However a thread's process ended (the tool printed an error and exited,
    // it ended in the middle of a turn, something outside killed it, it could
    // not start at all), the thread shows as ended: no LIVE mark, no running
    // strip in the header, no running mark on its card, its agent not active.
    void aThreadWhoseProcessEndedShowsAsEnded_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("the tool prints an error and exits") << QStringLiteral("failedStart");
        QTest::newRow("the tool ends in the middle of a turn") << QStringLiteral("crash");
        QTest::newRow("a kill from outside after a turn") << QStringLiteral("kill");
        QTest::newRow("the tool cannot be started") << QStringLiteral("missing");
    }
    void aThreadWhoseProcessEndedShowsAsEnded()
    {
        QFETCH(QString, ending);
        SidebarFixture f;
        ActiveAgentHeaderModel header;
        header.setSessionManager(&f.manager());
        QJsonObject exits = rule("sales/hana", "hello writer",
            ending == QLatin1String("crash") ? QJsonArray{assistantText("Let me see")} : QJsonArray{});
        exits["exit"] = 1;
        if (ending != QLatin1String("kill"))
            f.session.useRules({exits});
        if (ending == QLatin1String("missing"))
            QVERIFY(QFile::remove(f.session.tools.filePath("bin/claude")));
        f.row("sales/hana")->open();
        RoutineExecution* thread = f.manager().activeExecution();
        QVERIFY(thread);
        QPointer<RoutineExecution> guarded(thread);
        thread->setIsProcessing(true); // as the chat marks a turn it sends
        f.manager().bootExecution(thread, QStringLiteral("hello writer"));
        if (ending == QLatin1String("kill")) {
            QTRY_VERIFY_WITH_TIMEOUT(!f.session.turns().isEmpty() && !thread->isProcessing(), 15000);
            QVERIFY(thread->isBooted());
            QCOMPARE(header.statusWord(), QStringLiteral("Active"));
            const qint64 pid = f.session.turns().last()["pid"].toInteger();
            QVERIFY(pid > 0);
            QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(guarded && !thread->isBooted() && !thread->isProcessing(), 15000);
        QCoreApplication::processEvents();

        QVERIFY2(!f.sidebar->isSelectedThreadLive(), qPrintable(ending));
        QVERIFY(!header.isRunning());
        QCOMPARE(header.statusWord(), QStringLiteral("Idle"));
        ThreadListModel* cards = f.row("sales/hana")->threads();
        QCOMPARE(cards->count(), 1);
        QCOMPARE(cards->data(cards->index(0), ThreadListModel::MarkRole).toString(), QStringLiteral("none"));
    }

    // However many threads a system agent holds (each /resume hands it one
    // more, each "+" opens one), the strip lists it once, and each of its
    // threads is reached from its row as a department agent's are.
    void oneSystemRowPerAgentWhateverItsThreads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("threads brought back by /resume") << QStringLiteral("resume");
        QTest::newRow("threads opened by its New Thread button") << QStringLiteral("plus");
    }
    void oneSystemRowPerAgentWhateverItsThreads()
    {
        QFETCH(QString, path);
        SidebarFixture f;
        f.session.write(".velmo/organization/_system.md", "# Agents\n## Chief of Staff\nRoutes the work\n");
        f.manager().loadOrganization(f.session.orgFolder());
        QCOMPARE(f.manager().systemAgents().size(), 1);
        const Agent chief = f.manager().systemAgents().first();
        AgentListModel* strip = f.sidebar->systemAgents();
        QAbstractItemModelTester tester(strip, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(strip->rowCount(), 0); // no thread, no row
        f.row("sales/hana")->open();

        for (int i = 0; i < 3; ++i) {
            if (path == QLatin1String("resume")) {
                const QString id = QStringLiteral("resumed-%1").arg(i);
                f.archive(id, f.manager().projectPath(), QStringLiteral("Plan %1").arg(i), chief.id, i + 1);
                f.sidebar->archivedChats()->restore(id);
            } else {
                QCOMPARE(strip->rowCount(), i == 0 ? 0 : 1);
                if (i == 0) // the first, before it has a row: as a hotkey or a dispatch opens it
                    f.manager().createStandbySession(chief, true, false);
                else
                    strip->rowAt(0)->newThread();
            }
        }
        QCOMPARE(strip->rowCount(), 1);
        AgentRowModel* row = strip->rowAt(0);
        QCOMPARE(row->agentId(), chief.id);
        QCOMPARE(row->name(), QStringLiteral("Chief of Staff"));
        ThreadListModel* cards = row->threads();
        QCOMPARE(cards->count(), 3);

        // Each card opens its own thread, under its agent's name.
        for (int i = 0; i < cards->count(); ++i) {
            f.sidebar->selectThread(cards->data(cards->index(i), ThreadListModel::ThreadIdRole).toString());
            QCOMPARE(f.manager().activeExecution(), cards->threadAt(i));
            QVERIFY(row->isSelected());
            QVERIFY(f.sidebar->threadBarTitle().startsWith(QStringLiteral("CHIEF OF STAFF : ")));
        }
        // Archived or deleted from its card, a thread goes; the row stays while
        // the agent has threads, and goes with its last one.
        f.sidebar->selectThread(f.row("sales/hana")->threads()->data(
            f.row("sales/hana")->threads()->index(0), ThreadListModel::ThreadIdRole).toString());
        const auto cardId = [cards](int i) { return cards->data(cards->index(i), ThreadListModel::ThreadIdRole).toString(); };
        f.sidebar->archiveThread(cardId(0));
        QCOMPARE(strip->rowCount(), 1);
        QCOMPARE(strip->rowAt(0), row);
        QCOMPARE(cards->count(), 2);
        f.sidebar->deleteThread(cardId(0));
        QCOMPARE(cards->count(), 1);
        f.sidebar->deleteThread(cardId(0));
        QCOMPARE(strip->rowCount(), 0);
    }

    void threadBarTitleAndControls()
    {
        SidebarFixture f;
        QCOMPARE(f.sidebar->threadBarTitle(), QStringLiteral("CHAT: HANA")); // the first contact opens at load, if any
        f.manager().setSelectedExecutionId(std::nullopt);
        f.manager().setActiveAgent(f.agent("ops/olga"));
        QCOMPARE(f.sidebar->threadBarTitle(), QStringLiteral("CHAT: OLGA"));
        f.manager().setSelectedExecutionId(QUuid::createUuid());
        QVERIFY(!f.sidebar->hasSelectedThread());
        f.sidebar->setSessionManager(nullptr);
        QCOMPARE(f.sidebar->threadBarTitle(), QStringLiteral("SELECT AN AGENT"));
    }

    // A thread named by its first message keeps that name on one line in the
    // recent list, under its agent and in the thread bar, whatever follows.
    void aMultiLineFirstMessageTitlesTheThreadOnOneLine()
    {
        SidebarFixture f;
        f.row("sales/rex")->newThread();
        RoutineExecution* thread = f.row("sales/rex")->threads()->threadAt(0);
        thread->appendMessage(RichMessage::userMessage("Plan the launch\nwith dates\r\n\n  and owners", std::nullopt));
        thread->appendMessage(RichMessage::userMessage("Now something\nelse entirely", std::nullopt));
        const QString title = QStringLiteral("Plan the launch with dates and owners");
        const auto titleIn = [](ThreadListModel* threads) {
            return threads->data(threads->index(0), ThreadListModel::TitleRole).toString();
        };
        QCOMPARE(titleIn(f.sidebar->recentThreads()), title);
        QCOMPARE(titleIn(f.row("sales/rex")->threads()), title);
        QCOMPARE(f.sidebar->threadBarTitle(), QStringLiteral("REX : ") + title.toUpper());
    }

    void closeRequestAndButtonCloseTheSelectedThread()
    {
        SidebarFixture f;
        AgentRowModel* rex = f.row("sales/rex");
        rex->newThread();
        rex->newThread();
        RoutineExecution* second = rex->threads()->threadAt(1);
        emit NotificationHub::shared().closeThreadRequested();
        QCOMPARE(rex->threads()->count(), 1);
        QVERIFY(rex->threads()->threadAt(0) != second);
        f.sidebar->closeSelectedThread();
        // Closing the last thread of an agent opens a fresh one for it.
        QCOMPARE(rex->threads()->count(), 1);
    }

    void copyPutsTheSelectedThreadOnTheClipboard()
    {
        SidebarFixture f;
        f.row("ops/olga")->newThread();
        f.sidebar->copySelectedThread();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("# Thread: New Thread\nAgent: Olga (ops)\n")));
    }

    void keysCycleThreadsAndOpenBoundAgents()
    {
        SidebarFixture f;
        f.row("sales/rex")->newThread();
        f.row("ops/olga")->newThread();
        const auto selected = f.manager().selectedExecutionId();
        QVERIFY(f.sidebar->handleKey(Qt::Key_BraceRight, kCtrlShift, 35));
        QVERIFY(f.manager().selectedExecutionId() != selected);
        QVERIFY(!f.sidebar->handleKey(Qt::Key_3, kCtrl, 12));
        QVERIFY(!f.sidebar->handleKey(Qt::Key_3, 0, 12));
        f.manager().setAgentNumberBinding("3", "ops/olga");
        const int before = f.row("ops/olga")->threads()->count();
        QVERIFY(f.sidebar->handleKey(Qt::Key_3, kCtrl, 12));
        QCOMPARE(f.row("ops/olga")->threads()->count(), before);
        QVERIFY(f.sidebar->handleKey(Qt::Key_NumberSign, kCtrlShift, 12));
        QCOMPARE(f.row("ops/olga")->threads()->count(), before + 1);
        QCOMPARE(f.manager().activeAgent()->id, QStringLiteral("ops/olga"));

        f.sidebar->setSessionManager(nullptr);
        QVERIFY(f.sidebar->handleKey(Qt::Key_BraceLeft, kCtrlShift, 34));
        QVERIFY(!f.sidebar->handleKey(Qt::Key_3, kCtrl, 12));
    }

    // The default agent's manager arrives after the bootstrap returns; a
    // second appearance meanwhile must not bootstrap again.
    void bootstrapStartsOnceBeforeTheManagerExists()
    {
        OrchestratorSidebar sidebar;
        int started = 0;
        sidebar.bootstrap().setStart([&started] { ++started; });
        sidebar.viewAppeared();
        sidebar.viewAppeared();
        QCOMPARE(started, 1);
        QCOMPARE(sidebar.bootstrapCount(), 1);

        OrchestratorSidebar bootstrappedElsewhere;
        bootstrappedElsewhere.bootstrap().setStart([&started] { ++started; });
        bootstrappedElsewhere.bootstrap().markStarted();
        bootstrappedElsewhere.viewAppeared();
        QCOMPARE(started, 1);
    }

    void spotlightCollapsesTheSidebar()
    {
        OrchestratorSidebar sidebar;
        sidebar.setPanelLayout(PanelLayout::spotlight);
        QVERIFY(sidebar.isChatExpanded());
        QCOMPARE(sidebar.expandIcon(), QStringLiteral("arrow.down.right.and.arrow.up.left"));
        sidebar.setPanelLayout(PanelLayout::compact);
        QVERIFY(!sidebar.isChatExpanded());
        sidebar.setPanelLayout(PanelLayout::docked);
        sidebar.toggleChatExpanded();
        QVERIFY(sidebar.isChatExpanded());
        sidebar.setPanelLayout(PanelLayout::compact);
        QVERIFY(!sidebar.isChatExpanded());
        sidebar.toggleChatExpanded();
        sidebar.viewAppeared();
        QVERIFY(sidebar.isChatExpanded());
    }
};

QTEST_MAIN(OrchestratorSidebarTest)
#include "tst_orchestrator_sidebar.moc"
