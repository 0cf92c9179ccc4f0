// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` and `codex` talking to the fake model
// server, driven by X input.
// Workspaces and their threads: folders and templates chosen, conversations
// archived, listed, resumed and restored where the user left them.
#include "JourneySteps.h"
#include "UserInput.h"

#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/ThreadStore.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "app/AppComposition.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/AppEnvironment.h"
#include "organization/WorkspaceManager.h"
#include "persistence/ObjectStore.h"
#include "browser/InAppBrowserController.h"
#include "relay/MobileRelayService.h"
#include "settings/SettingsViewModel.h"
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "shell/PanelWindowService.h"
#include "ui/theme/PanelChrome.h"
#include "ui/theme/StyleAccent.h"
#include "ui/theme/StylePalette.h"
#include "chat/ChatViewModel.h"
#include "support/AppWindows.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QQmlProperty>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace velmo;
using namespace velmo::journey;

namespace {

// A folder whose organization has Rex (sales) as its default agent; the app
// starts without it, the user says `message` to the default Assistant, then
// chooses the folder (once the answer came, or while it is on its way): Rex
// replaces the Assistant, and the conversation is archived.
enum class Answer { awaited, onItsWay };
void archiveAConversationByChoosingAFolder(JourneyApp& app, const QString& organization,
    const QString& message = QStringLiteral("remember the plums"), Answer answer = Answer::awaited)
{
    writeShopOrganization(organization);
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("(model = app.projectPanelModel()) != nullptr"), [&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    if (answer == Answer::awaited) {
        QVERIFY2(app.sendAndWait(message), shown(app.chatRows()));
    } else {
        QVERIFY(app.focusByClick(app.inputField()));
        type(message);
        VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), message, 15000);
        press(QStringLiteral("Return"));
        VELMO_TRY_VERIFY_STEP(app.chatRows().contains(QStringLiteral("user [completed]: ") + message), 30000);
        QTest::qWait(2000); // the agent is on its way, its answer a minute off
    }
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 30000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
}

// The workspace strip of the chat panel.
QQuickItem* workspaceStrip(const JourneyApp& app)
{
    return app.findItemWhere([](QQuickItem* item) {
        return item->property("folderDialog").value<QObject*>() && item->property("pills").value<QObject*>();
    });
}

// The strip's "+" with `folder` chosen in its folder chooser (which hands it
// to the strip's model): the new workspace is shown with its default Assistant.
bool addWorkspaceFromTheStrip(JourneyApp& app, const QString& folder)
{
    QQuickItem* strip = workspaceStrip(app);
    bool added = false;
    if (strip)
        QMetaObject::invokeMethod(strip->property("model").value<QObject*>(), "addFolder", Q_RETURN_ARG(bool, added),
            Q_ARG(QUrl, QUrl::fromLocalFile(folder)));
    AppEnvironment& environment = app.app().environment();
    return added && ::velmo::test::waitForStep(QStringLiteral("the added folder's workspace runs the Assistant"), [&] {
        const AgentSessionManager* manager = environment.activeFullSessionManager();
        return manager && manager->isDefaultOrganization() && app.sidebarAgents() == QStringList{QStringLiteral("Assistant")};
    }, 30000);
}

// A click on the strip's first pill: its workspace becomes the active one.
bool switchToTheFirstWorkspace(JourneyApp& app)
{
    QQuickItem* strip = workspaceStrip(app);
    QQuickItem* firstPill = nullptr;
    if (strip)
        QMetaObject::invokeMethod(strip->property("pills").value<QQuickItem*>(), "itemAt",
            Q_RETURN_ARG(QQuickItem*, firstPill), Q_ARG(int, 0));
    AppEnvironment& environment = app.app().environment();
    OrgWorkspace* first = environment.workspaceManager()->workspaces().constFirst();
    return firstPill && app.clickAndWait(firstPill, [&] { return environment.activeWorkspace() == first; });
}

// Change Project Directory in the project panel, to `folder`, which holds no
// organization: the workspace's new session manager runs the default Assistant.
bool changeProjectDirectory(JourneyApp& app, QObject* model, const QString& folder)
{
    AppEnvironment& environment = app.app().environment();
    const QPointer<AgentSessionManager> before = environment.activeFullSessionManager();
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(folder)));
    return ::velmo::test::waitForStep(QStringLiteral("the changed folder runs the Assistant"), [&] {
        const AgentSessionManager* manager = environment.activeFullSessionManager();
        return !before && manager && manager->isDefaultOrganization()
            && app.sidebarAgents() == QStringList{QStringLiteral("Assistant")};
    }, 30000);
}

// The folders the tool's requests name as the agent's working directory:
// `claude` in its system text, `codex` in its environment context.
QStringList workingDirectoriesAsked(JourneyApp& app, const QString& provider)
{
    static const QRegularExpression claudeNames(QStringLiteral("Primary working directory: ([^\\\\\"]+)"));
    static const QRegularExpression codexNames(QStringLiteral("<cwd>([^<]+)</cwd>"));
    const QRegularExpression& named = provider == QLatin1String("codex") ? codexNames : claudeNames;
    QStringList folders;
    for (const QJsonValue& request : app.server().requests()) {
        const QString body = QString::fromUtf8(QJsonDocument(request.toObject()).toJson(QJsonDocument::Compact));
        for (const QRegularExpressionMatch& match : named.globalMatch(body))
            if (!folders.contains(match.captured(1).trimmed()))
                folders << match.captured(1).trimmed();
    }
    return folders;
}

// The Assistant of the journey's empty folder answers on that tool, which
// names the folder as the agent's working directory.
void assistantOfAnEmptyFolderWorksInIt(const QString& provider)
{
    JourneyApp app(setUpFor(provider));
    QObject* model = assistantOfTheEmptyFolder(app);
    QVERIFY2(model, qPrintable(QStringLiteral("the empty folder's Assistant did not open ") + app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("where are you")), shown(app.chatRows()));
    COMPARE_ROWS(workingDirectoriesAsked(app, provider), QStringList{app.projectFolder()});
}

// Each live thread in the store: its folder, then what the user said in it.
QStringList liveConversations(JourneyApp& app)
{
    ModelContext& context = app.app().store()->mainContext();
    QStringList lines;
    auto live = context.fetch<PersistedSession>(FetchDescriptor{Predicate::equals("isArchived", false), {}, {}});
    for (const auto& record : live ? live.value() : QList<std::shared_ptr<PersistedSession>>{}) {
        QStringList said;
        for (const RichMessage& message : ThreadStore(&context).latestMessages(record->id()))
            if (message.role == MessageRole::user)
                said << message.textContent();
        lines << record->projectPath() + QStringLiteral(": ") + said.join(QStringLiteral(" | "));
    }
    lines.sort();
    return lines;
}

} // namespace

class WorkspaceJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void projectBootstrap();
    void folderChosenWhileRunning();
    void clearedThreadIsArchived();
    void bootstrapOpensTheFirstContactAgent();
    void agentOpensAtFirstClickAfterRestart();
    void closedAndClearedThreadsStayArchived();
    void conversationBeforeAFolderIsArchived();
    void answeringConversationBeforeAFolderIsArchived();
    void conversationBeforeAnOrganizationIsArchived();
    void archivedChatOfAGoneAgentRestoresToTheDefaultAgent();
    void resumedChatOfAGoneAgentTalksInItsOwnConversation();
    void archivedChatsFollowTheWorkspace();
    void conversationArchivedIntoAnEmptyFolderIsListed();
    void folderWithoutAnOrganizationRestoresItsConversation();
    void conversationKeptByTheMinimalTemplateOutlivesARestart();
    void archivedChatClosedInThisRunShowsItsRow();
    void assistantOfAFolderWorksInIt();
    void codexAssistantOfAFolderWorksInIt();
    void conversationWithoutAFolderStaysInItsWorkspace();
    void changedFolderKeepsEachFoldersConversations();
    void sameFolderChosenTwiceOpensOneWorkspace();
    void folderChosenThroughALinkKeepsItsConversationAfterARestart();
};

// A project folder opened as the folder chooser opens it; the bootstrap card,
// the template's card and "Use Template" lay out its organization, whose
// department and agent appear in the sidebar and the overview.
void WorkspaceJourneys::projectBootstrap()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("(model = app.projectPanelModel()) != nullptr"), [&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));

    // Each click is repeated while the panel under it still moves into place.
    QQuickItem* bootstrap = app.waitForItem(QStringLiteral("bootstrapButton"));
    QVERIFY(bootstrap);
    QVERIFY(app.clickAndWait(bootstrap, [&] { return app.findItem(QStringLiteral("templateCard_minimal")); }));
    QQuickItem* card = app.waitForItem(QStringLiteral("templateCard_minimal"));
    QVERIFY(card);
    QVERIFY(app.clickAndWait(card, [&] { return app.findItem(QStringLiteral("useTemplateButton")); }));
    QQuickItem* use = app.waitForItem(QStringLiteral("useTemplateButton"));
    QVERIFY(use);
    QVERIFY(app.clickAndWait(use, [&] { return model->property("hasOrganization").toBool(); }));

    QVERIFY(::velmo::test::waitForStep(QStringLiteral("model->property(\"hasOrganization\").toBool()"), [&] { return model->property("hasOrganization").toBool(); }, 30000));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 30000);
    QCOMPARE(app.sidebarDepartments(), QStringList{QStringLiteral("GENERAL")});
    COMPARE_ROWS(app.overviewRows(), (QStringList{"Calendar", "Agents 1", "Departments 1", "Routines 1", "Memory", "Integrations"}));
    QVERIFY(!model->property("showsBootstrapCard").toBool());
}

// A folder that already holds an organization, chosen while the app runs (the
// start had none): its agent's thread is stored turn by turn and comes back
// with its messages after a restart.
void WorkspaceJourneys::folderChosenWhileRunning()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    writeShopOrganization(organization);
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("(model = app.projectPanelModel()) != nullptr"), [&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    // Started up without a folder: the default Assistant.
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("model->property(\"hasOrganization\").toBool()"), [&] { return model->property("hasOrganization").toBool(); }, 30000));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 30000);

    QVERIFY(app.openAgent(QStringLiteral("Rex")));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    const QString greeting = QStringLiteral("assistant [completed]: Hello, I am **Rex**. How can I help you today?");
    const QStringList expected{greeting, QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    const QStringList stored{QStringLiteral("thread of sales/rex in %1").arg(organization), greeting,
        QStringLiteral("user [completed]: hello there"), QStringLiteral("assistant [completed]: Echo: [briefing] hello there")};
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);

    restartAndOpen(app, QStringLiteral("Rex"), expected);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);
}

// "/clear" ends the conversation for good: the chat opens a fresh thread, and
// after a restart the cleared one is under the archived chats, not back in the chat.
void WorkspaceJourneys::clearedThreadIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    QCOMPARE(app.storedThreadCount(), 1);

    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("/clear"));
    VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), QStringLiteral("/clear"), 15000);
    press(QStringLiteral("Return"));
    // A fresh thread greets with the template's own greeting.
    const QStringList fresh{QStringLiteral("assistant [completed]: Hi! What shall we work on?")};
    VELMO_TRY_COMPARE_STEP(app.chatRows(), fresh, 30000);
    QCOMPARE(app.storedThreadCount(), 0);
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    // The thread shown is the restored one, if any: its rows come with it.
    VELMO_VERIFY_STEP("the Assistant's thread shown", !app.chatRows().isEmpty(), 30000);
    COMPARE_ROWS(app.chatRows(), fresh);
    QCOMPARE(app.storedThreadCount(), 0);
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
}

// A template whose first-contact agent is a system agent, laid out while the
// default Assistant's chat is open: the chat moves to that agent at once and
// after a restart, and the number keys move the chat to another agent and back.
void WorkspaceJourneys::bootstrapOpensTheFirstContactAgent()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    const QStringList chief{QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.")};
    VELMO_TRY_COMPARE_STEP(app.chatRows(), chief, 30000);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.chatRows(), chief, 60000);
    // The template binds 1 to the Chief of Staff and 2 to the Planner.
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+2"));
    const QStringList planner{QStringLiteral("assistant [completed]: What are we trying to achieve this week?")};
    VELMO_TRY_COMPARE_STEP(app.chatRows(), planner, 30000);
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+1"));
    VELMO_TRY_COMPARE_STEP(app.chatRows(), chief, 30000);
}

// After a restart, one click on an agent row moves the chat to that agent, as
// a person's first click does: the rows are clicked as soon as they stand
// still, while the panel still comes up.
void WorkspaceJourneys::agentOpensAtFirstClickAfterRestart()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    writeShopOrganization(organization, "# Agents\n## Rex\nSells\n## Ada\nBuys\n");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("(model = app.projectPanelModel()) != nullptr"), [&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), (QStringList{QStringLiteral("Rex"), QStringLiteral("Ada")}), 30000);
    QVERIFY(app.openAgent(QStringLiteral("Rex")));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    const QStringList rex = withoutBriefing(app.chatRows());
    const QStringList ada{QStringLiteral("assistant [completed]: Hello, I am **Ada**. How can I help you today?")};

    for (int restart = 0; restart < 2; ++restart) {
        app.quit();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        // The chat comes back on Rex's thread; one click on Ada moves it, one on Rex moves it back.
        for (const auto& [name, rows] : {std::pair{QStringLiteral("Ada"), ada}, std::pair{QStringLiteral("Rex"), rex}}) {
            QQuickItem* button = nullptr;
            QVERIFY(::velmo::test::waitForStep(QStringLiteral("(button = app.agentButton(name)) != nullptr"), [&] { return (button = app.agentButton(name)) != nullptr; }, 60000));
            // A row standing still in the window is inside the sidebar's
            // shown area, where a click reaches it, from the first look on.
            QQuickItem* view = app.findItemWhere([](QQuickItem* item) { return item->property("sidebarArea").value<QQuickItem*>(); });
            QQuickItem* area = view ? view->property("sidebarArea").value<QQuickItem*>() : nullptr;
            QVERIFY(area);
            QPointF before = button->mapToScene(QPointF(0, 0));
            for (int look = 0; look < 10; ++look) {
                QTest::qWait(50);
                const QPointF now = button->mapToScene(QPointF(0, 0));
                const QPointF centre = button->mapToItem(area, QPointF(button->width() / 2, button->height() / 2));
                QVERIFY2(now != before || area->contains(centre),
                         qPrintable(QStringLiteral("%1's row rests at %2 in a sidebar %3 px high")
                                        .arg(name).arg(centre.y()).arg(area->height())));
                before = now;
            }
            QVERIFY(app.waitUntilSteady(button));
            QVERIFY(click(button));
            const bool opened = ::velmo::test::waitForStep(QStringLiteral("withoutBriefing(app.chatRows()) == rows"), [&] { return withoutBriefing(app.chatRows()) == rows; }, 15000);
            QVERIFY2(opened, qPrintable(name + QStringLiteral(" after one click:") + shown(app.chatRows())));
        }
    }
}

// Close Thread (Ctrl+W) and "/clear" end a conversation for good: each is
// archived under the title it had and stays there after a restart; a fresh
// thread that is cleared or closed files nothing. Codex threads keep the
// title their first words give them.
void WorkspaceJourneys::closedAndClearedThreadsStayArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    const QStringList fresh{QStringLiteral("assistant [completed]: Hi! What shall we work on?")};
    const auto clearChat = [&] {
        QVERIFY(app.focusByClick(app.inputField()));
        type(QStringLiteral("/clear"));
        VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), QStringLiteral("/clear"), 15000);
        press(QStringLiteral("Return"));
        VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), QString(), 15000);
    };
    // The key reaches the panel even where the chat looks the same after it.
    const auto closeThread = [&] {
        QVERIFY(app.focusByClick(app.inputField()));
        QSignalSpy closing(&NotificationHub::shared(), &NotificationHub::closeThreadRequested);
        press(QStringLiteral("ctrl+w"));
        VELMO_TRY_COMPARE_STEP(closing.count(), 1, 10000);
    };

    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    clearChat();
    VELMO_TRY_COMPARE_STEP(app.chatRows(), fresh, 30000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), QStringList{QStringLiteral("remember the plums")}, 30000);

    QVERIFY2(app.sendAndWait(QStringLiteral("count the pears")), shown(app.chatRows()));
    closeThread();
    VELMO_TRY_COMPARE_STEP(app.chatRows(), fresh, 30000);
    const QStringList archived{QStringLiteral("count the pears"), QStringLiteral("remember the plums")};
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), archived, 30000);
    QCOMPARE(app.storedThreadCount(), 0);

    // A fresh thread, cleared twice and closed, files nothing.
    clearChat();
    clearChat();
    closeThread();
    VELMO_TRY_COMPARE_STEP(app.chatRows(), fresh, 30000);
    // An archived greeting would be listed after the restart below: the quit
    // ends every write, and the list is read from the store.
    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    // The thread shown is the restored one, if any: its rows come with it.
    VELMO_VERIFY_STEP("the Assistant's thread shown", !app.chatRows().isEmpty(), 30000);
    COMPARE_ROWS(app.chatRows(), fresh);
    QCOMPARE(app.storedThreadCount(), 0);
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), archived, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), archived);
}

// A conversation with the default Assistant, then a folder that holds an
// organization: the conversation is among the folder's archived chats, also
// after a restart, and nothing of it stays live.
void WorkspaceJourneys::conversationBeforeAFolderIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    archiveAConversationByChoosingAFolder(app, organization);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    QCOMPARE(app.storedThreadCount(), 0);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 60000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    QCOMPARE(app.storedThreadCount(), 0);
}

// The same while the Assistant still answers: the turn is stopped, and the
// conversation is archived with the message, also after a restart.
void WorkspaceJourneys::answeringConversationBeforeAFolderIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    const QString message = QStringLiteral("remember the plums [[slow]]");
    archiveAConversationByChoosingAFolder(app, organization, message, Answer::onItsWay);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{message});
    QCOMPARE(app.storedThreadCount(), 0);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 60000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{message});
}

// A conversation with the default Assistant in a folder without an
// organization, then a template whose agents replace it: the conversation is
// among the project's archived chats, also after a restart.
void WorkspaceJourneys::conversationBeforeAnOrganizationIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("(model = app.projectPanelModel()) != nullptr"), [&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("model->property(\"hasProjectFolder\").toBool()"), [&] { return model->property("hasProjectFolder").toBool(); }, 30000));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));

    // The template's card, as the project panel lays it out.
    QMetaObject::invokeMethod(model, "openTemplateSelector");
    QTest::qWait(200);
    bool applied = false;
    QMetaObject::invokeMethod(model, "applyTemplate", Q_RETURN_ARG(bool, applied), Q_ARG(QString, QStringLiteral("velmo-v1")));
    QVERIFY(applied);
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("model->property(\"hasOrganization\").toBool()"), [&] { return model->property("hasOrganization").toBool(); }, 30000));
    const QStringList chief{QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.")};
    VELMO_TRY_COMPARE_STEP(app.chatRows(), chief, 30000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    QCOMPARE(app.storedThreadCount(), 0);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.chatRows(), chief, 60000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
}

// A conversation with the default Assistant, archived when a folder's
// organization replaced it, brought back with /resume: the chat shows it under
// the organization's default agent, and so it stays after a restart.
void WorkspaceJourneys::archivedChatOfAGoneAgentRestoresToTheDefaultAgent()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    archiveAConversationByChoosingAFolder(app, organization);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(app.openAgent(QStringLiteral("Rex")));
    resumeTheNewestArchivedChat(app);
    if (QTest::currentTestFailed())
        return;

    const QString said = QStringLiteral("user [completed]: remember the plums");
    const auto selectedAgent = [&] {
        for (QQuickItem* item : app.findItemsWhere([](QQuickItem* item) { return item->property("mainButton").value<QObject*>(); }))
            if (auto* row = item->property("row").value<QObject*>(); row && row->property("isSelected").toBool())
                return row->property("name").toString();
        return QString();
    };
    const auto shownUnderRex = [&] { return app.chatRows().contains(said) && selectedAgent() == QLatin1String("Rex"); };
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("shown under rex"), shownUnderRex, 30000),
             qPrintable(QStringLiteral("selected: %1; shown:").arg(selectedAgent()) + shown(app.chatRows())));
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 0, 30000);
    QCOMPARE(app.storedThread().value(0), QStringLiteral("thread of sales/rex in %1").arg(organization));

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 60000);
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("shown under rex"), shownUnderRex, 60000),
             qPrintable(QStringLiteral("selected: %1; shown:").arg(selectedAgent()) + shown(app.chatRows())));
    QCOMPARE(app.archivedChats().size(), 0);
}

// The Assistant's conversation, archived when the folder's organization
// replaced it, brought back with /resume under Rex, who has a conversation of
// his own: its next turn reaches `claude` with the resumed conversation in
// front (a new tool session for Rex), never Rex's other conversation.
void WorkspaceJourneys::resumedChatOfAGoneAgentTalksInItsOwnConversation()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    archiveAConversationByChoosingAFolder(app, organization);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(app.openAgent(QStringLiteral("Rex")));
    QVERIFY2(app.sendAndWait(QStringLiteral("rex keeps the pears")), shown(app.chatRows()));

    resumeTheNewestArchivedChat(app);
    if (QTest::currentTestFailed())
        return;
    const QString said = QStringLiteral("user [completed]: remember the plums");
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("app.chatRows().contains(said)"), [&] { return app.chatRows().contains(said); }, 30000), shown(app.chatRows()));
    const QStringList resumed = QStringList{QString()} + app.chatRows();

    const QString request = QStringLiteral("what did I ask you to remember?");
    QVERIFY2(app.sendAndWait(request), shown(app.chatRows()));
    const QString answer = app.chatRows().last();
    const QByteArray parted = echoesConversation(answer, conversationOf(resumed), request);
    QVERIFY2(parted.isEmpty(), parted.constData());
    QVERIFY2(answer.contains(QStringLiteral("Current request:\nUser: # Identity\nYou are Rex")), qPrintable(answer.left(400)));
    QVERIFY2(!answer.contains(QStringLiteral("pears")), qPrintable(answer));
}

// A project's conversation is archived, then a second folder, one without an
// organization, is opened beside it from the workspace strip: the Archived
// Chats count and list there are that workspace's own (none, not the first
// project's), and back in the first workspace both show the project's chat.
void WorkspaceJourneys::archivedChatsFollowTheWorkspace()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("/clear"));
    VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), QStringLiteral("/clear"), 15000);
    press(QStringLiteral("Return"));
    // The section header's count, then the titles of the list under it.
    const auto archived = [&] {
        QQuickItem* count = app.findItem(QStringLiteral("archivedCount"));
        return (count ? count->property("text").toString() : QStringLiteral("no count")) + QStringLiteral(": ")
            + app.archivedChats().join(QStringLiteral(", "));
    };
    VELMO_TRY_COMPARE_STEP(archived(), QStringLiteral("1: remember the plums"), 30000);

    QTemporaryDir second;
    QVERIFY(addWorkspaceFromTheStrip(app, second.path()));
    VELMO_TRY_COMPARE_STEP(archived(), QStringLiteral("0: "), 30000);

    QVERIFY(switchToTheFirstWorkspace(app));
    VELMO_TRY_COMPARE_STEP(archived(), QStringLiteral("1: remember the plums"), 30000);
}

// A conversation held before any folder, then an empty folder chosen: the
// conversation is among that workspace's archived chats and offered by
// /resume, before a template, after the Minimal one and after a restart.
void WorkspaceJourneys::conversationArchivedIntoAnEmptyFolderIsListed()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("(model = app.projectPanelModel()) != nullptr"), [&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));

    QVERIFY(chooseTheEmptyFolder(app, model));
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    const QStringList archived = app.archivedChats();
    COMPARE_ROWS(resumeOffers(app), archived);

    QVERIFY(applyTemplate(model, QStringLiteral("minimal")));
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), archived, 30000);
    COMPARE_ROWS(resumeOffers(app), archived);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), archived, 30000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    COMPARE_ROWS(resumeOffers(app), archived);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
}

// Two Codex turns with the Assistant of a folder without an organization: a
// restart lists the conversation in Recent Threads and opens it again.
void WorkspaceJourneys::folderWithoutAnOrganizationRestoresItsConversation()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QObject* model = assistantOfTheEmptyFolder(app);
    QVERIFY2(model, qPrintable(QStringLiteral("the empty folder's Assistant did not open ") + app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("count the pears")), shown(app.chatRows()));
    const QStringList conversation = withoutBriefing(app.chatRows());
    VELMO_TRY_COMPARE_STEP(recentThreads(app).size(), 1, 30000);
    const QStringList recent = recentThreads(app);

    restartAndOpen(app, QStringLiteral("Assistant"), conversation);
    COMPARE_ROWS(recentThreads(app), recent);
    QCOMPARE(app.archivedChats().size(), 0);
}

// A conversation with the Assistant of an empty folder, then the Minimal
// template, which keeps the Assistant: after a restart the conversation is in
// Recent Threads and opens again; closed, it is archived and offered by /resume.
void WorkspaceJourneys::conversationKeptByTheMinimalTemplateOutlivesARestart()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QObject* model = assistantOfTheEmptyFolder(app);
    QVERIFY2(model, qPrintable(QStringLiteral("the empty folder's Assistant did not open ") + app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    const QStringList conversation = withoutBriefing(app.chatRows());
    QVERIFY(applyTemplate(model, QStringLiteral("minimal")));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 30000);
    VELMO_TRY_COMPARE_STEP(recentThreads(app).size(), 1, 30000);
    const QStringList recent = recentThreads(app);

    restartAndOpen(app, QStringLiteral("Assistant"), conversation);
    COMPARE_ROWS(recentThreads(app), recent);
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+w"));
    VELMO_TRY_COMPARE_STEP(app.archivedChats().size(), 1, 30000);
    COMPARE_ROWS(app.archivedUserMessages(), QStringList{QStringLiteral("remember the plums")});
    COMPARE_ROWS(resumeOffers(app), app.archivedChats());
}


// A conversation closed with Ctrl+W in a sidebar its organization fills (the
// velmo-v1 template): Archived Chats counts it, and opened, in the same run,
// shows its row inside the sidebar, not below its end.
void WorkspaceJourneys::archivedChatClosedInThisRunShowsItsRow()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    VELMO_TRY_COMPARE_STEP(app.chatRows().size(), 1, 30000); // the Chief of Staff's greeting
    QVERIFY2(app.sendAndWait(QStringLiteral("plan the launch")), shown(app.chatRows()));
    QVERIFY(app.focusByClick(app.inputField()));
    QSignalSpy closing(&NotificationHub::shared(), &NotificationHub::closeThreadRequested);
    press(QStringLiteral("ctrl+w"));
    VELMO_TRY_COMPARE_STEP(closing.count(), 1, 10000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), QStringList{QStringLiteral("plan the launch")}, 30000);

    const ArchivedChatsOpened archived = openArchivedChats(app);
    QVERIFY(archived.row);
    QCOMPARE(archived.row->property("title").toString(), QStringLiteral("plan the launch"));
    VELMO_TRY_VERIFY2_STEP(drawnInside(archived.row, archived.area), "the archived chat's row is drawn below the sidebar's end", 10000);
}

// The Assistant of a folder without an organization works in it: `claude`
// and `codex` name the folder as its working directory.
void WorkspaceJourneys::assistantOfAFolderWorksInIt()
{
    assistantOfAnEmptyFolderWorksInIt(QStringLiteral("claude"));
}

void WorkspaceJourneys::codexAssistantOfAFolderWorksInIt()
{
    assistantOfAnEmptyFolderWorksInIt(QStringLiteral("codex"));
}

// A conversation held with no folder, then a second workspace with an empty
// folder from the strip's "+": its Assistant starts a conversation of its own,
// and each workspace's messages go to its own thread, also after a restart
// (which brings back the folder's workspace, offering the other conversation).
void WorkspaceJourneys::conversationWithoutAFolderStaysInItsWorkspace()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("said without a folder")), shown(app.chatRows()));

    QTemporaryDir projA;
    const QString folder = QFileInfo(projA.path()).canonicalFilePath();
    QVERIFY(addWorkspaceFromTheStrip(app, folder));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    COMPARE_ROWS(app.chatRows(), QStringList{kGreeting});
    QVERIFY2(app.sendAndWait(QStringLiteral("said in projA")), shown(app.chatRows()));
    // A new conversation: its first turn carries the briefing.
    COMPARE_ROWS(withoutBriefing(app.chatRows()), (QStringList{kGreeting, QStringLiteral("user [completed]: said in projA"),
        QStringLiteral("assistant [completed]: Echo: [briefing] said in projA")}));

    QVERIFY(switchToTheFirstWorkspace(app));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("said again without a folder")), shown(app.chatRows()));
    COMPARE_ROWS(liveConversations(app), sorted({QStringLiteral(": said without a folder | said again without a folder"),
        folder + QStringLiteral(": said in projA")}));

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    VELMO_TRY_COMPARE_STEP(recentThreads(app), QStringList{QStringLiteral("said in projA")}, 30000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), QStringList{QStringLiteral("said without a folder")}, 30000);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    COMPARE_ROWS(resumeOffers(app), QStringList{QStringLiteral("said without a folder")});
}

// Change Project Directory from folder A to folder B and back, neither with an
// organization: B lists nothing of A's, and A its conversation again, among
// its archived chats and in /resume, also after a restart.
void WorkspaceJourneys::changedFolderKeepsEachFoldersConversations()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QObject* model = assistantOfTheEmptyFolder(app);
    QVERIFY2(model, qPrintable(QStringLiteral("the empty folder's Assistant did not open ") + app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("said in A")), shown(app.chatRows()));

    QTemporaryDir b;
    QVERIFY(changeProjectDirectory(app, model, b.path()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    COMPARE_ROWS(app.archivedChats(), QStringList{});
    COMPARE_ROWS(resumeOffers(app), QStringList{});

    QVERIFY(changeProjectDirectory(app, model, app.projectFolder()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), QStringList{QStringLiteral("said in A")}, 30000);
    COMPARE_ROWS(resumeOffers(app), QStringList{QStringLiteral("said in A")});

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    VELMO_TRY_COMPARE_STEP(app.archivedChats(), QStringList{QStringLiteral("said in A")}, 30000);
}

// The strip's "+" with a folder, a message, then "+" with the same folder
// again: the app goes back to that workspace, whose chat goes on, and the
// store holds one live conversation of the folder.
void WorkspaceJourneys::sameFolderChosenTwiceOpensOneWorkspace()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QTemporaryDir a;
    const QString folder = QDir(a.path()).canonicalPath();
    QVERIFY(addWorkspaceFromTheStrip(app, folder));
    QVERIFY2(app.sendAndWait(QStringLiteral("said in the folder")), shown(app.chatRows()));
    WorkspaceManager& workspaces = *app.app().environment().workspaceManager();
    OrgWorkspace* first = workspaces.activeWorkspace();

    QVERIFY(switchToTheFirstWorkspace(app));
    QVERIFY(addWorkspaceFromTheStrip(app, folder));
    QCOMPARE(workspaces.count(), 2);
    QCOMPARE(workspaces.activeWorkspace(), first);
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("said there again")), shown(app.chatRows()));
    COMPARE_ROWS(liveConversations(app), QStringList{folder + QStringLiteral(": said in the folder | said there again")});
}

// The strip's "+" with a link to a folder, a message, a restart: the
// workspace comes back as the folder the link points to, with its
// conversation among its recent threads, filed under that folder.
void WorkspaceJourneys::folderChosenThroughALinkKeepsItsConversationAfterARestart()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QTemporaryDir place;
    const QString target = QDir(place.path()).canonicalPath() + QStringLiteral("/real");
    QVERIFY(QDir().mkpath(target));
    const QString link = place.filePath(QStringLiteral("proj"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(addWorkspaceFromTheStrip(app, link));
    QVERIFY2(app.sendAndWait(QStringLiteral("said through the link")), shown(app.chatRows()));
    COMPARE_ROWS(liveConversations(app), QStringList{target + QStringLiteral(": said through the link")});

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_TRY_COMPARE_STEP(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QCOMPARE(app.app().environment().activeWorkspace()->projectDirectoryURL(), std::optional<QString>(target));
    VELMO_TRY_COMPARE_STEP(recentThreads(app), QStringList{QStringLiteral("said through the link")}, 30000);
    COMPARE_ROWS(liveConversations(app), QStringList{target + QStringLiteral(": said through the link")});
}

VELMO_JOURNEY_MAIN(WorkspaceJourneys)

#include "tst_journeys_workspaces.moc"
