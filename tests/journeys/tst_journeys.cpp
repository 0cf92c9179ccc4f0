// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` and `codex` talking to the fake model
// server, driven by X input. Each journey checks what the user sees (the
// chat list's rows, the sidebar, the panels shown) and what the store holds.
#include "GuiWatchdog.h"
#include "JourneyApp.h"
#include "JourneyLog.h"
#include "UserInput.h"

#include "app/AppComposition.h"
#include "app/environment/AppEnvironment.h"
#include "chat/ChatViewModel.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <optional>

using namespace velmo;
using namespace velmo::journey;

namespace {

// Set up already, on one tool; parallel journeys must not end each other's
// app as a stale holder of the bridge's port.
QJsonObject setUpFor(const QString& provider)
{
    return QJsonObject{{"isClaudeSetupComplete", true}, {"selectedAIProvider", provider}, {"autoReclaimPorts", false},
        {"panelLayout", "fullHeight"}};
}

QByteArray shown(const QStringList& rows)
{
    return ("\n  " + rows.join(QStringLiteral("\n  "))).toUtf8();
}

// The first message of a thread goes to the agent after its briefing, which
// the fake model echoes too; the row keeps its last line, the user's text.
// Codex's shell output names a random chunk and the time the command took.
QStringList withoutBriefing(QStringList rows)
{
    static const QRegularExpression chunk(QStringLiteral("Chunk ID: \\w+"));
    static const QRegularExpression wallTime(QStringLiteral("Wall time: [0-9.]+ seconds"));
    for (QString& row : rows) {
        if (row.contains(QStringLiteral("Echo: # Identity")))
            row = row.left(row.indexOf(QStringLiteral("# Identity"))) + QStringLiteral("[briefing] ")
                + row.mid(row.lastIndexOf(u'\n') + 1);
        row.replace(chunk, QStringLiteral("Chunk ID: [id]")).replace(wallTime, QStringLiteral("Wall time: [t] seconds"));
    }
    return rows;
}

// Lists compared whole, both shown on a difference.
#define COMPARE_ROWS(actual, expected)                                                                      \
    do {                                                                                                    \
        const QStringList a_ = (actual);                                                                    \
        const QStringList e_ = (expected);                                                                  \
        QVERIFY2(a_ == e_, ("shown:" + shown(a_) + "\nexpected:" + shown(e_)).constData());                 \
    } while (false)

const QString kGreeting = QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?");

} // namespace

class TestJourneys : public QObject {
    Q_OBJECT
private slots:
    void init() { m_log.emplace(); }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_log->print();
        m_log.reset();
    }

    void firstStart();
    void projectBootstrap();
    void claudeThread();
    void codexThread();
    void chatInput();
    void failingTool();
    void folderChosenWhileRunning();
    void clearedThreadIsArchived();
    void bootstrapOpensTheFirstContactAgent();
    void chatRoomInEveryLayout();
    void wheelOverLongAnswers();

private:
    std::optional<JourneyLog> m_log;
};

// An empty home with a signed-in `claude` on PATH: setup finds it, reaches the
// layout step, Continue leads to the hand-off, and its button brings up the
// panels, which the global key hides and shows.
void TestJourneys::firstStart()
{
    test::LogCapture logged(test::LogCapture::Output::passedOn);
    JourneyApp app(QJsonObject{{"autoReclaimPorts", false}});
    QVERIFY2(app.start(), qPrintable(app.failure()));
    // Setup shows first: only the root window is compiled ahead.
    QVERIFY(QTest::qWaitFor([&] { return logged.indexOf(QStringLiteral("panels: views compiled ahead: 1")) >= 0; }, 30000));
    QQuickItem* continueButton = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        continueButton = app.findItem(QStringLiteral("continueButton"));
        return continueButton && continueButton->opacity() == 1.0;
    }, 180000));
    QVERIFY(app.findItem(QStringLiteral("layoutCard_Compact")) || app.findItem(QStringLiteral("layoutShortcutList")));
    QCOMPARE(app.shownWindows().size(), 1);
    // Phones reach the app only once its panels are up.
    QVERIFY(!app.app().mobileRelay());
    QQuickItem* handoff = nullptr;
    QVERIFY(app.clickUntil(continueButton, [&] { return (handoff = app.findItem(QStringLiteral("handoffButton"))) != nullptr; }));

    // The setup window gives way to the chat and project panels.
    const auto chatPanelShown = [&] {
        return app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); }) != nullptr;
    };
    const auto panelsShown = [&] {
        return !app.shownWindows().contains(app.app().rootWindow()) && app.projectPanelModel() && chatPanelShown();
    };
    const auto panelsHidden = [&] { return !app.projectPanelModel() && !chatPanelShown(); };
    QVERIFY(app.clickUntil(handoff, panelsShown));
    QVERIFY(QTest::qWaitFor([&] { return app.app().mobileRelay() != nullptr; }, 30000));

    // The global key: one press hides both, the next shows both.
    QTest::qWait(1000); // the keys are grabbed as the panels come up
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(QTest::qWaitFor(panelsHidden, 30000));
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(QTest::qWaitFor(panelsShown, 30000));
}

// A project folder opened as the folder chooser opens it; the bootstrap card,
// the template's card and "Use Template" lay out its organization, whose
// department and agent appear in the sidebar and the overview.
void TestJourneys::projectBootstrap()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));

    // Each click is repeated while the panel under it still moves into place.
    QQuickItem* bootstrap = app.waitForItem(QStringLiteral("bootstrapButton"));
    QVERIFY(bootstrap);
    QVERIFY(app.clickUntil(bootstrap, [&] { return app.findItem(QStringLiteral("templateCard_minimal")); }));
    QQuickItem* card = app.waitForItem(QStringLiteral("templateCard_minimal"));
    QVERIFY(card);
    QVERIFY(app.clickUntil(card, [&] { return app.findItem(QStringLiteral("useTemplateButton")); }));
    QQuickItem* use = app.waitForItem(QStringLiteral("useTemplateButton"));
    QVERIFY(use);
    QVERIFY(app.clickUntil(use, [&] { return model->property("hasOrganization").toBool(); }));

    QVERIFY(QTest::qWaitFor([&] { return model->property("hasOrganization").toBool(); }, 30000));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 30000);
    QCOMPARE(app.sidebarDepartments(), QStringList{QStringLiteral("GENERAL")});
    COMPARE_ROWS(app.overviewRows(), (QStringList{"Calendar", "Agents 1", "Departments 1", "Routines 1", "Memory", "Integrations"}));
    QVERIFY(!model->property("showsBootstrapCard").toBool());
}

// A Claude thread: two turns and a Read call show the greeting, each message,
// each answer and one completed tool row, nothing else; the store holds the
// same, and after a restart the thread comes back as it was.
void TestJourneys::claudeThread()
{
    test::LogCapture logged(test::LogCapture::Output::passedOn);
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    // A start that is set up already checks for an update once its panels have drawn.
    const QString panelsShown = QStringLiteral("delegate: app initialized and panels shown");
    const QString updateCheck = QStringLiteral("Checking updates");
    QVERIFY(QTest::qWaitFor([&] { return logged.indexOf(updateCheck) >= 0; }, 60000));
    QVERIFY(logged.indexOf(panelsShown) >= 0 && logged.indexOf(panelsShown) < logged.indexOf(updateCheck));
    // The root window and the chat and project panels were compiled as the app started.
    QVERIFY(QTest::qWaitFor([&] { return logged.indexOf(QStringLiteral("panels: views compiled ahead: 4")) >= 0; }, 30000));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("minimal")));
    QFile file(app.projectFolder() + "/hello.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello from file\n");
    file.close();

    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QCOMPARE(app.chatRows(), QStringList{kGreeting});

    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    const QString read = QStringLiteral("please [[read:%1/hello.txt]]").arg(app.projectFolder());
    QVERIFY2(app.sendAndWait(read), shown(app.chatRows()));
    const QStringList expected{kGreeting,
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: ") + read,
        QStringLiteral("assistant [completed]: Reading the file."),
        QStringLiteral("tools {completed 1: Read}"),
        QStringLiteral("assistant [completed]: Tool said: 1\thello from file\n2\t")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    // The store keeps the tool's call and its result as messages of their own.
    QStringList stored = withoutBriefing(app.storedThread());
    QStringList expectedStored{QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder()),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: ") + read,
        QStringLiteral("assistant [completed]: Reading the file."),
        QStringLiteral("assistant [completed]:  {call Read completed}"),
        QStringLiteral("toolResult [completed]: 1\thello from file\n2\t {result}"),
        QStringLiteral("assistant [completed]: Tool said: 1\thello from file\n2\t")};
    // Messages of one answer can share their time stamp; their stored order is not the point here.
    stored.sort();
    expectedStored.sort();
    COMPARE_ROWS(stored, expectedStored);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(QTest::qWaitFor([&] { return !app.sidebarAgents().isEmpty(); }, 60000));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    [[maybe_unused]] const bool restored = QTest::qWaitFor([&] { return withoutBriefing(app.chatRows()) == expected; }, 30000);
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    QStringList storedAfter = withoutBriefing(app.storedThread());
    storedAfter.sort();
    COMPARE_ROWS(storedAfter, expectedStored);
}

// The same with Codex and a shell call.
void TestJourneys::codexThread()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("minimal")));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QCOMPARE(app.chatRows(), QStringList{kGreeting});

    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("run [[shell:echo second-turn]]")), shown(app.chatRows()));
    const QStringList expected{kGreeting,
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: run [[shell:echo second-turn]]"),
        QStringLiteral("tools {completed 1: Bash}"),
        QStringLiteral("assistant [completed]: Tool said: Chunk ID: [id]\nWall time: [t] seconds\nProcess exited with code 0\n"
                       "Original token count: 3\nOutput:\nsecond-turn\n")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    const QStringList stored = withoutBriefing(app.storedThread());
    COMPARE_ROWS(stored, (QStringList{QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder()),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: run [[shell:echo second-turn]]"),
        QStringLiteral("assistant [completed]:  {call Bash completed}"),
        QStringLiteral("toolResult [completed]: second-turn\n {result}"),
        expected.last().mid(expected.last().indexOf(u'a'))}));

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    [[maybe_unused]] const bool restored = QTest::qWaitFor([&] { return withoutBriefing(app.chatRows()) == expected; }, 30000);
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);
}

// Typing, moving the caret by keys and by a click, typing again and pasting
// edit the text where the caret is; what is sent is what the field showed.
void TestJourneys::chatInput()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("minimal")));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QQuickItem* field = app.inputField();
    QVERIFY(field);
    QVERIFY(app.focusByClick(field));
    type(QStringLiteral("hello world"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("hello world"));
    press(QStringLiteral("Home"));
    type(QStringLiteral("AB"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ABhello world"));
    press(QStringLiteral("End Left Left Left Left Left"));
    type(QStringLiteral("big "));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ABhello big world"));

    // A click before " big" puts the caret there.
    QRectF place;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, place), Q_ARG(int, 7));
    clickAt(field, QPointF(place.left() + 1, place.center().y()));
    QTRY_COMPARE(field->property("cursorPosition").toInt(), 7);
    type(QStringLiteral(">"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ABhello> big world"));

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted "));
    press(QStringLiteral("ctrl+v"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ABhello>pasted  big world"));
    QCOMPARE(field->property("cursorPosition").toInt(), 15);

    press(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows().size(), 3, 120000);
    QCOMPARE(app.chatRows().at(1), QStringLiteral("user [completed]: ABhello>pasted  big world"));
    QCOMPARE(field->property("text").toString(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(withoutBriefing(app.chatRows()).at(2),
        QStringLiteral("assistant [completed]: Echo: [briefing] ABhello>pasted  big world"), 120000);
}

// A model that fails (an HTTP error, a broken stream): each failed turn shows
// and stores one failed message with the tool's error text, and the thread
// answers the next message.
void TestJourneys::failingTool()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("minimal")));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));

    QVERIFY2(app.sendAndWait(QStringLiteral("now [[fail]]")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("then [[error]]")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("still there?")), shown(app.chatRows()));
    const QString refused = QStringLiteral("API Error: 400 Fake server refused the request");
    const QStringList expected{kGreeting,
        QStringLiteral("user [completed]: now [[fail]]"),
        QStringLiteral("assistant [failed]: ") + refused,
        QStringLiteral("user [completed]: then [[error]]"),
        QStringLiteral("assistant [failed]: ") + refused,
        QStringLiteral("user [completed]: still there?"),
        QStringLiteral("assistant [completed]: Echo: still there?")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    COMPARE_ROWS(withoutBriefing(app.storedThread()),
        QStringList{QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder())} + expected);
}

// A folder that already holds an organization, chosen while the app runs (the
// start had none): its agent's thread is stored turn by turn and comes back
// with its messages after a restart.
void TestJourneys::folderChosenWhileRunning()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString organization = app.projectFolder() + QStringLiteral("/.velmo/organization");
    test::writeFile(organization + QStringLiteral("/_template.json"),
        R"({"id":"shop","version":"1","name":"Shop","description":"We sell.","icon":"cart","defaultAgentId":"sales/rex"})");
    test::writeFile(organization + QStringLiteral("/sales/_agents.md"), "# Agents\n## Rex\nSells\n");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (model = app.projectPanelModel()) != nullptr; }, 60000));
    // Started up without a folder: the default Assistant.
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Assistant")}, 60000);
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    QVERIFY(QTest::qWaitFor([&] { return model->property("hasOrganization").toBool(); }, 30000));
    QTRY_COMPARE_WITH_TIMEOUT(app.sidebarAgents(), QStringList{QStringLiteral("Rex")}, 30000);

    QVERIFY(app.clickUntil(app.agentButton(QStringLiteral("Rex")), [&] { return !app.chatRows().isEmpty() && app.inputField(); }));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));
    const QString greeting = QStringLiteral("assistant [completed]: Hello, I am **Rex**. How can I help you today?");
    const QStringList expected{greeting, QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there")};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    const QStringList stored{QStringLiteral("thread of sales/rex in %1").arg(organization), greeting,
        QStringLiteral("user [completed]: hello there"), QStringLiteral("assistant [completed]: Echo: [briefing] hello there")};
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Rex")));
    [[maybe_unused]] const bool restored = QTest::qWaitFor([&] { return withoutBriefing(app.chatRows()) == expected; }, 30000);
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);
}

// "/clear" ends the conversation for good: the chat opens a fresh thread, and
// after a restart the cleared one is under the archived chats, not back in the chat.
void TestJourneys::clearedThreadIsArchived()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("minimal")));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    QCOMPARE(app.storedThreadCount(), 1);

    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("/clear"));
    QTRY_COMPARE(app.inputField()->property("text").toString(), QStringLiteral("/clear"));
    press(QStringLiteral("Return"));
    // A fresh thread greets with the template's own greeting.
    const QStringList fresh{QStringLiteral("assistant [completed]: Hi! What shall we work on?")};
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), fresh, 30000);
    QCOMPARE(app.storedThreadCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QTest::qWait(1000); // a restored thread would show its rows by now
    COMPARE_ROWS(app.chatRows(), fresh);
    QCOMPARE(app.storedThreadCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(app.archivedChats().size(), 1, 30000);
}

// A template whose first-contact agent is a system agent, laid out while the
// default Assistant's chat is open: the chat moves to that agent at once and
// after a restart, and the number keys move the chat to another agent and back.
void TestJourneys::bootstrapOpensTheFirstContactAgent()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    const QStringList chief{QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.")};
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), chief, 30000);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), chief, 60000);
    // The template binds 1 to the Chief of Staff and 2 to the Planner.
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+2"));
    const QStringList planner{QStringLiteral("assistant [completed]: What are we trying to achieve this week?")};
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), planner, 30000);
    QVERIFY(app.focusByClick(app.inputField()));
    press(QStringLiteral("ctrl+1"));
    QTRY_COMPARE_WITH_TIMEOUT(app.chatRows(), chief, 30000);
}

// In every panel layout, the small docked and spotlight panels too, the chat
// shows its whole input with the Send button and several lines of messages
// under the sidebar, the thread bar and the agent header.
void TestJourneys::chatRoomInEveryLayout()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("minimal")));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows()));

    const QList<std::pair<PanelLayout, QString>> layouts{{PanelLayout::docked, QStringLiteral("docked")},
        {PanelLayout::spotlight, QStringLiteral("spotlight")}, {PanelLayout::compact, QStringLiteral("compact")},
        {PanelLayout::zen, QStringLiteral("zen")}, {PanelLayout::fullHeight, QStringLiteral("fullHeight")}};
    for (const auto& [layout, name] : layouts) {
        app.app().environment().setPanelLayout(layout);
        QQuickItem* field = nullptr;
        QQuickItem* send = nullptr;
        QQuickItem* messages = nullptr;
        // The panel moves into its new frame; the chat lays itself out in it.
        const auto inside = [&](QQuickItem* item) {
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return box.top() >= 0 && box.bottom() <= item->window()->height() + 0.5;
        };
        const auto laidOut = [&] {
            field = app.inputField();
            messages = app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); });
            QQuickItem* bar = field ? app.findItemWhere([](QQuickItem* item) { return item->property("sendButton").value<QQuickItem*>(); }) : nullptr;
            send = bar ? bar->property("sendButton").value<QQuickItem*>() : nullptr;
            return field && send && messages && inside(field) && inside(send) && messages->height() >= 120;
        };
        const bool fits = QTest::qWaitFor(laidOut, 15000);
        QVERIFY2(fits, qPrintable(QStringLiteral("%1: a panel %2 high shows %3 px of messages; input inside: %4, Send inside: %5")
                                      .arg(name)
                                      .arg(messages ? messages->window()->height() : -1)
                                      .arg(messages ? messages->height() : -1)
                                      .arg(field && inside(field))
                                      .arg(send && inside(send))));
    }
}

// Three long Markdown answers in a chat panel cut to 620 px, flicked by the
// wheel as a person does: bursts of twelve clicks up and twelve down, then
// pairs of clicks. The app keeps answering (the global key hides its panels)
// and its memory stays bounded; a frozen GUI thread fails the run at once.
void TestJourneys::wheelOverLongAnswers()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("minimal")));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    for (int answer = 1; answer <= 3; ++answer)
        QVERIFY2(app.sendAndWait(QStringLiteral("answer %1 [[markdown]]").arg(answer)), shown(app.chatRows()));

    const auto chatList = [&] {
        QQuickItem* view = app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); });
        return view ? view->property("listView").value<QQuickItem*>() : nullptr;
    };
    QQuickItem* list = chatList();
    QVERIFY(list);
    list->window()->resize(list->window()->width(), 620);
    QVERIFY(QTest::qWaitFor([&] { return list->window()->height() == 620; }, 10000));
    QVERIFY(app.waitUntilSteady(list));

    GuiWatchdog watchdog(std::chrono::seconds(30), qint64(1) << 30);
    // The wheel reaches the list: it leaves the newest answer.
    wheel(list, 6, 1, 15);
    QVERIFY(QTest::qWaitFor([&] { return !list->property("atYEnd").toBool(); }, 10000));
    for (int round = 0; round < 5; ++round) {
        wheel(list, 12, 1, 15);
        wheel(list, 12, -1, 15);
    }
    for (int pair = 0; pair < 12; ++pair) {
        wheel(list, 2, pair % 2 ? -1 : 1, 15);
        QTest::qWait(400);
    }

    // Once the wheel rests, nothing but the input's caret draws: no hidden
    // row or status keeps a window busy.
    QTest::qWait(2000);
    QHash<QQuickWindow*, int> frames;
    for (QQuickWindow* window : app.shownWindows())
        connect(window, &QQuickWindow::frameSwapped, window, [&frames, window] { ++frames[window]; });
    QTest::qWait(3000);
    for (auto drawn = frames.cbegin(); drawn != frames.cend(); ++drawn)
        QVERIFY2(drawn.value() < 20, qPrintable(QStringLiteral("a resting window drew %1 frames in 3 s").arg(drawn.value())));

    const auto panelsHidden = [&] { return !app.projectPanelModel() && !chatList(); };
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(QTest::qWaitFor(panelsHidden, 30000));
    const qint64 growth = GuiWatchdog::residentBytes() - watchdog.startBytes();
    QVERIFY2(growth < (qint64(300) << 20), qPrintable(QStringLiteral("memory grew by %1 MB").arg(growth >> 20)));
}

int main(int argc, char** argv)
{
    test::isolateHome();
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    QApplication::setOrganizationDomain(QStringLiteral("velmo.org"));
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationVersion(QStringLiteral(VELMO_VERSION));
    AppComposition::prepareProcess();
    QApplication application(argc, argv);
    AppComposition::prepareApplication(application);
    TestJourneys journeys;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&journeys, argc, argv);
}

#include "tst_journeys.moc"
