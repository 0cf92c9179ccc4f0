// The chat panel's rules without a window: the input's key table, the
// diverted paste through the panel, the app-wide requests, the meeting bars
// and the MCP-conflict message.
#include "ChatFakes.h"
#include "chat/ChatPanelController.h"
#include "chat/ChatViewModel.h"
#include "core/NotificationHub.h"
#include "provisioning/UpdateGateService.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;
using namespace velmo::test;

namespace {

// A meeting capture that always starts and counts what it was given.
class MeetingEnvironment : public FakeEnvironment {
public:
    int starts = 0;
    int stops = 0;
    QCoro::Task<std::optional<QString>> startMeetingCapture(RoutineExecution* thread) override
    {
        ++starts;
        thread->setMeetingListenPending(false);
        thread->setIsMeetingMode(true);
        co_return std::nullopt;
    }
    // The words pending at the stop become its last user segment.
    QCoro::Task<> stopMeetingCapture() override
    {
        ++stops;
        ++userSegments;
        co_return;
    }
    int userSegments = 1;
    std::pair<int, int> meetingSegmentCounts() const override { return {userSegments, 1}; }
};

} // namespace

class TestChatPanelController : public QObject {
    Q_OBJECT

    MeetingEnvironment m_env;
    std::unique_ptr<FakeSessions> m_sessions;
    std::unique_ptr<ChatViewModel> m_chat;
    std::unique_ptr<ChatPanelController> m_panel;
    std::shared_ptr<FakeService> m_service;
    RoutineExecution* m_thread = nullptr;
    QTemporaryDir m_dir;
    QMimeData m_clipboard;

private slots:
    void init()
    {
        m_panel.reset();
        m_chat.reset();
        m_sessions = std::make_unique<FakeSessions>();
        m_env = MeetingEnvironment();
        m_env.manager = m_sessions.get();
        m_thread = m_sessions->addThread(makeAgent("eng/ann", "Ann"));
        m_service = std::make_shared<FakeService>();
        m_thread->setAIService(m_service);
        m_chat = std::make_unique<ChatViewModel>(&m_env, nullptr);
        m_chat->syncWithActiveExecution();
        m_panel = std::make_unique<ChatPanelController>();
        m_panel->setClipboard([this] { return &m_clipboard; });
        m_panel->setImageFolder(m_dir.filePath("images"));
        m_panel->setChat(m_chat.get());
        m_clipboard.clear();
    }

    void popoverRowsAreWellBehavedModels()
    {
        QAbstractItemModelTester slash(m_panel->slashRows());
        QAbstractItemModelTester chips(m_panel->chips());
        m_chat->setInputText("/");
        QVERIFY(m_panel->slashRows()->count() > 1);
        QCOMPARE(m_panel->slashRows()->data(m_panel->slashRows()->index(0), PopoverRowModel::SectionRole).toString(),
                 QString("Commands"));
        m_chat->setInputText("/clea");
        QCOMPARE(m_panel->slashRows()->count(), 1);
        QCOMPARE(m_panel->slashRows()->data(m_panel->slashRows()->index(0), PopoverRowModel::TitleRole).toString(),
                 QString("/clear"));
        m_chat->setInputText("/clea x");
        QVERIFY(!m_panel->showsSlashPopover());
        m_chat->addPastedTextClip(QString(200, 'x'));
        m_chat->setAudioTranscription(QString("spoken"));
        QCOMPARE(m_panel->chips()->count(), 2);
        m_panel->removeChip(1);
        QVERIFY(!m_chat->audioTranscription());
    }

    void keyTable()
    {
        // A slash with no matching command still takes the arrows and Escape.
        m_chat->setInputText("/xyz");
        QVERIFY(!m_panel->showsSlashPopover());
        QVERIFY(m_panel->handleInputKey(Qt::Key_Up, Qt::NoModifier));
        QVERIFY(m_panel->handleInputKey(Qt::Key_Escape, Qt::NoModifier));
        QCOMPARE(m_chat->inputText(), QString());
        QVERIFY(!m_panel->handleInputKey(Qt::Key_Up, Qt::NoModifier));
        QVERIFY(!m_panel->handleInputKey(Qt::Key_Escape, Qt::NoModifier));
        // Escape outside the popovers stops only a running turn.
        QVERIFY(!m_panel->handlePanelKey(Qt::Key_Escape, Qt::NoModifier));
        m_thread->setIsProcessing(true);
        m_chat->syncWithActiveExecution();
        QVERIFY(m_panel->handlePanelKey(Qt::Key_Escape, Qt::NoModifier));
        QTRY_VERIFY(!m_chat->isProcessing());
        // Tab goes on to the next control, typing nothing and changing no mode.
        QSignalSpy leaves(m_panel.get(), &ChatPanelController::focusNextRequested);
        m_chat->setInputText("ab");
        QVERIFY(m_panel->handleInputKey(Qt::Key_Tab, Qt::NoModifier));
        QCOMPARE(leaves.size(), 1);
        QCOMPARE(m_chat->inputText(), QString("ab"));
        QCOMPARE(m_chat->chatMode(), ChatMode::default_);
        m_chat->setInputText(QString());
        // Shift+Tab cycles the mode once and asks for the focus.
        QSignalSpy focus(m_panel.get(), &ChatPanelController::inputFocusRequested);
        QVERIFY(m_panel->handleInputKey(Qt::Key_Backtab, Qt::ShiftModifier));
        QCOMPARE(m_chat->chatMode(), ChatMode::plan);
        QCOMPARE(focus.size(), 1);
        QCOMPARE(leaves.size(), 1);
        QCOMPARE(m_panel->placeholderText(), QString::fromUtf8("Plan mode — describe what to plan..."));
        QCOMPARE(m_panel->modeBadgeText(), QString("PLAN"));
        // Shift+Return appends a line feed at the end.
        m_chat->setInputText("ab");
        QVERIFY(m_panel->handleInputKey(Qt::Key_Return, Qt::ShiftModifier));
        QCOMPARE(m_chat->inputText(), QString("ab\n"));
    }

    void blanksEnableSendButSendNothing()
    {
        m_chat->setInputText("   ");
        QVERIFY(m_panel->canSend());
        QSignalSpy finished(m_panel.get(), &ChatPanelController::submitFinished);
        m_panel->submit();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(m_service->sent.isEmpty());
        QCOMPARE(m_chat->inputText(), QString("   "));
    }

    void longPasteBecomesAClipAndTheFieldIsRestored()
    {
        m_chat->setInputText("draft");
        m_clipboard.setText(QString(150, 'p'));
        QSignalSpy restored(m_panel.get(), &ChatPanelController::fieldTextRestored);
        QVERIFY(!m_panel->handlePasteKey()); // the field pastes
        m_panel->handleInputTextChange("draft" + QString(150, 'p'));
        QCOMPARE(m_chat->inputText(), QString("draft"));
        QCOMPARE(m_chat->pastedTextClips().size(), 1);
        QTRY_COMPARE(restored.size(), 1);
        QCOMPARE(restored[0][0].toString(), QString("draft"));
        // Ctrl+V of a long text is taken before the field sees it.
        m_clipboard.setText(QString(5001, 'q'));
        QVERIFY(m_panel->handlePasteKey());
        QCOMPARE(m_chat->pastedTextClips().size(), 2);
    }

    // Text inserted without an explicit paste (a middle-click of the primary
    // selection, an input method, a drop) stays in the field whatever the
    // clipboard holds; a paste's edits count as the paste only until the event
    // loop turns.
    void aLargeInsertionThatIsNoPasteStaysInTheField()
    {
        m_chat->setInputText("draft ");
        m_clipboard.setText("other text on the clipboard");
        QSignalSpy restored(m_panel.get(), &ChatPanelController::fieldTextRestored);
        const QString inserted = "draft " + QString(6 * 1024, 'm');
        m_panel->handleInputTextChange(inserted);
        QCOMPARE(m_chat->inputText(), inserted);
        QVERIFY(m_chat->pastedTextClips().isEmpty());

        m_clipboard.setText(QString(150, 'p'));
        QVERIFY(!m_panel->handlePasteKey());
        QCoreApplication::processEvents();
        m_panel->handleInputTextChange(inserted + QString(150, 'p'));
        QCOMPARE(m_chat->inputText(), inserted + QString(150, 'p'));
        QVERIFY(m_chat->pastedTextClips().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(restored.size(), 0);
    }

    // A past thread's row: its title (else its topic, else "Untitled Thread"),
    // the agent part of its agent id, its age and a count from one message on.
    void resumeRowsOfPastThreads_data()
    {
        QTest::addColumn<QString>("title"); // "-": none
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("badge");
        QTest::newRow("titled") << "Plan" << "-" << "eng/ann" << 3 << "Plan" << "ann" << "3";
        QTest::newRow("empty title: the topic") << "" << "Standup" << "ann" << 1 << "Standup" << "ann" << "1";
        QTest::newRow("blank title unchanged") << "   " << "Topic" << "-" << 0 << "   " << "" << "";
        QTest::newRow("neither") << "-" << "" << "" << 0 << "Untitled Thread" << "" << "";
        QTest::newRow("deep agent id") << "x" << "-" << "ops/eu/bob" << 12 << "x" << "bob" << "12";
    }
    void resumeRowsOfPastThreads()
    {
        QFETCH(QString, title);
        QFETCH(QString, topic);
        QFETCH(QString, agentId);
        QFETCH(int, messages);
        QFETCH(QString, shownTitle);
        QFETCH(QString, tag);
        QFETCH(QString, badge);
        const auto given = [](const QString& text) { return text == "-" ? std::nullopt : std::optional<QString>(text); };
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
        auto session = PersistedSession::create("t", now.addSecs(-2 * 3600), given(title), messages, std::nullopt,
                                                std::nullopt, {}, QString());
        session->setTopic(given(topic));
        session->setAgentId(given(agentId));
        const QList<PopoverRow> rows = PopoverRowModel::resumeRows({session}, now);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].title, shownTitle);
        QCOMPARE(rows[0].tag, tag);
        QCOMPARE(rows[0].subtitle, QString("2h ago"));
        QCOMPARE(rows[0].badge, badge);
        QCOMPARE(rows[0].section, QString("Past Threads"));
    }

    // With only a picture on the clipboard, text the user commits in one edit
    // (an input method's characters, a completion) stays text; the picture is
    // attached only by an explicit paste.
    void committedTextStaysWithAPictureOnTheClipboard_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("now");
        QTest::newRow("two characters of an input method") << QString("ni ") << QString::fromUtf8("ni \u4f60\u597d");
        QTest::newRow("a word of an input method") << QString() << QString::fromUtf8("\u3053\u3093\u306b\u3061\u306f");
        QTest::newRow("a completion") << QString("deplo") << QString("deployment ");
    }
    void committedTextStaysWithAPictureOnTheClipboard()
    {
        QFETCH(QString, old);
        QFETCH(QString, now);
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        m_clipboard.setData("image/png", png);
        m_chat->setInputText(old);
        QSignalSpy restored(m_panel.get(), &ChatPanelController::fieldTextRestored);

        m_panel->handleInputTextChange(now);
        QCOMPARE(m_chat->inputText(), now);
        QVERIFY(m_env.attachments.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(restored.size(), 0);

        QVERIFY(m_panel->handlePasteKey());
        QCOMPARE(m_env.attachments.size(), 1);
        QVERIFY(QFileInfo(m_env.attachments.first()).fileName().startsWith("pasted_"));
        QCOMPARE(m_chat->inputText(), now);
    }

    // A thread the panel shows is pre-rendered, when the chat is attached and at
    // every switch, and takes the typing unless its agent waits on questions.
    void aShownThreadIsWarmedAndFocused()
    {
        int warmed = 0;
        m_chat->setRenderCacheWarmer([&](const QList<RichMessage>&, std::function<void()> done) {
            ++warmed;
            done();
            return std::function<void()>();
        });
        m_thread->appendMessage(RichMessage::userMessage("hi", std::nullopt));
        m_chat->syncWithActiveExecution();
        ChatPanelController panel;
        QSignalSpy focus(&panel, &ChatPanelController::inputFocusRequested);
        panel.setChat(m_chat.get());
        QCOMPARE(warmed, 1);
        QCOMPARE(m_thread->cacheWarmingState(), RoutineExecution::CacheWarmingState::warm);
        QTRY_COMPARE(focus.size(), 1);

        RoutineExecution* bob = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        bob->appendMessage(RichMessage::userMessage("hello", std::nullopt));
        m_chat->syncWithActiveExecution();
        QCOMPARE(warmed, 2);
        QTRY_COMPARE(focus.size(), 2);

        // A thread whose agent asks: its cards take the keys.
        RoutineExecution* cy = m_sessions->addThread(makeAgent("eng/cy", "Cy"));
        PendingAIQuestion question;
        question.id = "q";
        question.question.question = "Which?";
        m_sessions->questions[cy] = {question};
        m_chat->syncWithActiveExecution();
        QCoreApplication::processEvents();
        QCOMPARE(focus.size(), 2);
    }

    void dropAttachesLocalFiles()
    {
        QAbstractItemModelTester chips(m_panel->chips());
        m_panel->handleDropped({QUrl::fromLocalFile("/tmp/notes.txt"), QUrl("http://example.com/x.png")}, {});
        QCOMPARE(m_env.attachments, QStringList{"/tmp/notes.txt"});
        QCOMPARE(m_panel->chips()->count(), 1);
        // The same file dropped again stays one chip.
        m_panel->handleDropped({QUrl::fromLocalFile("/tmp/notes.txt")}, {});
        QCOMPARE(m_env.attachments, QStringList{"/tmp/notes.txt"});
        QCOMPARE(m_panel->chips()->count(), 1);
        m_panel->removeChip(0);
        QVERIFY(m_env.attachments.isEmpty());
    }

    // A path the environment holds twice (a failed turn gave it back) is two
    // chips, each removed on its own.
    void repeatedAttachmentsAreChipsOfTheirOwn()
    {
        QAbstractItemModelTester chips(m_panel->chips());
        m_env.attachments = {"/tmp/a.png"};
        m_panel->refresh();
        m_env.attachments = {"/tmp/a.png", "/tmp/b.png", "/tmp/a.png"};
        m_panel->refresh();
        QCOMPARE(m_panel->chips()->count(), 3);
        m_env.attachments = {"/tmp/b.png", "/tmp/a.png", "/tmp/a.png"};
        m_panel->refresh();
        QCOMPARE(m_panel->chips()->count(), 3);
        m_panel->removeChip(2);
        QCOMPARE(m_env.attachments, (QStringList{"/tmp/b.png", "/tmp/a.png"}));
        QCOMPARE(m_panel->chips()->count(), 2);
    }

    // A drop that attaches nothing says so until the next drag arrives.
    void emptyDropSaysSo()
    {
        m_panel->setIsDropTargeted(true);
        m_panel->handleDropped({}, {{"text/plain", QByteArray("x")}});
        QVERIFY(!m_panel->isDropTargeted());
        QCOMPARE(m_panel->dropNotice(), ChatPanelController::nothingDroppedText());
        QVERIFY(m_env.attachments.isEmpty());
        // A web address is left out in words, also beside a file that is attached.
        m_panel->handleDropped({QUrl("https://example.com/x.png")}, {{"text/plain", QByteArray("x")}});
        QCOMPARE(m_panel->dropNotice(), ChatPanelController::leftOutAddressText());
        m_panel->handleDropped({QUrl::fromLocalFile("/tmp/kept.txt"), QUrl("https://example.com/page")}, {});
        QCOMPARE(m_panel->dropNotice(), ChatPanelController::leftOutAddressText());
        QCOMPARE(m_env.attachments, QStringList{"/tmp/kept.txt"});
        m_env.attachments.clear();
        m_panel->setIsDropTargeted(true);
        QCOMPARE(m_panel->dropNotice(), QString());
        m_panel->handleDropped({QUrl::fromLocalFile("/tmp/notes.txt")}, {});
        QCOMPARE(m_panel->dropNotice(), QString());
        QCOMPARE(m_env.attachments, QStringList{"/tmp/notes.txt"});
    }

    void notifications()
    {
        QSignalSpy focus(m_panel.get(), &ChatPanelController::inputFocusRequested);
        m_chat->setInputText("draft");
        emit NotificationHub::shared().quoteMessageRequested("line one\nline two");
        QCOMPARE(m_chat->inputText(), QString("> line one\nline two\n\n"));
        emit NotificationHub::shared().pushToTalkTranscriptionReady("hello there");
        QCOMPARE(m_chat->audioTranscription(), std::optional<QString>("hello there"));
        emit NotificationHub::shared().cycleChatModeRequested();
        QCOMPARE(m_chat->chatMode(), ChatMode::plan);
        QCOMPARE(focus.size(), 3);
        // Questions keep the keyboard against a focus request.
        PendingAIQuestion question;
        question.question.header = "H";
        m_sessions->questions[m_thread] = {question};
        m_chat->syncWithActiveExecution();
        emit NotificationHub::shared().focusChatInputRequested();
        QCOMPARE(focus.size(), 3);
    }

    void segmentText_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << QString();
        QTest::newRow("one") << 0 << 1 << "1 segment";
        QTest::newRow("sum") << 2 << 1 << "3 segments";
    }
    void segmentText()
    {
        QFETCH(int, user);
        QFETCH(int, room);
        QFETCH(QString, text);
        QCOMPARE(ChatPanelController::segmentText(user, room), text);
    }

    void meetingRequestAndStopActOnTheAskingThread()
    {
        m_thread->setMeetingListenTopic(QString("Standup"));
        m_thread->setMeetingListenPending(true);
        m_thread->setIsProcessing(true);
        QCOMPARE(m_panel->meetingRequestDetail(), QString("Waiting for agent to finish..."));
        m_thread->setIsProcessing(false);
        QCOMPARE(m_panel->meetingRequestDetail(), QString("Topic: Standup"));
        m_panel->startListening();
        QTRY_VERIFY(m_thread->isMeetingMode());
        // Another thread becomes active before the user stops.
        RoutineExecution* other = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        other->setIsMeetingMode(true);
        m_panel->stopListening();
        QTRY_COMPARE(m_service->sent.size(), 1);
        QCOMPARE(m_service->sent[0], QString("[SYSTEM]: Meeting capture stopped. 2 user segments, 1 room segments captured."));
        QVERIFY(!m_thread->isMeetingMode());
        QVERIFY(other->isMeetingMode());
        QCOMPARE(m_thread->messages().last().role, MessageRole::system);
    }

    // The stop's summary waits for a thread whose process is still starting.
    void theStopSummaryForABootingThreadGoesWhenTheBootEnds()
    {
        m_thread->setMeetingListenPending(true);
        m_panel->startListening();
        QTRY_VERIFY(m_thread->isMeetingMode());
        m_thread->setIsBooting(true);
        m_panel->stopListening();
        QTRY_VERIFY(!m_thread->isMeetingMode());
        QTest::qWait(50);
        QVERIFY(m_service->sent.isEmpty());
        m_thread->setIsBooting(false);
        QTRY_COMPARE(m_service->sent.size(), 1);
        QVERIFY(m_service->sent[0].startsWith(QString("[SYSTEM]: Meeting capture stopped.")));
    }

    void meetingDeclineAndUnavailableCapture()
    {
        FakeEnvironment plain;
        plain.manager = m_sessions.get();
        ChatViewModel chat(&plain, nullptr);
        ChatPanelController panel;
        panel.setChat(&chat);
        m_thread->setMeetingListenPending(true);
        panel.startListening();
        QTRY_VERIFY(!panel.meetingNotice().isEmpty());
        QVERIFY(m_thread->meetingListenPending()); // nothing lost: the request stays
        panel.declineMeetingListen();
        QVERIFY(!m_thread->meetingListenPending());
        QVERIFY(!m_thread->meetingListenTopic());
        QVERIFY(m_thread->messages().isEmpty());
    }

    void updateNoticesFollowTheGate()
    {
        UpdateGateService gate(QUrl(), "1.0.0", {UpdateGateService::kForceRequiredArgument}, QUrl("https://example.com/releases"));
        m_env.gate = &gate;
        m_panel->setChat(nullptr);
        m_panel->setChat(m_chat.get());
        QVERIFY(!m_panel->updateRequired());
        QVERIFY(!m_panel->updateBanner());
        QSignalSpy changed(m_panel.get(), &ChatPanelController::updateNoticeChanged);
        auto check = gate.checkForUpdate();
        QTRY_VERIFY(m_panel->updateRequired());
        QVERIFY(!m_panel->updateBanner()); // no settings to keep a dismissal in: no banner either way
        m_panel->setChat(nullptr);
        m_env.gate = nullptr;
    }

    void mcpConflictText()
    {
        QCOMPARE(ChatPanelController::mcpConflictText("/home/ann/shop", {"a", "b"}),
                 QString("A project .mcp.json was found at shop with other MCP servers (a, b). Velmo's tools are "
                         "currently unavailable because this file overrides the global config.\n\nHow would you "
                         "like to resolve this?"));
        QCOMPARE(ChatPanelController::mcpConflictText("/home/ann/shop", {}),
                 QString("A project .mcp.json was found at shop with a stale Velmo entry. How would you like to fix it?"));
    }

    // The browser's choices: an agent switches the chat, a department goes to
    // the project explorer and switches nothing; with no chat, a choice is dropped.
    void browserChoices()
    {
        const Agent bob = makeAgent("eng/bob", "Bob");
        QSignalSpy navigate(&NotificationHub::shared(), &NotificationHub::navigateToDepartment);
        emit m_panel->agentBrowser()->agentSelected(bob);
        QTRY_COMPARE(m_sessions->standbyRequests.size(), 1);
        QCOMPARE(m_sessions->standbyRequests[0].id, QStringLiteral("eng/bob"));

        Department eng;
        eng.id = QStringLiteral("eng");
        eng.name = QStringLiteral("Engineering");
        eng.folderURL = QStringLiteral("/p/org/eng");
        emit m_panel->agentBrowser()->departmentSelected(eng);
        QCOMPARE(navigate.size(), 1);
        QCOMPARE(navigate[0][0].toString(), QStringLiteral("/p/org/eng"));
        QCOMPARE(m_sessions->standbyRequests.size(), 1);

        m_panel->setChat(nullptr);
        m_panel->selectAgentFromBrowser(bob);
        QTest::qWait(20);
        QCOMPARE(m_sessions->standbyRequests.size(), 1);
    }
};

QTEST_MAIN(TestChatPanelController)
#include "tst_chat_panel_controller.moc"
