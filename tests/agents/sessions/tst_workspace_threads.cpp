// Every conversation has one home: the workspace whose folder its agent works
// in. Real workspaces over real session managers and one store, with the
// stand-in `claude`, go through the ways a user moves between workspaces;
// after each step the test checks which workspace lists each conversation
// (exactly one, live or among the chats it offers to restore), the folder
// each turn's process ran in, and which tool session a turn went on in. A
// second table opens folders through the workspace manager, as the strip's
// "+", Change Project Directory, the start's folder and a restart do, with one
// folder, a link to it and a second folder: a folder is open in one workspace.
// Two projects whose organization folders are links to one folder are two
// workspaces, each with its own conversations.
#include "FixtureWorkspaceEnvironment.h"
#include "SeedingThreadStore.h"
#include "SessionFixture.h"

#include "organization/FolderBookmark.h"
#include "organization/FolderIdentity.h"
#include "organization/OrgWorkspace.h"
#include "organization/WorkspaceManager.h"

using namespace velmo;

namespace {

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Runs the steps of one row; each step checks what it did and fails the test otherwise.
class WorkspaceScript {
public:
    WorkspaceScript() : m_environment(m_fixture)
    {
        // "L" is a symbolic link to folder A, "LL" a link to that link.
        QFile::link(m_a.path(), m_links.filePath("L"));
        QFile::link(m_links.filePath("L"), m_links.filePath("LL"));
        // "SA" and "SB" are projects whose organization folders are links to
        // O's organization folder; "LSA" is a link to SA.
        for (const QString& shared : {"SA", "SB"}) {
            QDir(m_links.path()).mkpath(shared + "/.velmo");
            QFile::link(m_fixture.orgFolder(), m_links.filePath(shared + "/.velmo/organization"));
        }
        QFile::link(m_links.filePath("SA"), m_links.filePath("LSA"));
    }
    ~WorkspaceScript() { close(); }

    void run(const QString& step)
    {
        const QStringList words = step.split(' ', Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == "open")
            open(words.value(1), words.value(2));
        else if (verb == "start")
            open(words.value(1), words.value(2), false);
        else if (verb == "say")
            say(words.value(1), words.value(2), words.value(3));
        else if (verb == "new")
            openAgent(words.value(1), words.value(2));
        else if (verb == "resume")
            resume(words.value(1), words.value(2));
        else if (verb == "lists")
            lists(words.value(1), words.value(2), words.value(3));
        else if (verb == "move")
            move(words.value(1), words.value(2));
        else if (verb == "template")
            applyMinimal(words.value(1));
        else if (verb == "reload")
            manager(words.value(1))->reloadOrganization();
        else if (verb == "drop")
            writeSales(words.value(1), QString());
        else if (verb == "rename")
            writeSales(words.value(1), words.value(2));
        else if (verb == "close")
            close();
        else if (verb == "reopen")
            reopen();
        else if (verb == "restart") {
            close();
            reopen();
        } else if (verb == "strip")
            choose(words.value(1), words.value(2));
        else if (verb == "change")
            changeFolder(words.value(1), words.value(2));
        else if (verb == "boot")
            boot(words.value(1), words.value(2));
        else if (verb == "relaunch")
            relaunch();
        else if (verb == "upgrade")
            relaunch(words.value(1));
        else if (verb == "remove")
            removeWorkspace(words.value(1));
        else if (verb == "workspaces")
            workspacesAre(words.mid(1));
        else if (verb == "active")
            QCOMPARE(folderName(m_workspaces->activeWorkspace()), words.value(1));
        else if (verb == "held")
            held(words.value(1), words.value(2), words.value(3));
        else
            QFAIL(qPrintable("unknown step: " + step));
    }

private:
    // "-" is no folder, "A" and "B" empty folders, "O" the fixture's project with its organization.
    std::optional<QString> folder(const QString& name) const
    {
        if (name == "A")
            return m_a.path();
        if (name == "B")
            return m_b.path();
        if (name == "O")
            return m_fixture.project.path();
        if (name == "G")
            return m_fixture.orgFolder(); // O's organization folder itself
        if (name == "L" || name == "LL" || name == "SA" || name == "SB" || name == "LSA")
            return m_links.filePath(name);
        // Other spellings of folder A: with a trailing slash, through "..", relative.
        if (name == "A/")
            return m_a.path() + "/";
        if (name == "A..")
            return m_a.path() + "/../" + QFileInfo(m_a.path()).fileName();
        if (name == "A~")
            return QDir::current().relativeFilePath(m_a.path());
        return std::nullopt;
    }

    // The name of the workspace's folder ("A", "B", "O"; "-" for none).
    QString folderName(const OrgWorkspace* workspace) const
    {
        if (!workspace || !workspace->projectDirectoryURL())
            return "-";
        for (const QString& name : {"A", "B", "O", "G", "SA", "SB"})
            if (folderIdentity(*folder(name)) == *workspace->projectDirectoryURL())
                return name;
        return *workspace->projectDirectoryURL();
    }

    OrgWorkspace* workspace(const QString& name) const
    {
        if (OrgWorkspace* chosen = m_chosen.value(name))
            return chosen;
        return m_open.value(name).get();
    }

    AgentSessionManager* manager(const QString& name) const
    {
        OrgWorkspace* open = workspace(name);
        return open ? dynamic_cast<AgentSessionManager*>(open->agentSessionManager()) : nullptr;
    }

    // ---- through the workspace manager ----

    void makeWorkspaces()
    {
        m_workspaces = std::make_unique<WorkspaceManager>(*m_fixture.settings);
        m_workspaces->setEnvironment(&m_environment);
        m_workspaces->setModelContext(m_fixture.storage.context.get());
    }

    void named(const QString& name, OrgWorkspace* chosen, const QString& folderName)
    {
        QVERIFY2(chosen, qPrintable("no workspace for " + name));
        m_chosen.insert(name, chosen);
        m_folders.insert(name, folderName);
        m_order.removeAll(name);
        m_order.append(name);
        waitForManager(name);
    }

    // The strip's "+": a folder chosen for a new workspace.
    void choose(const QString& name, const QString& folderName)
    {
        if (!m_workspaces)
            makeWorkspaces();
        const QString path = *folder(folderName);
        named(name, m_workspaces->addWorkspace(path, FolderBookmark::create(path).value(), m_fixture.storage.context.get()),
              folderName);
    }

    // The workspace closed from the strip.
    void removeWorkspace(const QString& name)
    {
        m_workspaces->removeWorkspace(workspace(name));
        m_chosen.remove(name);
        m_order.removeAll(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Change Project Directory in the workspace, as the project panel asks the app.
    void changeFolder(const QString& name, const QString& folderName)
    {
        named(name, m_workspaces->changeProjectDirectory(workspace(name), *folder(folderName)), folderName);
    }

    // The app starts in its default folder, with no stored workspaces.
    void boot(const QString& name, const QString& folderName)
    {
        makeWorkspaces();
        OrgWorkspace* started = m_workspaces->createInitialWorkspace(folder(folderName), std::nullopt);
        started->activate(m_fixture.storage.context.get());
        named(name, started, folderName);
    }

    // A restart of the app: the stored workspace list comes back, its active
    // one started. Given a link, the restart is the first of a newer build,
    // over a store an older one left with the records of the folder the link
    // leads to filed under the link's spelling of it.
    void relaunch(const QString& spelledThrough = QString())
    {
        QHash<QString, QUuid> ids;
        QStringList filed;
        for (auto it = m_chosen.cbegin(); it != m_chosen.cend(); ++it)
            if (it.value()) {
                ids.insert(it.key(), it.value()->id());
                if (AgentSessionManager* sessions = manager(it.key()))
                    filed << sessions->threadPaths().filed;
            }
        m_workspaces->persistWorkspaces();
        close();
        const QString target = spelledThrough.isEmpty() ? QString() : folderIdentity(*folder(spelledThrough));
        for (const QString& path : std::as_const(filed))
            if (!target.isEmpty() && (path == target || path.startsWith(target + "/")))
                QVERIFY(!test::SeedingThreadStore(m_fixture.storage.context.get())
                             .refile({path}, *folder(spelledThrough) + path.mid(target.size())));
        makeWorkspaces();
        QVERIFY(m_workspaces->restoreWorkspaces());
        m_workspaces->activeWorkspace()->activate(m_fixture.storage.context.get());
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            for (OrgWorkspace* restored : m_workspaces->workspaces())
                if (restored->id() == it.value()) {
                    m_workspaces->switchToWorkspace(restored);
                    named(it.key(), restored, m_folders.value(it.key()));
                }
    }

    // The open workspaces, by their folders in the strip's order.
    void workspacesAre(const QStringList& expected)
    {
        QStringList open;
        for (const OrgWorkspace* workspace : m_workspaces->workspaces())
            open << folderName(workspace);
        QVERIFY2(open == expected, qPrintable("open: [" + open.join(", ") + "]"));
    }

    // Exactly one open workspace (by its folder) holds the conversation, as
    // `how` ("live" or "offered"); "-" for none.
    void held(const QString& conversation, const QString& folderName, const QString& how)
    {
        const QString id = m_threads.value(conversation);
        QVERIFY(!id.isEmpty());
        QStringList holding;
        for (OrgWorkspace* open : m_workspaces->workspaces()) {
            auto* sessions = dynamic_cast<AgentSessionManager*>(open->agentSessionManager());
            if (!sessions)
                continue;
            if (sessions->executionByPersistedId(id))
                holding << this->folderName(open) + " live";
            for (const auto& record : sessions->fetchArchivedSessions(std::nullopt, 50))
                if (record->id() == id)
                    holding << this->folderName(open) + " offered";
        }
        const QStringList expected = folderName == "-" ? QStringList{} : QStringList{folderName + " " + how};
        QVERIFY2(holding == expected, qPrintable(conversation + " held by [" + holding.join(", ") + "]"));
    }

    void waitForManager(const QString& workspace)
    {
        QVERIFY2(QTest::qWaitFor([&] { return manager(workspace) != nullptr; }, 10000),
                 qPrintable(workspace + " has no session manager"));
    }

    // "start" opens it as the app starts, without waiting for its agents.
    void open(const QString& workspace, const QString& folderName, bool wait = true)
    {
        const std::optional<QString> path = folder(folderName);
        std::optional<QByteArray> bookmark;
        if (path)
            bookmark = FolderBookmark::create(*path).value();
        auto opened = std::make_unique<OrgWorkspace>(QUuid::createUuid(), int(m_open.size()) + 1, path, bookmark,
                                                     std::nullopt, &m_environment);
        opened->activate(m_fixture.storage.context.get());
        m_open.insert(workspace, std::shared_ptr<OrgWorkspace>(std::move(opened)));
        m_folders.insert(workspace, folderName);
        m_order.removeAll(workspace);
        m_order.append(workspace);
        if (wait)
            waitForManager(workspace);
    }

    // Change Project Directory, as the project panel does it.
    void move(const QString& workspace, const QString& folderName)
    {
        OrgWorkspace* moving = m_open.value(workspace).get();
        QVERIFY(moving);
        moving->setProjectDirectory(*folder(folderName));
        moving->initializeAgentSessions(nullptr);
        m_folders.insert(workspace, folderName);
        waitForManager(workspace);
    }

    void applyMinimal(const QString& workspace)
    {
        TemplateManifest minimal;
        minimal.id = "minimal";
        minimal.sourcePath = test::sourceDir() + "/resources/templates/velmo-org-minimal";
        QVERIFY(!this->workspace(workspace)->initializeProject(minimal, m_fixture.storage.context.get()));
        waitForManager(workspace);
    }

    // The organization's files change on disk: Rex leaves sales, or comes back under another name.
    void writeSales(const QString& agent, const QString& renamed)
    {
        QCOMPARE(agent, QString("Rex"));
        m_fixture.write(".velmo/organization/sales/_agents.md",
                        renamed.isEmpty() ? QByteArray("# Agents\n## Hana\nLeads sales\n")
                                          : ("# Agents\n## Hana\nLeads sales\n## " + renamed.toUtf8() + "\nSells\n"));
    }

    void openAgent(const QString& workspace, const QString& name)
    {
        AgentSessionManager* sessions = manager(workspace);
        QVERIFY(sessions);
        for (const Agent& agent : sessions->agents())
            if (agent.name == name) {
                sessions->createStandbySession(agent, false, true);
                return;
            }
        QFAIL(qPrintable(name + " is not in " + workspace));
    }

    // The user's message in the workspace's chat, which names its conversation
    // (a new one, or one named before); `resumes` says which tool session the
    // turn goes on in: "fresh" (none resumed), "own" (the conversation's),
    // "kept" (its own, or a new one given the conversation before the turn);
    // never another conversation's.
    void say(const QString& workspace, const QString& conversation, const QString& resumes)
    {
        AgentSessionManager* sessions = manager(workspace);
        QVERIFY(sessions);
        RoutineExecution* thread = sessions->activeExecution();
        QVERIFY2(thread, qPrintable(workspace + " shows no thread"));
        const QString known = m_threads.key(thread->persistedId());
        if (m_threads.contains(conversation))
            QCOMPARE(thread->persistedId(), m_threads.value(conversation));
        else
            QVERIFY2(known.isEmpty(), qPrintable(workspace + "'s chat shows " + known + ", not a new conversation"));
        m_threads.insert(conversation, thread->persistedId());

        const qsizetype before = turnsOf(conversation).size();
        sessions->deliverTurn(thread, "said " + conversation + " in " + workspace);
        QVERIFY2(QTest::qWaitFor([&] { return turnsOf(conversation).size() > before && !thread->isProcessing(); }, 15000),
                 qPrintable(conversation + " got no answer in " + workspace));
        const QJsonObject turn = turnsOf(conversation).constLast();

        // The process runs in the workspace's folder (with none, where the
        // app runs), and the briefing names that folder.
        const std::optional<QString> home = folder(m_folders.value(workspace));
        QCOMPARE(canonical(turn["cwd"].toString()), canonical(home.value_or(QDir::currentPath())));
        const QString text = turn["text"].toString();
        if (text.startsWith("# Identity"))
            QCOMPARE(text.contains("Project folder: " + canonical(home.value_or(QString())) + "."), home.has_value());

        const QStringList args = turn["args"].toVariant().toStringList();
        const qsizetype resumeAt = args.indexOf("--resume");
        const QString resumed = resumeAt >= 0 ? args.value(resumeAt + 1) : QString();
        const bool freshProcess = turn["turn"].toInt() == 1;
        if (!m_sessions.contains(conversation))
            m_sessions.insert(conversation, turn["session"].toString());
        const QString own = m_sessions.value(conversation);
        if (resumes == "fresh") {
            QVERIFY2(freshProcess && resumed.isEmpty(), qPrintable(conversation + " resumed " + resumed));
        } else if (resumes == "own") {
            QCOMPARE(turn["session"].toString(), own);
            QVERIFY2(!freshProcess || resumed == own, qPrintable(conversation + " did not resume " + own));
        } else {
            QCOMPARE(resumes, QString("kept"));
            const bool inOwn = turn["session"].toString() == own;
            // A new session is given the conversation, greeting and all, in front of the turn.
            const QString history = text.section("\n\nCurrent request:\n", 0, 0);
            const bool givenIt = history.startsWith("Previous conversation:\n")
                && history.contains("\nUser: said " + conversation + " in ");
            QVERIFY2(inOwn || givenIt, qPrintable(conversation + " went on in a session without its conversation: " + text));
        }
        for (auto other = m_sessions.cbegin(); other != m_sessions.cend(); ++other)
            QVERIFY2(other.key() == conversation || other.value() != turn["session"].toString(),
                     qPrintable(conversation + " went on in " + other.key() + "'s session"));
    }

    // As Archived Chats and /resume restore a conversation.
    void resume(const QString& workspace, const QString& conversation)
    {
        AgentSessionManager* sessions = manager(workspace);
        QVERIFY(sessions);
        for (const auto& record : sessions->fetchArchivedSessions(std::nullopt, 50)) {
            if (record->id() != m_threads.value(conversation))
                continue;
            sessions->restoreArchivedSession(record);
            QVERIFY(sessions->activeExecution());
            QCOMPARE(sessions->activeExecution()->persistedId(), m_threads.value(conversation));
            return;
        }
        QFAIL(qPrintable(workspace + " does not offer " + conversation));
    }

    // Exactly one open workspace lists the conversation, as `how` ("live" or
    // "offered", with the title its first message gave it); "-" for none.
    void lists(const QString& conversation, const QString& workspace, const QString& how)
    {
        const QString id = m_threads.value(conversation);
        QVERIFY(!id.isEmpty());
        QStringList listing;
        for (const QString& name : std::as_const(m_order)) {
            AgentSessionManager* sessions = manager(name);
            QVERIFY(sessions);
            if (sessions->executionByPersistedId(id))
                listing << name + " live";
            for (const auto& record : sessions->fetchArchivedSessions(std::nullopt, 50))
                if (record->id() == id) {
                    listing << name + " offered";
                    QVERIFY2(record->title().value_or(QString()).startsWith("said " + conversation),
                             qPrintable(record->title().value_or("no title")));
                    QVERIFY(sessions->offers(*record));
                }
        }
        const QStringList expected = workspace == "-" ? QStringList{} : QStringList{workspace + " " + how};
        QVERIFY2(listing == expected, qPrintable(conversation + " listed by [" + listing.join(", ") + "], not ["
                                                 + expected.join(", ") + "]"));
    }

    void close()
    {
        for (const auto& open : std::as_const(m_open))
            open->teardown();
        m_open.clear();
        if (m_workspaces)
            m_workspaces->teardownAll();
        m_workspaces.reset();
        m_chosen.clear();
        if (!m_order.isEmpty())
            m_closed = m_order;
        m_order.clear();
        // The torn-down managers go before the store they wrote to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fixture.storage.reopen();
    }

    // The next start: the workspaces of folders come back, as the app keeps
    // them; without one, a workspace with no folder.
    void reopen()
    {
        const QStringList order = m_closed;
        for (const QString& name : order)
            if (m_folders.value(name) != "-")
                open(name, m_folders.value(name));
        if (m_order.isEmpty())
            open(order.value(0, "w1"), "-");
    }

    QList<QJsonObject> turnsOf(const QString& conversation) const
    {
        QList<QJsonObject> mine;
        for (const QJsonObject& turn : m_fixture.turns())
            if (turn["thread"].toString() == m_threads.value(conversation))
                mine << turn;
        return mine;
    }

    SessionFixture m_fixture;
    QTemporaryDir m_a;
    QTemporaryDir m_b;
    QTemporaryDir m_links;
    FixtureWorkspaceEnvironment m_environment;
    std::unique_ptr<WorkspaceManager> m_workspaces;
    QHash<QString, QPointer<OrgWorkspace>> m_chosen; // workspace name -> the manager's workspace it names
    QHash<QString, std::shared_ptr<OrgWorkspace>> m_open;
    QStringList m_order;  // the open workspaces, oldest first
    QStringList m_closed; // those open before the last close
    QHash<QString, QString> m_folders;   // workspace -> its folder's name
    QHash<QString, QString> m_threads;   // conversation -> persisted id
    QHash<QString, QString> m_sessions;  // conversation -> the tool session its first turn opened
};

} // namespace

class TestWorkspaceThreads : public QObject {
    Q_OBJECT

private slots:
    void aConversationHasOneHome_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("no folder, then a folder chosen")
            << QStringList{"open w1 -", "say w1 T1 fresh", "move w1 B", "lists T1 w1 offered", "say w1 T2 fresh",
                           "restart", "lists T1 w1 offered", "lists T2 w1 live", "resume w1 T1", "say w1 T1 kept",
                           "lists T1 w1 live"};
        QTest::newRow("no folder, then a folder with an organization chosen")
            << QStringList{"open w1 -", "say w1 T1 fresh", "move w1 O", "lists T1 w1 offered", "restart",
                           "lists T1 w1 offered", "resume w1 T1", "say w1 T1 kept", "restart", "lists T1 w1 live"};
        QTest::newRow("a folder chosen while the start's Assistant is still being made")
            << QStringList{"start w1 -", "move w1 A", "say w1 T1 fresh", "lists T1 w1 live", "restart",
                           "lists T1 w1 live", "say w1 T1 own"};
        QTest::newRow("no folder, then a second workspace with a folder")
            << QStringList{"open w1 -", "say w1 T1 fresh", "open w2 B", "say w2 T2 fresh", "lists T1 w1 live",
                           "lists T2 w2 live", "say w1 T1 own", "say w2 T2 own", "restart", "lists T1 w2 offered",
                           "lists T2 w2 live", "resume w2 T1", "say w2 T1 kept", "restart", "lists T1 w2 live"};
        QTest::newRow("no folder, then the app started with a folder")
            << QStringList{"open w1 -", "say w1 T1 fresh", "close", "open w2 A", "say w2 T2 fresh",
                           "lists T1 w2 offered", "lists T2 w2 live"};
        QTest::newRow("folder A, then B, then A in one workspace")
            << QStringList{"open w1 A", "say w1 T1 fresh", "move w1 B", "lists T1 - -", "say w1 T2 fresh",
                           "move w1 A", "lists T1 w1 offered", "lists T2 - -", "resume w1 T1", "say w1 T1 own",
                           "restart", "lists T1 w1 live", "lists T2 - -", "say w1 T1 own"};
        QTest::newRow("folders A and B as two workspaces")
            << QStringList{"open w1 A", "say w1 T1 fresh", "open w2 B", "say w2 T2 fresh", "lists T1 w1 live",
                           "lists T2 w2 live", "say w1 T1 own", "restart", "lists T1 w1 live", "lists T2 w2 live",
                           "say w1 T1 own", "say w2 T2 own"};
        QTest::newRow("folder without an organization, then a template")
            << QStringList{"open w1 A", "say w1 T1 fresh", "template w1", "lists T1 w1 live", "say w1 T1 own",
                           "restart", "lists T1 w1 live", "say w1 T1 own"};
        QTest::newRow("agent removed on disk while the app runs")
            << QStringList{"open w1 O", "new w1 Rex", "say w1 T1 fresh", "drop Rex", "reload w1",
                           "lists T1 w1 offered", "restart", "lists T1 w1 offered", "resume w1 T1", "say w1 T1 kept"};
        QTest::newRow("agent renamed on disk while the app runs")
            << QStringList{"open w1 O", "new w1 Rex", "say w1 T1 fresh", "rename Rex Rick", "reload w1",
                           "lists T1 w1 offered", "restart", "lists T1 w1 offered"};
        QTest::newRow("agent removed on disk while the app is closed")
            << QStringList{"open w1 O", "new w1 Rex", "say w1 T1 fresh", "close", "drop Rex", "reopen",
                           "lists T1 w1 offered", "restart", "lists T1 w1 offered", "resume w1 T1", "say w1 T1 kept"};
        QTest::newRow("agent renamed on disk while the app is closed")
            << QStringList{"open w1 O", "new w1 Rex", "say w1 T1 fresh", "close", "rename Rex Rick", "reopen",
                           "lists T1 w1 offered"};
    }

    void aConversationHasOneHome()
    {
        runSteps();
    }

    // Each way a folder is chosen, with the folder a workspace has (A), a link
    // to it (L) and a second folder (B): the folder opens in one workspace,
    // by the folder a link points to, and its conversation stays there.
    void aFolderIsOpenInOneWorkspace_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("strip's +, the same folder")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "strip w2 A", "workspaces A", "active A", "say w2 T1 own",
                           "held T1 A live", "relaunch", "workspaces A", "held T1 A live", "say w1 T1 own"};
        QTest::newRow("strip's +, a link to the folder")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "strip w2 L", "workspaces A", "say w2 T1 own",
                           "held T1 A live", "relaunch", "workspaces A", "held T1 A live"};
        QTest::newRow("strip's +, a second folder")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "strip w2 B", "workspaces A B", "active B",
                           "say w2 T2 fresh", "held T1 A live", "held T2 B live", "relaunch", "workspaces A B",
                           "held T1 A live", "held T2 B live"};
        QTest::newRow("Change Project Directory, the folder another workspace has")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "strip w2 B", "say w2 T2 fresh", "change w2 A",
                           "workspaces A B", "active A", "say w2 T1 own", "held T1 A live", "held T2 B live"};
        QTest::newRow("Change Project Directory, a link to the folder another workspace has")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "strip w2 B", "say w2 T2 fresh", "change w2 L",
                           "workspaces A B", "active A", "say w2 T1 own", "held T1 A live", "held T2 B live"};
        QTest::newRow("Change Project Directory, a second folder")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "change w1 B", "workspaces B", "say w1 T2 fresh",
                           "held T1 - -", "held T2 B live", "change w1 L", "workspaces A", "held T1 A offered"};
        QTest::newRow("Change Project Directory, the workspace's own folder")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "change w1 A", "workspaces A", "held T1 A live",
                           "say w1 T1 own"};
        QTest::newRow("Change Project Directory, the workspace's own folder through a link")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "change w1 L", "workspaces A", "held T1 A live",
                           "say w1 T1 own"};
        QTest::newRow("the start's folder, then the same folder")
            << QStringList{"boot w1 A", "say w1 T1 fresh", "strip w2 A", "workspaces A", "say w2 T1 own",
                           "held T1 A live"};
        QTest::newRow("the start's folder through a link, then the folder")
            << QStringList{"boot w1 L", "say w1 T1 fresh", "strip w2 A", "workspaces A", "say w2 T1 own",
                           "held T1 A live"};
        QTest::newRow("the start's folder, then a second folder")
            << QStringList{"boot w1 A", "say w1 T1 fresh", "strip w2 B", "workspaces A B", "say w2 T2 fresh",
                           "held T1 A live", "held T2 B live"};
        QTest::newRow("a restart, then the same folder")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "relaunch", "strip w2 A", "workspaces A",
                           "held T1 A live", "say w2 T1 own"};
        QTest::newRow("a folder chosen through a link, then a restart")
            << QStringList{"strip w1 L", "say w1 T1 fresh", "relaunch", "workspaces A", "held T1 A live",
                           "say w1 T1 own", "strip w2 A", "workspaces A"};
        QTest::newRow("strip's +, other spellings of the folder")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "strip w2 A/", "strip w3 A..", "strip w4 A~", "strip w5 LL",
                           "workspaces A", "say w5 T1 own", "held T1 A live", "relaunch", "workspaces A"};
        QTest::newRow("the folder's workspace closed, then the folder chosen again")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "strip w2 B", "say w2 T2 fresh", "remove w1",
                           "workspaces B", "strip w3 L", "workspaces B A", "held T1 A live", "say w3 T1 own",
                           "held T2 B live", "relaunch", "workspaces B A", "held T1 A live"};
        QTest::newRow("strip's +, the organization folder of an open workspace")
            << QStringList{"strip w1 O", "new w1 Rex", "say w1 T1 fresh", "strip w2 G", "workspaces O",
                           "held T1 O live", "relaunch", "workspaces O", "held T1 O live"};
        QTest::newRow("Change Project Directory, the organization folder of another workspace")
            << QStringList{"strip w1 O", "new w1 Rex", "say w1 T1 fresh", "strip w2 B", "say w2 T2 fresh",
                           "change w2 G", "workspaces O B", "active O", "held T1 O live", "held T2 B live"};
        QTest::newRow("strip's +, the folder whose organization folder a workspace has")
            << QStringList{"strip w1 G", "new w1 Rex", "say w1 T1 fresh", "strip w2 O", "workspaces G",
                           "held T1 G live"};
        QTest::newRow("a folder an older build filed through a link, then a restart")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "upgrade L", "workspaces A", "held T1 A live",
                           "say w1 T1 own"};
        QTest::newRow("a template dropped into a workspace in the background")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "strip w2 B", "say w2 T2 fresh", "template w1",
                           "active B", "held T1 A live", "held T2 B live", "say w1 T1 own", "relaunch",
                           "held T1 A live", "held T2 B live"};
        QTest::newRow("strip's +, two projects whose organization folders are links to one folder")
            << QStringList{"strip w1 SA", "new w1 Rex", "say w1 T1 fresh", "strip w2 SB", "workspaces SA SB",
                           "new w2 Rex", "say w2 T2 fresh", "held T1 SA live", "held T2 SB live", "say w1 T1 own",
                           "say w2 T2 own", "relaunch", "workspaces SA SB", "held T1 SA live", "held T2 SB live",
                           "say w1 T1 own", "say w2 T2 own", "relaunch", "held T1 SA live", "held T2 SB live"};
        QTest::newRow("strip's +, a folder whose organization folder is a link to another's")
            << QStringList{"strip w1 O", "new w1 Rex", "say w1 T1 fresh", "strip w2 SA", "workspaces O SA",
                           "new w2 Rex", "say w2 T2 fresh", "held T1 O live", "held T2 SA live", "relaunch",
                           "workspaces O SA", "held T1 O live", "held T2 SA live", "say w1 T1 own", "say w2 T2 own"};
        QTest::newRow("a folder whose organization folder is a link, filed by an older build through a link to it")
            << QStringList{"strip w1 SA", "new w1 Rex", "say w1 T1 fresh", "strip w2 SB", "new w2 Rex",
                           "say w2 T2 fresh", "upgrade LSA", "workspaces SA SB", "held T1 SA live", "held T2 SB live",
                           "say w1 T1 own", "say w2 T2 own"};
        QTest::newRow("a restart, then a second folder")
            << QStringList{"strip w1 A", "say w1 T1 fresh", "relaunch", "strip w2 B", "workspaces A B",
                           "say w2 T2 fresh", "held T1 A live", "held T2 B live"};
    }

    void aFolderIsOpenInOneWorkspace()
    {
        runSteps();
    }

private:
    void runSteps()
    {
        QFETCH(QStringList, steps);
        WorkspaceScript script;
        for (const QString& step : std::as_const(steps)) {
            script.run(step);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("at step: " + step));
        }
    }
};

VELMO_TEST_MAIN(TestWorkspaceThreads)
#include "tst_workspace_threads.moc"
