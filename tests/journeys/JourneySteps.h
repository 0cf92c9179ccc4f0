#pragma once
// The steps and checks the journeys share: how an app is set up, how rows are
// shown and compared, and the steps a person takes (open an agent, send, switch
// threads, hide the panels, list the archived and resumable threads). A
// journey file holds the journeys of one area of the app and the steps only
// its journeys take.
#include "GuiWatchdog.h"
#include "JourneyApp.h"
#include "JourneyLog.h"
#include "support/TestWatchdog.h"

#include <QApplication>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

class QAbstractItemModel;
class QQuickItem;
class QQuickWindow;

namespace velmo {
class AppDelegate;
}

namespace velmo::journey {

// How many times slower this build runs than a plain one (an instrumented build's).
#ifdef VELMO_JOURNEY_SLOWDOWN
constexpr int kSlowdown = VELMO_JOURNEY_SLOWDOWN;
#else
constexpr int kSlowdown = 1;
#endif

// Set in the second process of a journey that ends an app by a signal: that
// process plays the part before the signal.
constexpr char kSignalledPart[] = "VELMO_JOURNEY_SIGNALLED_PART";

// The default Assistant's greeting, as the chat shows it.
extern const QString kGreeting;

// Set up already, on one tool; parallel journeys must not end each other's
// app as a stale holder of the bridge's port.
QJsonObject setUpFor(const QString& provider);

// Rows as a failed check prints them, one a line.
QByteArray shown(const QStringList& rows);

// The first message of a thread goes to the agent after its briefing, which
// the fake model echoes too; the row keeps its last line, the user's text.
// Codex's shell output names a random chunk and the time the command took.
QStringList withoutBriefing(QStringList rows);

// The stored thread's messages in a fixed order: messages of one answer can
// share their time stamp, and their stored order is not the point.
QStringList sortedStoredThread(const JourneyApp& app);

QStringList sorted(QStringList rows);

// Lists compared whole, both shown on a difference.
#define COMPARE_ROWS(actual, expected)                                                                      \
    do {                                                                                                    \
        const QStringList a_ = (actual);                                                                    \
        const QStringList e_ = (expected);                                                                  \
        QVERIFY2(a_ == e_, ("shown:" + shown(a_) + "\nexpected:" + shown(e_)).constData());                 \
    } while (false)

// Quits, starts the app again and opens `agent`: its thread must show
// `expected` again (without the agent's briefing).
void restartAndOpen(JourneyApp& app, const QString& agent, const QStringList& expected);

// A "Shop" organization in `organization` whose default agent is Rex, of its
// sales department; `agents` is that department's list.
void writeShopOrganization(const QString& organization, const char* agents = "# Agents\n## Rex\nSells\n");

// The stored thread's messages after its first line, as a Codex prompt lists
// them: "User: <text>" or "Assistant: <text>", one a line.
QString conversationOf(const QStringList& stored);

// Whether `answer` is the fake model's echo of a Codex prompt holding
// `conversation` and then the request, which ends with `request`; the
// report shows where they part.
QByteArray echoesConversation(const QString& answer, const QString& conversation, const QString& request);

// Types and sends a message without waiting for its answer.
bool sendNow(JourneyApp& app, const QString& text);

// Triggers the tray menu's entry, as built at this opening.
bool triggerTrayEntry(AppDelegate& delegate, const QString& text);

// The settings window, while it shows.
QQuickWindow* settingsWindow(const JourneyApp& app);

// The chat's message list view, or null while the panels are hidden.
QQuickItem* chatListView(const JourneyApp& app);

// The global key, and a wait until the panels are gone or back.
bool togglePanels(JourneyApp& app, bool show);

// "" when every shown window, two seconds after the last input, draws fewer
// than 20 frames in the next 3 s; else what kept one drawing.
QString framesAtRest(const JourneyApp& app);

// Two agents of the "velmo-v1" template, each reached by its number key, and
// the greeting that opens its thread.
struct HotkeyAgent {
    QString keys;
    QString greeting;
};
extern const QList<HotkeyAgent> kTwoAgents;

// Presses the agent's number key once in the input; true once the chat shows its thread.
bool switchTo(JourneyApp& app, const HotkeyAgent& agent);

// Both agents' threads with long answers; the second one shown.
bool twoThreadsOfLongAnswers(JourneyApp& app, int answers);

// The titles of a list model's rows.
QStringList titlesOf(const QAbstractItemModel* model);

// The sidebar's Recent Threads, by title.
QStringList recentThreads(const JourneyApp& app);

// "/resume" typed in the chat: the picker lists the project's archived chats; Return takes the first.
void resumeTheNewestArchivedChat(JourneyApp& app);

// What "/resume" offers, by title ("No past threads found" shows none); Escape closes it.
QStringList resumeOffers(JourneyApp& app);
// Whether the item is drawn inside the area, where the user sees it and a click reaches it.
bool drawnInside(QQuickItem* item, QQuickItem* area);
// Opens Archived Chats as a user does: the section ends the sidebar, the
// wheel brings its header up, a click opens it. Its first row (or the item
// named `shown`, which shows with the open section) and the sidebar's
// scrolling area; no row (the step that failed logged) when it did not open.
struct ArchivedChatsOpened {
    QQuickItem* row = nullptr;
    QQuickItem* area = nullptr;
};
ArchivedChatsOpened openArchivedChats(JourneyApp& app, const QString& shown = QStringLiteral("archivedChatRow"));

// Chooses the journey's empty project folder as the folder chooser does; the
// default Assistant stays its agent.
bool chooseTheEmptyFolder(JourneyApp& app, QObject* model);

// Starts the app, chooses the empty folder and opens its Assistant: the
// project panel's model, or null where a step did not reach the app.
QObject* assistantOfTheEmptyFolder(JourneyApp& app);

// Applies a template from the template selector, and waits for its organization.
bool applyTemplate(QObject* model, const QString& templateId);

// The journeys of one area: each keeps its app's log back and prints it below
// a failed check, with every thread's stack of the app (support/TestWatchdog.h);
// the test's watchdog prints the same when a journey runs out of time.
class JourneySuite : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

private:
    std::optional<JourneyLog> m_log;
    std::optional<test::ReportSource> m_report;
};

// The process as the app's main prepares it, before and after its application object.
void prepareJourneyProcess();
void prepareJourneyApplication(QApplication& application);

} // namespace velmo::journey

// A journey program: the app's process set-up, then the suite's journeys.
#define VELMO_JOURNEY_MAIN(Suite)                                                                          \
    int main(int argc, char** argv)                                                                        \
    {                                                                                                      \
        velmo::journey::prepareJourneyProcess();                                                           \
        QApplication application(argc, argv);                                                              \
        velmo::journey::prepareJourneyApplication(application);                                            \
        Suite journeys;                                                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&journeys, argc, argv);                                                        \
    }
