// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` and `codex` talking to the fake model
// server, driven by X input.
// The chat as a user writes in it: Claude and Codex threads, the input,
// failing tools, an answer line too long to read and a long paste, long
// answers under the wheel and the hand, turns that outlive a quit or a signal.
#include "JourneySteps.h"
#include "UserInput.h"

#include "agents/providers/BaseAIService.h"
#include "agents/providers/CodexService.h"
#include "agents/providers/OutputLineSplitter.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "app/AppComposition.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/AppEnvironment.h"
#include "organization/WorkspaceManager.h"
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
#include "app/environment/AppSpeech.h"
#include "speech/PocketSphinxRecognizer.h"
#include "speech/SpeechCaptureService.h"
#include "support/AppWindows.h"
#include "support/LogCapture.h"
#include "support/PrivatePulse.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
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

constexpr char kTypedLine[] = "journey: typed in ";

// The part before the signal: a first message the model answers a minute
// later, a second one two seconds after it; both shown, the process waits
// for its end, its project's folder printed.
void typeTwoMessagesDuringTheFirstTurn()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QStringList rows{kGreeting};
    for (const QString& text : {QStringLiteral("wait for me [[slow]]"), QStringLiteral("and this too [[slow]]")}) {
        QVERIFY(app.focusByClick(app.inputField()));
        type(text);
        VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), text, 15000);
        press(QStringLiteral("Return"));
        rows << QStringLiteral("user [completed]: ") + text;
        VELMO_TRY_COMPARE_STEP(app.chatRows(), rows, 30000);
        QTest::qWait(2000);
    }
    // The signal ends the process as it ends the app, not through the test's own handler.
    std::signal(SIGTERM, SIG_DFL);
    std::printf("%s%s\n", kTypedLine, qPrintable(app.projectFolder()));
    std::fflush(stdout);
    QTest::qWait(300000); // ended by the signal
}

constexpr char kShownLine[] = "journey: shown ";

// A row as it comes back after a restart: its role and text; a message's
// status and its calls' states are settled as the turn no longer runs.
// The row of the notice a thread whose turn the app's end cut shows after a restart.
QString cutTurnRow()
{
    return QStringLiteral("assistant [failed]: ") + AgentSessionManager::cutTurnText();
}

QString settledRow(QString row)
{
    static const QRegularExpression status(QStringLiteral("^(\\w+) \\[[^\\]]*\\]: "));
    static const QRegularExpression calls(QStringLiteral(" \\{[^{}]*\\}$"));
    return row.replace(status, QStringLiteral("\\1: ")).remove(calls);
}

// The app's first run, in a second process of this test that runs only
// `function` (its part of the journey), in a process group of its own: the
// model server it started ends with it, and a signal to the group ends the
// whole app.
void startTheFirstApp(QProcess& first, const QString& function)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSignalledPart), QStringLiteral("1"));
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.setChildProcessModifier([] { ::setpgid(0, 0); });
    first.start(QCoreApplication::applicationFilePath(), {function});
}

// The part before the kill: the prompt sent to the provider's tool, each
// change of the chat's rows printed as it shows; with `stopAt` the user
// stops the turn once a row holds that text.
void answerShowingEachRow(const QString& provider, const QString& prompt, const QString& stopAt)
{
    JourneyApp app(setUpFor(provider));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY(app.focusByClick(app.inputField()));
    type(prompt);
    VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), prompt, 15000);
    std::printf("%s%s\n", kTypedLine, qPrintable(app.projectFolder()));
    std::fflush(stdout);
    press(QStringLiteral("Return"));
    QStringList last;
    bool stopped = stopAt.isEmpty();
    for (;;) { // ended by the kill
        const QStringList rows = app.chatRows();
        if (rows != last) {
            last = rows;
            std::printf("%s%s\n", kShownLine,
                        QJsonDocument(QJsonArray::fromStringList(rows)).toJson(QJsonDocument::Compact).constData());
            std::fflush(stdout);
        }
        if (!stopped && rows.join(u'\n').contains(stopAt)) {
            app.app().chat()->stopAgent();
            stopped = true;
        }
        QTest::qWait(20);
    }
}

} // namespace

class ChatJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void claudeThread();
    void codexThread();
    void chatInput();
    void failingTool();
    void anOverlongAnswerAndALongPaste();
    void wheelOverLongAnswers();
    void codexTurnCarriesTheWholeConversation();
    void codexConversationOutlivesARestartAndAStop();
    void conversationOutlivesASwitchFromCodexToClaude();
    void firstMessageOutlivesAQuit();
    void messagesTypedDuringTheFirstTurnOutliveASignal();
    void aKilledAppKeepsWhatItShowed();
    void anAppKilledAfterAStopKeepsWhatItShowed();
    void anAppKilledDuringACodexShellCallKeepsWhatItShowed();
    void readingSendingAndReshowingLongAnswers();
    void aPersonsHand();
    void threadSwitchesGiveMemoryBack();
    void pushToTalkDictatesIntoTheInput();
    void dictationThatCannotStartSaysWhy();
    void aDraftAndItsBannerStayWithTheirAgent();
};

// A Claude thread: two turns and a Read call show the greeting, each message,
// each answer and one completed tool row, nothing else; the store holds the
// same, and after a restart the thread comes back as it was.
void ChatJourneys::claudeThread()
{
    test::LogCapture logged(test::LogCapture::Output::passedOn);
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    // A start that is set up already checks for an update once its panels have drawn.
    const QString panelsShown = QStringLiteral("delegate: app initialized and panels shown");
    const QString updateCheck = QStringLiteral("Checking updates");
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("logged.indexOf(updateCheck) >= 0"), [&] { return logged.indexOf(updateCheck) >= 0; }, 60000));
    QVERIFY(logged.indexOf(panelsShown) >= 0 && logged.indexOf(panelsShown) < logged.indexOf(updateCheck));
    // The root window and the chat and project panels were compiled as the app started.
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("logged.indexOf(QStringLiteral(\"panels: views compiled ahead: 4\")) >= 0"), [&] { return logged.indexOf(QStringLiteral("panels: views compiled ahead: 4")) >= 0; }, 30000));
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
    const QStringList expectedStored = sorted({QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder()),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: hello there"),
        QStringLiteral("assistant [completed]: Echo: [briefing] hello there"),
        QStringLiteral("user [completed]: ") + read,
        QStringLiteral("assistant [completed]: Reading the file."),
        QStringLiteral("assistant [completed]:  {call Read completed}"),
        QStringLiteral("toolResult [completed]: 1\thello from file\n2\t {result}"),
        QStringLiteral("assistant [completed]: Tool said: 1\thello from file\n2\t")});
    COMPARE_ROWS(sortedStoredThread(app), expectedStored);

    restartAndOpen(app, QStringLiteral("Assistant"), expected);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(sortedStoredThread(app), expectedStored);
}

// The same with Codex and a shell call.
void ChatJourneys::codexThread()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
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

    restartAndOpen(app, QStringLiteral("Assistant"), expected);
    if (QTest::currentTestFailed())
        return;
    COMPARE_ROWS(withoutBriefing(app.storedThread()), stored);
}

// Typing, moving the caret by keys and by a click, typing again and pasting
// edit the text where the caret is; what is sent is what the field showed.
void ChatJourneys::chatInput()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QQuickItem* field = app.inputField();
    QVERIFY(field);
    QVERIFY(app.focusByClick(field));
    type(QStringLiteral("hello world"));
    VELMO_TRY_COMPARE_STEP(field->property("text").toString(), QStringLiteral("hello world"), 15000);
    press(QStringLiteral("Home"));
    type(QStringLiteral("AB"));
    VELMO_TRY_COMPARE_STEP(field->property("text").toString(), QStringLiteral("ABhello world"), 15000);
    press(QStringLiteral("End Left Left Left Left Left"));
    type(QStringLiteral("big "));
    VELMO_TRY_COMPARE_STEP(field->property("text").toString(), QStringLiteral("ABhello big world"), 15000);

    // A click before " big" puts the caret there.
    QRectF place;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, place), Q_ARG(int, 7));
    QVERIFY(clickAt(field, QPointF(place.left() + 1, place.center().y())));
    VELMO_TRY_COMPARE_STEP(field->property("cursorPosition").toInt(), 7, 15000);
    type(QStringLiteral(">"));
    VELMO_TRY_COMPARE_STEP(field->property("text").toString(), QStringLiteral("ABhello> big world"), 15000);

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted "));
    press(QStringLiteral("ctrl+v"));
    VELMO_TRY_COMPARE_STEP(field->property("text").toString(), QStringLiteral("ABhello>pasted  big world"), 15000);
    QCOMPARE(field->property("cursorPosition").toInt(), 15);

    press(QStringLiteral("Return"));
    VELMO_TRY_COMPARE_STEP(app.chatRows().size(), 3, 120000);
    QCOMPARE(app.chatRows().at(1), QStringLiteral("user [completed]: ABhello>pasted  big world"));
    QCOMPARE(field->property("text").toString(), QString());
    VELMO_TRY_COMPARE_STEP(withoutBriefing(app.chatRows()).at(2), QStringLiteral("assistant [completed]: Echo: [briefing] ABhello>pasted  big world"), 120000);
}

// A model that fails (an HTTP error, a broken stream): each failed turn shows
// and stores one failed message with the tool's error text, and the thread
// answers the next message.
void ChatJourneys::failingTool()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));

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

// The kinds of the chat list's pieces and the labels of its folds, in order.
QStringList foldsShown(const JourneyApp& app)
{
    QQuickItem* list = chatListView(app);
    auto* parts = list ? qobject_cast<QAbstractItemModel*>(list->property("model").value<QObject*>()) : nullptr;
    if (!parts)
        return {QStringLiteral("no list")};
    const QHash<int, QByteArray> roles = parts->roleNames();
    QStringList folds;
    for (int row = 0; row < parts->rowCount(); ++row) {
        const QModelIndex index = parts->index(row, 0);
        if (index.data(roles.key("partKind")).toString() == QLatin1String("fold"))
            folds << (index.data(roles.key("isUser")).toBool() ? QStringLiteral("user: ") : QStringLiteral("assistant: "))
                    + index.data(roles.key("part")).toMap().value(QStringLiteral("label")).toString();
    }
    return folds;
}

// An answer of 33 MB, which `claude` prints as one line longer than the app
// reads, ends its turn with an error the user reads instead of "Thinking" for
// ever, and the thread answers the next message: a pasted log of 2 MB, sent
// from its chip, which shows folded to its beginning, as its echo does.
void ChatJourneys::anOverlongAnswerAndALongPaste()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    ChatViewModel* chat = app.app().chat();
    QVERIFY2(app.sendAndWait(QStringLiteral("answer at length [[long:33]]")), shown(app.chatRows()));
    QStringList expected{kGreeting, QStringLiteral("user [completed]: answer at length [[long:33]]"),
        QStringLiteral("assistant [failed]: ") + BaseAIService::droppedLineText()};
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
    QVERIFY(!chat->isProcessing());

    QString log;
    for (int line = 1; log.size() < 2 * 1024 * 1024; ++line)
        log += QStringLiteral("%1 INFO request handled in 12 ms, status 200, path /api/items\n").arg(line, 6, 10, QChar('0'));
    log.chop(1);
    QGuiApplication::clipboard()->setText(log);
    QQuickItem* field = app.inputField();
    QVERIFY(field && app.focusByClick(field));
    press(QStringLiteral("ctrl+v"));
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("chat->pastedTextClips().size() == 1"), [&] { return chat->pastedTextClips().size() == 1; }, 20000), "the paste made no chip");
    QCOMPARE(chat->pastedTextClips().first().label(), QString::fromUtf8("Pasted text \u00B7 31776 lines"));
    GuiWatchdog watchdog(std::chrono::seconds(5) * kSlowdown, qint64(1) << 30);
    press(QStringLiteral("Return"));
    const auto answered = [&] { return !chat->isProcessing() && app.chatRows().size() >= expected.size() + 2; };
    QVERIFY2(::velmo::test::waitForStep(QStringLiteral("answered"), answered, 180000), shown(app.chatRows()));
    QVERIFY2(app.chatRows().last().startsWith(QStringLiteral("assistant [completed]: Echo: ")), shown(app.chatRows()));
    const QStringList folds{QStringLiteral("user: Showing 93 of 31,776 lines"),
        QStringLiteral("assistant: Showing 93 of 31,776 lines")};
    VELMO_TRY_COMPARE_STEP(foldsShown(app), folds, 10000);
    std::printf("an overlong answer and a long paste: the GUI thread was silent for %lld ms at most\n",
                static_cast<long long>(watchdog.longestSilenceMs()));
}

// Three long Markdown answers in a chat panel cut to 620 px, flicked by the
// wheel as a person does: bursts of twelve clicks up and twelve down, then
// pairs of clicks. The app keeps answering (the global key hides its panels)
// and its memory stays bounded; a frozen GUI thread fails the run at once.
void ChatJourneys::wheelOverLongAnswers()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    for (int answer = 1; answer <= 3; ++answer)
        QVERIFY2(app.sendAndWait(QStringLiteral("answer %1 [[markdown]]").arg(answer)), shown(app.chatRows()));

    const auto chatList = [&] {
        QQuickItem* view = app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); });
        return view ? view->property("listView").value<QQuickItem*>() : nullptr;
    };
    QQuickItem* list = chatList();
    QVERIFY(list);
    list->window()->resize(list->window()->width(), 620);
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("list->window()->height() == 620"), [&] { return list->window()->height() == 620; }, 10000));
    QVERIFY(app.waitUntilSteady(list));

    GuiWatchdog watchdog(std::chrono::seconds(30), qint64(1) << 30);
    // The wheel reaches the list: it leaves the newest answer, and each burst moves it.
    QVERIFY(wheel(list, 6, 1, 15));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("!list->property(\"atYEnd\").toBool()"), [&] { return !list->property("atYEnd").toBool(); }, 10000));
    for (int round = 0; round < 5; ++round) {
        QVERIFY2(wheel(list, 12, 1, 15), qPrintable(QStringLiteral("round %1 up").arg(round)));
        QVERIFY2(wheel(list, 12, -1, 15), qPrintable(QStringLiteral("round %1 down").arg(round)));
    }
    for (int pair = 0; pair < 12; ++pair) {
        QVERIFY2(wheel(list, 2, pair % 2 ? -1 : 1, 15), qPrintable(QStringLiteral("pair %1").arg(pair)));
        QTest::qWait(400);
    }

    // Once the wheel rests, each window draws fewer than 20 frames in 3 s (the
    // input's caret blinks): no hidden row or status keeps it drawing.
    const QString drawing = framesAtRest(app);
    QVERIFY2(drawing.isEmpty(), qPrintable(drawing));

    const auto panelsHidden = [&] { return !app.projectPanelModel() && !chatList(); };
    press(QStringLiteral("ctrl+alt+space"));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("panels hidden"), panelsHidden, 30000));
    const qint64 growth = GuiWatchdog::residentBytes() - watchdog.startBytes();
    QVERIFY2(growth < (qint64(300) << 20), qPrintable(QStringLiteral("memory grew by %1 MB").arg(growth >> 20)));
}

// Each Codex turn is a new exec, so it carries the conversation before it,
// read as its exec starts: messages sent while the turn before still runs
// carry that turn's answer, and the last turn carries all, each once.
void ChatJourneys::codexTurnCarriesTheWholeConversation()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    ChatViewModel* chat = app.app().chat();
    // The model holds each turn's answer (every prompt holds the first
    // message) until the journey releases it, once the next message went
    // while that turn still ran.
    const auto releaseHeldTurn = [&](const QString& turn) {
        return test::waitForStep(turn + QStringLiteral(" held by the model"), [&] { return app.server().heldAnswers() > 0; }, 60000)
            && app.server().releaseHeldAnswers() > 0;
    };
    QVERIFY(sendNow(app, QStringLiteral("first message [[slow]]")));
    VELMO_VERIFY_STEP("the first message shown", app.chatRows().size() == 2, 30000);
    // Each turn's exec ends after all it brings in: the count of ended execs says when the last is in.
    CodexService* codex = nullptr;
    VELMO_VERIFY_STEP("the thread's Codex service made", [&] {
        const AgentSessionManager* manager = app.app().environment().activeFullSessionManager();
        const RoutineExecution* thread = manager ? manager->activeExecution() : nullptr;
        codex = thread ? dynamic_cast<CodexService*>(thread->aiService().get()) : nullptr;
        return codex != nullptr;
    }(), 30000);
    int execsEnded = 0;
    const QObject counting; // goes before the count does
    QObject::connect(codex, &CodexService::execFinished, &counting, [&execsEnded] { ++execsEnded; });
    QVERIFY2(sendNow(app, QStringLiteral("second message")), shown(app.chatRows()));
    VELMO_VERIFY_STEP("the second message shown", app.chatRows().size() >= 3, 30000);
    // The second message went while the first turn had not answered yet.
    QVERIFY2(app.chatRows().at(2) == QStringLiteral("user [completed]: second message"), shown(app.chatRows()));
    QVERIFY2(releaseHeldTurn(QStringLiteral("the first turn")), test::stepFailure().constData());
    // The third goes once the first answer shows, while the second turn runs.
    VELMO_VERIFY_STEP("the first answer shown", app.chatRows().size() >= 4, 60000);
    QVERIFY2(sendNow(app, QStringLiteral("third message")), shown(app.chatRows()));
    VELMO_VERIFY_STEP("the third message shown", app.chatRows().size() >= 5, 30000);
    QVERIFY2(app.chatRows().at(4) == QStringLiteral("user [completed]: third message"), shown(app.chatRows()));
    QVERIFY2(releaseHeldTurn(QStringLiteral("the second turn")), test::stepFailure().constData());
    QVERIFY2(releaseHeldTurn(QStringLiteral("the third turn")), test::stepFailure().constData());
    QVERIFY2(test::waitForStep(QStringLiteral("every answer shown"),
                 [&] { return app.chatRows().size() == 7 && !chat->isProcessing(); }, 120000),
             shown(app.chatRows()));
    VELMO_VERIFY_STEP("the third turn's exec ended", execsEnded == 3, 30000);

    // The conversation as the thread holds it: the greeting, each message,
    // each answer. The third turn's holds the second answer, which came in
    // after the third message, and not the third message.
    QStringList held = app.storedThread();
    QCOMPARE(held.size(), 8);
    QVERIFY2(held.removeOne(QStringLiteral("user [completed]: third message")), shown(held));
    const QStringList rows = app.chatRows();
    QVERIFY2(held.last() == rows.last(), shown(held) + shown(rows));
    held.removeLast();
    const QByteArray parted = echoesConversation(rows.last(), conversationOf(held), QStringLiteral("third message"));
    QVERIFY2(parted.isEmpty(), parted.constData());
}

// A thread begun with Codex goes on with Claude once the user switches the
// tool: `claude`, which holds nothing of it, is given the conversation in
// front of its first turn, each message and answer once.
void ChatJourneys::conversationOutlivesASwitchFromCodexToClaude()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("remember the plums")), shown(app.chatRows()));
    const QStringList held = app.storedThread();
    QCOMPARE(held.size(), 4);

    app.app().environment().setSelectedProvider(AIProvider::claude);
    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.chatRows().size() == 3"), [&] { return app.chatRows().size() == 3; }, 30000));
    QVERIFY2(app.sendAndWait(QStringLiteral("what did I ask you to remember?")), shown(app.chatRows()));
    const QByteArray parted = echoesConversation(app.chatRows().last(), conversationOf(held),
                                                 QStringLiteral("what did I ask you to remember?"));
    QVERIFY2(parted.isEmpty(), parted.constData());
    QVERIFY2(app.chatRows().last().contains(QStringLiteral("Current request:\nUser: # Identity\nYou are Assistant")),
             shown(app.chatRows()));
}

// A Codex thread keeps its conversation across a restart and a Stop: the
// first turn after either carries the whole conversation before it, each
// message once, though no exec of the tool holds any of it.
void ChatJourneys::codexConversationOutlivesARestartAndAStop()
{
    JourneyApp app(setUpFor(QStringLiteral("codex")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("first message")), shown(app.chatRows()));
    QVERIFY2(app.sendAndWait(QStringLiteral("second message")), shown(app.chatRows()));
    const QStringList held = app.storedThread();
    QCOMPARE(held.size(), 6);

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.chatRows().size() == 5"), [&] { return app.chatRows().size() == 5; }, 30000));
    QVERIFY2(app.sendAndWait(QStringLiteral("third message")), shown(app.chatRows()));
    QByteArray parted = echoesConversation(app.chatRows().last(), conversationOf(held), QStringLiteral("third message"));
    QVERIFY2(parted.isEmpty(), parted.constData());

    const QStringList beforeStop = app.storedThread();
    QCOMPARE(beforeStop.size(), 8);
    app.app().chat()->stopAgent();
    const QString notice = QStringLiteral("Stopped by user. Send a message to continue.");
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("app.chatRows().last().endsWith(notice)"), [&] { return app.chatRows().last().endsWith(notice); }, 30000));
    QVERIFY2(app.sendAndWait(QStringLiteral("fourth message")), shown(app.chatRows()));
    parted = echoesConversation(app.chatRows().last(), conversationOf(beforeStop) + QStringLiteral("Assistant: ") + notice + u'\n',
                                QStringLiteral("fourth message"));
    QVERIFY2(parted.isEmpty(), parted.constData());
}

// The first message of a thread, sent to a model that answers slowly, and the
// app ended before the answer: after a restart the message is in the chat and
// the store.
void ChatJourneys::firstMessageOutlivesAQuit()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("wait for me [[slow]]"));
    VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), QStringLiteral("wait for me [[slow]]"), 15000);
    press(QStringLiteral("Return"));
    const QStringList sent{kGreeting, QStringLiteral("user [completed]: wait for me [[slow]]")};
    VELMO_TRY_COMPARE_STEP(app.chatRows(), sent, 30000);
    QTest::qWait(2000); // the agent is on its way, its answer a minute off

    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    // The turn the quit cut says so.
    const QStringList restoredRows = sent + QStringList{cutTurnRow()};
    [[maybe_unused]] const bool restored = ::velmo::test::waitForStep(QStringLiteral("app.chatRows() == restoredRows"), [&] { return app.chatRows() == restoredRows; }, 30000);
    COMPARE_ROWS(app.chatRows(), restoredRows);
    COMPARE_ROWS(app.storedThread(), (QStringList{
        QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(app.projectFolder()),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: wait for me [[slow]]"), cutTurnRow()}));
}

// Two messages typed while the thread is on its first turn (booting, then
// running), and the app ended by SIGTERM before any answer: after a restart
// both are in the chat and the store. The app runs in a second process of
// this test, so that the signal ends a whole app process.
void ChatJourneys::messagesTypedDuringTheFirstTurnOutliveASignal()
{
    if (qEnvironmentVariableIsSet(kSignalledPart)) {
        typeTwoMessagesDuringTheFirstTurn();
        return;
    }
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QProcess first;
    startTheFirstApp(first, QStringLiteral("messagesTypedDuringTheFirstTurnOutliveASignal"));
    QVERIFY(first.waitForStarted(30000));
    const pid_t group = pid_t(first.processId());
    QByteArray output;
    const bool typed = ::velmo::test::waitForStep(QStringLiteral("the first process typed its line"), [&] {
        output += first.readAllStandardOutput();
        return output.contains(kTypedLine) && output.endsWith('\n');
    }, 240000);
    ::kill(group, SIGTERM);
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("first.state() == QProcess::NotRunning"), [&] { return first.state() == QProcess::NotRunning; }, 30000));
    ::kill(-group, SIGKILL);
    QVERIFY2(typed, output.constData());
    const QByteArray folderLine = output.mid(output.indexOf(kTypedLine) + qsizetype(qstrlen(kTypedLine)));
    const QString folder = QString::fromUtf8(folderLine.left(folderLine.indexOf('\n')));
    // The second process's own folders outlive it; they go once the app has quit.
    const auto removeFolders = qScopeGuard([&] {
        app.quit();
        QDir(QFileInfo(folder).absolutePath()).removeRecursively();
    });

    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    // ...and, after them, that the signal cut the turn.
    const QStringList sent{kGreeting, QStringLiteral("user [completed]: wait for me [[slow]]"),
        QStringLiteral("user [completed]: and this too [[slow]]"), cutTurnRow()};
    [[maybe_unused]] const bool restored = ::velmo::test::waitForStep(QStringLiteral("app.chatRows() == sent"), [&] { return app.chatRows() == sent; }, 30000);
    COMPARE_ROWS(app.chatRows(), sent);
    COMPARE_ROWS(app.storedThread(), (QStringList{
        QStringLiteral("thread of general/assistant in %1/.velmo/organization").arg(folder),
        QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?"),
        QStringLiteral("user [completed]: wait for me [[slow]]"),
        QStringLiteral("user [completed]: and this too [[slow]]"), cutTurnRow()}));
}

namespace {

// A kill of the app that shows the prompt's turn: with `stopAt` the user
// stops the turn once a row holds that text; the kill comes once a row holds
// `killAt` and `partsBeforeKill` answer rows show, or with `afterAWhile` a
// while later, when what showed is on disk.
struct KillMoment {
    QString provider;
    QString prompt;
    QString stopAt;
    QString killAt;
    qsizetype partsBeforeKill = 0;
    bool afterAWhile = false;
};

// After a restart the thread holds every row that was on screen a moment
// before the kill, no row it did not show, and none twice. The app runs in a
// second process of this test, whose printed rows are what was on screen.
// Each kill is a test function of its own, not a row: the app keeps its
// settings and workspaces in the process's one home.
void killAndRestart(const KillMoment& kill)
{
    if (qEnvironmentVariableIsSet(kSignalledPart)) {
        answerShowingEachRow(kill.provider, kill.prompt, kill.stopAt);
        return;
    }
    const QString& stopAt = kill.stopAt;
    JourneyApp app(setUpFor(kill.provider));
    QProcess first;
    startTheFirstApp(first, QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(first.waitForStarted(30000));
    const pid_t group = pid_t(first.processId());
    QByteArray output;
    // Each printed state of the chat and when it was read.
    QList<std::pair<qint64, QStringList>> states;
    QElapsedTimer clock;
    clock.start();
    auto readStates = [&] {
        output += first.readAllStandardOutput();
        qsizetype end;
        while ((end = output.indexOf('\n')) >= 0) {
            const QByteArray line = output.left(end);
            output.remove(0, end + 1);
            if (line.startsWith(kShownLine)) {
                QStringList rows;
                for (const QJsonValue& row : QJsonDocument::fromJson(line.mid(qsizetype(qstrlen(kShownLine)))).array())
                    rows << row.toString();
                states.append({clock.elapsed(), rows});
            } else if (line.startsWith(kTypedLine)) {
                states.append({clock.elapsed(), QStringList{QString::fromUtf8(line)}});
            } else {
                // The first app's own test lines (a step it failed) go to this test's log.
                std::fprintf(stderr, "first app: %s\n", line.constData());
            }
        }
    };
    auto answerRows = [](const QStringList& rows) { return qsizetype(rows.filter(QStringLiteral("## Part ")).size()); };
    const bool due = test::waitForStep(QStringLiteral("the moment of the kill"), [&] {
        readStates();
        if (first.state() == QProcess::NotRunning)
            return true; // it ended before the kill: the check below says so
        if (states.isEmpty())
            return false;
        const QStringList& now = states.last().second;
        return answerRows(now) >= kill.partsBeforeKill && now.join(u'\n').contains(kill.killAt);
    }, 240000);
    QVERIFY2(first.state() != QProcess::NotRunning, "the first app ended before the kill (its lines are above)");
    if (due && kill.afterAWhile)
        QTest::qWait(AgentSessionManager::kShownSaveMaxWaitMs + 500);
    readStates();
    ::kill(-group, SIGKILL);
    const qint64 killedAt = clock.elapsed();
    QVERIFY(first.waitForFinished(30000));
    QVERIFY2(due, test::stepFailure().constData());
    QString folder;
    for (const auto& state : states)
        if (state.second.size() == 1 && state.second.first().startsWith(QString::fromLatin1(kTypedLine)))
            folder = state.second.first().mid(qsizetype(qstrlen(kTypedLine)));
    const auto removeFolders = qScopeGuard([&] {
        app.quit();
        if (!folder.isEmpty())
            QDir(QFileInfo(folder).absolutePath()).removeRecursively();
    });
    // What showed a moment (the saves' longest wait, and some) before the kill, and what showed at it.
    QStringList before, atKill;
    for (const auto& state : states) {
        if (state.second.size() == 1 && state.second.first().startsWith(QString::fromLatin1(kTypedLine)))
            continue;
        if (state.first <= killedAt - AgentSessionManager::kShownSaveMaxWaitMs - 500)
            before = state.second;
        atKill = state.second;
    }

    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openAgent(QStringLiteral("Assistant")));
    VELMO_VERIFY_STEP("the thread is back", app.chatRows().size() >= 2, 30000);
    QStringList restored;
    for (const QString& row : app.chatRows())
        restored << settledRow(row);
    // A turn the kill cut (one not stopped before it, whose last part had not
    // come) ends in the notice that says so, which no screen before the kill
    // showed; a turn that may have ended just before the kill may say it too.
    const QString cutNotice = settledRow(cutTurnRow());
    const bool cut = stopAt.isEmpty() && !atKill.join(u'\n').contains(QStringLiteral("## Part 4"));
    QVERIFY2(!cut || (!restored.isEmpty() && restored.last() == cutNotice), "the cut turn does not say so:" + shown(restored));
    if (stopAt.isEmpty() && !restored.isEmpty() && restored.last() == cutNotice)
        restored.removeLast();
    QVERIFY2(!restored.contains(cutNotice), "a turn that was not cut says it was:" + shown(restored));
    QStringList mustHold, mayHold;
    for (const QString& row : std::as_const(before))
        mustHold << settledRow(row);
    for (const QString& row : std::as_const(atKill))
        mayHold << settledRow(row);
    // Each message and answer part once (rows of calls alone may read alike).
    const QStringList said = restored.filter(QRegularExpression(QStringLiteral("^user: |## Part ")));
    QVERIFY2(said.size() == QSet<QString>(said.begin(), said.end()).size(), shown(restored));
    for (const QString& row : std::as_const(mustHold))
        QVERIFY2(restored.contains(row), "lost: " + row.left(200).toUtf8() + shown(restored));
    for (const QString& row : std::as_const(restored))
        QVERIFY2(mayHold.contains(row), "never shown: " + row.left(200).toUtf8() + shown(mayHold));
    // A stopped thread ends as it showed: at the notice of the stop.
    if (!stopAt.isEmpty())
        QVERIFY2(restored.last() == settledRow(atKill.last()),
                 "the Stop's end is lost: after the restart the thread ends at \"" + restored.last().left(200).toUtf8()
                     + "\", not at \"" + settledRow(atKill.last()).left(200).toUtf8() + "\"" + shown(restored));
}

} // namespace

// Killed (SIGKILL) at a seeded moment while a streamed answer with tool calls comes in.
void ChatJourneys::aKilledAppKeepsWhatItShowed()
{
    const quint32 seed = qEnvironmentVariableIsSet("VELMO_JOURNEY_SEED")
        ? quint32(qEnvironmentVariableIntValue("VELMO_JOURNEY_SEED")) : QRandomGenerator::global()->generate();
    std::printf("journey: the kill's seed is %u\n", seed);
    // Each of the answer's four parts shows as a row of its own.
    killAndRestart({QStringLiteral("claude"), QStringLiteral("tell me in parts [[streaming]]"), QString(),
                    QStringLiteral("## Part "), QRandomGenerator(seed).bounded(1, 5)});
}

// Killed as soon as the notice of the user's Stop of the streamed answer
// shows: the Stop wrote it, no later save.
void ChatJourneys::anAppKilledAfterAStopKeepsWhatItShowed()
{
    killAndRestart({QStringLiteral("claude"), QStringLiteral("tell me in parts [[streaming]]"),
                    QStringLiteral("## Part 3 of the answer"), QStringLiteral("Stopped by user. Send a message to continue.")});
}

// Killed while the real `codex` runs a shell command.
void ChatJourneys::anAppKilledDuringACodexShellCallKeepsWhatItShowed()
{
    killAndRestart({QStringLiteral("codex"), QStringLiteral("run [[shell:sleep 60]]"), QString(), QStringLiteral("{running 1}"),
                    0, true});
}

// The steps that froze the app: three long Markdown answers in a full-height
// panel, the older ones read by the wheel, a message sent and answered while
// scrolled up, the panels hidden and shown, then the wheel up and down past
// the newest answer. The app keeps answering all along, ends at the newest
// answer, rests, and its memory stays bounded.
void ChatJourneys::readingSendingAndReshowingLongAnswers()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    for (int answer = 1; answer <= 3; ++answer)
        QVERIFY2(app.sendAndWait(QStringLiteral("answer %1 [[markdown]]").arg(answer)), shown(app.chatRows()));
    QQuickItem* list = chatListView(app);
    QVERIFY(list);
    QVERIFY(app.waitUntilSteady(list));

    GuiWatchdog watchdog(std::chrono::seconds(5), qint64(300) << 20);
    QVERIFY(wheel(list, 6, 1, 15));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("!list->property(\"atYEnd\").toBool()"), [&] { return !list->property("atYEnd").toBool(); }, 10000));
    QVERIFY2(app.sendAndWait(QStringLiteral("a question while reading")), shown(app.chatRows()));

    QVERIFY(togglePanels(app, false));
    QVERIFY(togglePanels(app, true));
    list = chatListView(app);
    QVERIFY(list);
    // Six up, fourteen down, then the shorter way that froze it as well: a
    // few short messages, eight up, fifteen down past the newest message.
    for (int round = 0; round < 3; ++round) {
        if (round > 0)
            QVERIFY2(app.sendAndWait(QStringLiteral("short %1").arg(round)), shown(app.chatRows()));
        QVERIFY2(wheel(list, 6, 1, 15), qPrintable(QStringLiteral("round %1: six up").arg(round)));
        QVERIFY2(wheel(list, 14, -1, 15), qPrintable(QStringLiteral("round %1: fourteen down").arg(round)));
        QVERIFY2(wheel(list, 8, 1, 15), qPrintable(QStringLiteral("round %1: eight up").arg(round)));
        QVERIFY2(wheel(list, 15, -1, 15), qPrintable(QStringLiteral("round %1: fifteen down").arg(round)));
    }

    const QString drawing = framesAtRest(app);
    QVERIFY2(drawing.isEmpty(), qPrintable(drawing));
    // Past the newest answer the list is back at it.
    int rowInView = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, rowInView), Q_ARG(qreal, list->width() / 2),
                              Q_ARG(qreal, list->property("contentY").toReal() + list->height() / 2));
    QVERIFY2(list->property("atYEnd").toBool(), qPrintable(QStringLiteral("the list rests at %1 of %2 + %3 in %4, on row %5 of %6")
        .arg(list->property("contentY").toReal()).arg(list->property("originY").toReal())
        .arg(list->property("contentHeight").toReal()).arg(list->height())
        .arg(rowInView).arg(list->property("count").toInt())));
    QVERIFY(togglePanels(app, false));
    const qint64 growth = GuiWatchdog::residentBytes() - watchdog.startBytes();
    std::printf("reading, sending and reshowing: memory grew by %lld MB\n", static_cast<long long>(growth >> 20));
    QVERIFY2(growth < (qint64(300) << 20), qPrintable(QStringLiteral("memory grew by %1 MB").arg(growth >> 20)));
}

// A person's hand over long answers for a minute: seeded random wheel bursts
// up and down (often past either end), the panels hidden and shown, the panel
// made small and big again, messages sent wherever the wheel left the list,
// the thread switched, while a long answer comes in as four messages with a
// tool call between them (`claude` hands over each message whole), so the
// thread grows by rows under the hand. Each step checks it reached the app:
// the list moved (unless at that end), the panels hid and came back, the
// window took its size, the message was sent, the thread switched. The GUI
// thread never stalls for 2 s, the memory grows by less than 300 MB, and once
// every thread has answered each window draws fewer than 20 frames in 3 s.
// VELMO_JOURNEY_SEED replays a run; each run prints its seed.
void ChatJourneys::aPersonsHand()
{
    const quint32 seed = qEnvironmentVariableIsSet("VELMO_JOURNEY_SEED") ? qgetenv("VELMO_JOURNEY_SEED").toUInt()
                                                                        : QRandomGenerator::global()->generate();
    std::printf("a person's hand: seed %u\n", seed);
    std::fflush(stdout);
    QRandomGenerator random(seed);

    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY2(twoThreadsOfLongAnswers(app, 2), shown(app.chatRows()));
    QQuickItem* list = chatListView(app);
    QVERIFY(list);
    QVERIFY(app.waitUntilSteady(list));
    ChatViewModel* chat = app.app().chat();

    // The longest stall is printed at the end.
    GuiWatchdog watchdog(std::chrono::seconds(2) * kSlowdown, qint64(300) << 20);
    QElapsedTimer clock;
    clock.start();
    int shownAgent = 1;
    // Each action is printed as it starts: a failure names the step it met.
    const auto act = [](const QString& action) {
        std::printf("a person's hand: %s\n", qPrintable(action));
        std::fflush(stdout);
    };
    while (clock.elapsed() < 60000) {
        list = chatListView(app);
        QVERIFY(list);
        const int action = random.bounded(100);
        if (action < 45) {
            const int clicks = 1 + random.bounded(16);
            const int direction = random.bounded(2) ? 1 : -1;
            act(QStringLiteral("wheel %1%2").arg(direction > 0 ? "+" : "-").arg(clicks));
            QVERIFY2(wheel(list, clicks, direction, 10 + random.bounded(40)), qPrintable(QStringLiteral("seed %1").arg(seed)));
        } else if (action < 55) {
            act(QStringLiteral("hide and show"));
            QVERIFY(togglePanels(app, false));
            QTest::qWait(random.bounded(500));
            QVERIFY(togglePanels(app, true));
        } else if (action < 65) {
            QQuickWindow* window = list->window();
            const int height = window->height();
            const int small = 300 + random.bounded(200);
            act(QStringLiteral("resize to %1 and back").arg(small));
            QVERIFY(resize(window, QSize(window->width(), small)));
            QTest::qWait(100 + random.bounded(400));
            QVERIFY(resize(window, QSize(window->width(), height)));
            QTest::qWait(100);
        } else if (action < 80) {
            if (chat->isProcessing())
                continue;
            QQuickItem* field = app.inputField();
            QVERIFY(field);
            QVERIFY(app.focusByClick(field));
            // Now and then a long answer streams in while the hand goes on.
            const bool streams = random.bounded(3) == 0;
            act(streams ? QStringLiteral("send, answered by a stream") : QStringLiteral("send"));
            const QString text = streams ? QStringLiteral("more please [[streaming]]") : QStringLiteral("short one");
            const auto sentRows = [&] {
                const QStringList rows = app.chatRows();
                return std::count_if(rows.cbegin(), rows.cend(), [&](const QString& row) {
                    return row.startsWith(QStringLiteral("user [")) && row.endsWith(QStringLiteral("]: ") + text);
                });
            };
            const auto sentBefore = sentRows();
            type(text);
            QVERIFY2(::velmo::test::waitForStep(QStringLiteral("field->property(\"text\").toString() == text"), [&] { return field->property("text").toString() == text; }, 10000),
                     qPrintable(QStringLiteral("typed \"%1\", the input shows \"%2\"").arg(text, field->property("text").toString())));
            press(QStringLiteral("Return"));
            QVERIFY2(::velmo::test::waitForStep(QStringLiteral("sentRows() > sentBefore"), [&] { return sentRows() > sentBefore; }, 10000),
                     qPrintable(QStringLiteral("\"%1\" not sent; the input shows \"%2\"").arg(text, field->property("text").toString())));
        } else {
            shownAgent = 1 - shownAgent;
            act(QStringLiteral("switch to ") + kTwoAgents[shownAgent].keys);
            QVERIFY(switchTo(app, kTwoAgents[shownAgent]));
        }
        QTest::qWait(random.bounded(300));
    }
    // The app rests once every thread has answered: a stream sent to the
    // other agent goes on after a switch, and its row's spinner rightly draws.
    const auto anyThreadAnswers = [&] {
        const QList<RoutineExecution*> threads = app.app().environment().activeFullSessionManager()->activeExecutions();
        return std::any_of(threads.cbegin(), threads.cend(), [](RoutineExecution* thread) { return thread->isProcessing(); });
    };
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("!chat->isProcessing() && !anyThreadAnswers()"), [&] { return !chat->isProcessing() && !anyThreadAnswers(); }, 120000));
    const QString drawing = framesAtRest(app);
    QVERIFY2(drawing.isEmpty(), qPrintable(drawing + QStringLiteral("; seed %1").arg(seed)));
    const qint64 growth = GuiWatchdog::residentBytes() - watchdog.startBytes();
    std::printf("a person's hand: memory grew by %lld MB, the GUI thread was silent for %lld ms at most\n",
                static_cast<long long>(growth >> 20), static_cast<long long>(watchdog.longestSilenceMs()));
}

// Going back and forth between two threads of long answers gives back what
// each thread held on screen: after 200 switches, once the app rests, it holds
// less than 100 MB more than after the first few.
void ChatJourneys::threadSwitchesGiveMemoryBack()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY2(twoThreadsOfLongAnswers(app, 3), shown(app.chatRows()));
    for (int warmUp = 0; warmUp < 10; ++warmUp)
        QVERIFY(switchTo(app, kTwoAgents[warmUp % 2]));
    QTest::qWait(2000);
    const qint64 before = GuiWatchdog::residentBytes();
    GuiWatchdog watchdog(std::chrono::seconds(10), qint64(1) << 30);
    for (int turn = 0; turn < 200; ++turn)
        QVERIFY2(switchTo(app, kTwoAgents[turn % 2]), qPrintable(QStringLiteral("switch %1").arg(turn)));
    QTest::qWait(3000);
    const qint64 growth = GuiWatchdog::residentBytes() - before;
    std::printf("200 thread switches: memory grew by %lld MB\n", static_cast<long long>(growth >> 20));
    QVERIFY2(growth < (qint64(100) << 20), qPrintable(QStringLiteral("200 switches kept %1 MB").arg(growth >> 20)));
}

// Ctrl+Alt+A held while the user speaks into the microphone (the test's own
// sound server): the dictation records while the keys are down, and once
// they are up its words wait in the chat input as the voice chip; none of the
// keys reached the focused input field. Return sends the words.
// Push to talk held where no microphone can be opened (no sound server): the
// chat's banner says the dictation failed and why, and no dictation shows.
void ChatJourneys::dictationThatCannotStartSaysWhy()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    const auto restore = qScopeGuard([] { qunsetenv("PULSE_SERVER"); });
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows())); // a thread to dictate into
    SpeechCaptureService& dictation = app.app().environment().speech()->dictation();
    QVERIFY(app.focusByClick(app.inputField()));
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+a")}));
    auto release = qScopeGuard([] { xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+a")}); });
    const auto banner = [&] {
        QQuickItem* text = app.findItem(QStringLiteral("bannerText"));
        return text && text->isVisible() ? text->property("text").toString() : QString();
    };
    const bool told = ::velmo::test::waitForStep(QStringLiteral("the banner says the dictation failed"),
        [&] { return banner().startsWith(QStringLiteral("Dictation failed: ")); }, 30000);
    QVERIFY2(told, qPrintable(QStringLiteral("holding Ctrl+Alt+A left the dictation in state %1 (%2) and the banner saying \"%3\"")
                                  .arg(int(dictation.state())).arg(dictation.errorMessage(), banner())));
    QVERIFY2(banner().contains(dictation.errorMessage()), qPrintable(banner()));
}

void ChatJourneys::pushToTalkDictatesIntoTheInput()
{
    QFile sentence(QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw"));
    if (!SpeechModelFiles::forLocale(QStringLiteral("en")).exist() || !sentence.open(QIODevice::ReadOnly))
        QSKIP("pocketsphinx-en-us and pocketsphinx-testdata are needed to dictate");
    test::PrivatePulse pulse; // before the app, whose audio stays with the first server it reaches
    const QString reason = pulse.start();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), shown(app.chatRows())); // a thread to dictate into
    ChatViewModel* chat = app.app().chat();
    SpeechCaptureService& dictation = app.app().environment().speech()->dictation();
    QVERIFY(app.focusByClick(app.inputField()));

    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+a")}));
    auto release = qScopeGuard([] { xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+a")}); });
    const bool recording = ::velmo::test::waitForStep(QStringLiteral("dictation.state() == SpeechCaptureService::State::recording"), [&] { return dictation.state() == SpeechCaptureService::State::recording; }, 30000);
    QVERIFY2(recording, "holding Ctrl+Alt+A started no dictation");
    pulse.feedMic(test::noiseSamples(pulse.folder(), 0.5) + sentence.readAll() + test::noiseSamples(pulse.folder(), 1.0));
    QVERIFY(::velmo::test::waitForStep(QStringLiteral("pulse.micFed()"), [&] { return pulse.micFed(); }, 30000));
    QTest::qWait(500); // what the server still holds
    release.dismiss();
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+a")}));

    const QString words = QStringLiteral("go forward ten meters");
    const bool dictated = ::velmo::test::waitForStep(QStringLiteral("chat->audioTranscription() == words"), [&] { return chat->audioTranscription() == words; }, 60000);
    QVERIFY2(dictated, qPrintable(QStringLiteral("the input holds \"%1\", the dictation is in state %2")
                                      .arg(chat->audioTranscription().value_or(QStringLiteral("nothing")))
                                      .arg(int(dictation.state()))));
    // The chip comes with the input bar's next layout, which a loaded machine can draw late.
    const bool chipShown = ::velmo::test::waitForStep(QStringLiteral("app.findItemWhere([](QQuickItem* item) { return item->property(\"text\").toString() == QLatin1String(\"Voice message\") &..."), [&] {
        return app.findItemWhere([](QQuickItem* item) {
            return item->property("text").toString() == QLatin1String("Voice message") && item->isVisible();
        }) != nullptr;
    }, 10000);
    QVERIFY2(chipShown, "the dictated words show no \"Voice message\" chip");
    QCOMPARE(app.inputField()->property("text").toString(), QString());

    press(QStringLiteral("Return"));
    const bool sent = ::velmo::test::waitForStep(QStringLiteral("the dictated words sent"), [&] {
        const QStringList rows = app.chatRows();
        return std::any_of(rows.cbegin(), rows.cend(), [&](const QString& row) {
            return row.startsWith(QLatin1String("user")) && row.contains(words);
        }) && !chat->isProcessing();
    }, 120000);
    QVERIFY2(sent, shown(app.chatRows()));
    QVERIFY(!chat->audioTranscription());
}

VELMO_JOURNEY_MAIN(ChatJourneys)

#include "tst_journeys_chat.moc"

// A message refused for its length shows its banner and stays in the input
// with its pasted chip. The other agent, reached by its number key, shows its
// own input and no banner; what is typed there stays there; each thread's
// draft and banner come back with it.
void ChatJourneys::aDraftAndItsBannerStayWithTheirAgent()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(app.openProjectWithTemplate(QStringLiteral("velmo-v1")));
    QVERIFY(switchTo(app, kTwoAgents[0]));
    ChatViewModel* chat = app.app().chat();
    QQuickItem* field = app.inputField();
    QVERIFY(field && (field->hasActiveFocus() || app.focusByClick(field)));

    QString log;
    for (int line = 1; log.size() <= OutputLineSplitter::kTurnTextCap; ++line)
        log += QStringLiteral("%1 INFO request handled in 12 ms, status 200, path /api/items\n").arg(line, 6, 10, QChar('0'));
    QGuiApplication::clipboard()->setText(log);
    press(QStringLiteral("ctrl+v"));
    VELMO_VERIFY_STEP("the paste makes a chip", chat->pastedTextClips().size() == 1, 30000);
    type(QStringLiteral("LOCK1"));
    VELMO_VERIFY_STEP("the typed words reach the input", chat->inputText() == QStringLiteral("LOCK1"), 10000);
    press(QStringLiteral("Return"));
    const auto banner = [&] {
        QQuickItem* text = app.findItem(QStringLiteral("bannerText"));
        return text && text->isVisible() ? text->property("text").toString() : QString();
    };
    VELMO_VERIFY_STEP("the refusal shows its banner", banner().contains(QStringLiteral("at most")), 10000);
    const QString refusal = banner();
    const auto fieldText = [&] { return app.inputField() ? app.inputField()->property("text").toString() : QString(); };
    QCOMPARE(fieldText(), QStringLiteral("LOCK1"));

    QVERIFY(switchTo(app, kTwoAgents[1]));
    VELMO_VERIFY_STEP("the other agent's input is its own",
        fieldText().isEmpty() && chat->pastedTextClips().isEmpty() && banner().isEmpty(), 10000);
    type(QStringLiteral("LOCK2"));
    VELMO_VERIFY_STEP("typed into the other agent", fieldText() == QStringLiteral("LOCK2"), 10000);

    QVERIFY(switchTo(app, kTwoAgents[0]));
    VELMO_VERIFY_STEP("the first agent's draft and banner come back",
        fieldText() == QStringLiteral("LOCK1") && chat->pastedTextClips().size() == 1 && banner() == refusal, 10000);
    QVERIFY(switchTo(app, kTwoAgents[1]));
    VELMO_VERIFY_STEP("the other agent's draft comes back", fieldText() == QStringLiteral("LOCK2") && banner().isEmpty(), 10000);
}
