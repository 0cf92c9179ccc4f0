#pragma once
// The chat panel's rules over the app-wide chat view model: the input's keys
// and submit routing, the popovers' rows, the chips, paste and drop, the
// meeting-listen bars, the MCP-conflict alert and the app-wide requests to the
// chat (focus, mode, quote, transcript). The QML panel makes one and binds it.
#include "chat/ChatPasteHandler.h"
#include "chat/InputChipModel.h"
#include "chat/PastedImageStore.h"
#include "chat/PopoverRows.h"
#include "chat/ChatViewModel.h"
#include "organization/ui/ActiveAgentHeaderModel.h"
#include "organization/ui/AgentBrowserModel.h"
#include "provisioning/UpdateBannerModel.h"
#include "provisioning/UpdateRequiredModel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velmo {

class AgentSessionManager;
class ChatEnvironment;
class ChatViewModel;
class RoutineExecution;

class ChatPanelController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmo::ChatViewModel* chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText NOTIFY stateChanged)
    Q_PROPERTY(QString modeBadgeText READ modeBadgeText NOTIFY stateChanged)
    Q_PROPERTY(bool modeBadgeIsLoop READ modeBadgeIsLoop NOTIFY stateChanged)
    Q_PROPERTY(QString modelBadgeText READ modelBadgeText NOTIFY stateChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool showsInputSection READ showsInputSection NOTIFY stateChanged)
    Q_PROPERTY(bool showsStatusRow READ showsStatusRow NOTIFY stateChanged)
    Q_PROPERTY(bool hasPendingQuestions READ hasPendingQuestions NOTIFY stateChanged)
    Q_PROPERTY(bool showsSlashPopover READ showsSlashPopover NOTIFY stateChanged)
    Q_PROPERTY(bool isVoiceCaptureActive READ isVoiceCaptureActive NOTIFY stateChanged)
    Q_PROPERTY(QString voiceCaptureText READ voiceCaptureText NOTIFY stateChanged)
    Q_PROPERTY(bool isRecordingRoomAudio READ isRecordingRoomAudio NOTIFY stateChanged)
    Q_PROPERTY(velmo::PopoverRowModel* slashRows READ slashRows CONSTANT)
    Q_PROPERTY(velmo::PopoverRowModel* resumeRows READ resumeRows CONSTANT)
    Q_PROPERTY(velmo::InputChipModel* chips READ chips CONSTANT)
    Q_PROPERTY(bool meetingListenPending READ meetingListenPending NOTIFY stateChanged)
    Q_PROPERTY(bool isMeetingMode READ isMeetingMode NOTIFY stateChanged)
    Q_PROPERTY(bool isMeetingWaiting READ isMeetingWaiting NOTIFY stateChanged)
    Q_PROPERTY(QString meetingRequestDetail READ meetingRequestDetail NOTIFY stateChanged)
    Q_PROPERTY(QString meetingSegmentText READ meetingSegmentText NOTIFY stateChanged)
    Q_PROPERTY(QString meetingNotice READ meetingNotice NOTIFY stateChanged)
    Q_PROPERTY(bool showsMCPConflictAlert READ showsMCPConflictAlert NOTIFY stateChanged)
    Q_PROPERTY(QString mcpConflictMessage READ mcpConflictMessage NOTIFY stateChanged)
    // The update notices: a banner while an update is available, the blocking
    // screen while one is required; null otherwise.
    Q_PROPERTY(velmo::UpdateBannerModel* updateBanner READ updateBanner NOTIFY updateNoticeChanged)
    Q_PROPERTY(velmo::UpdateRequiredModel* updateRequired READ updateRequired NOTIFY updateNoticeChanged)
    Q_PROPERTY(bool isDropTargeted READ isDropTargeted WRITE setIsDropTargeted NOTIFY dropTargetedChanged)
    // Why the last drop attached nothing; empty after a drop that attached something.
    Q_PROPERTY(QString dropNotice READ dropNotice NOTIFY dropTargetedChanged)
    // The active workspace's session manager, whose organization the agent
    // browser lists and whose shown thread's agent the header names; null without one.
    Q_PROPERTY(QObject* sessionManager READ sessionManager WRITE setSessionManager NOTIFY sessionManagerChanged)
    Q_PROPERTY(velmo::AgentBrowserModel* agentBrowser READ agentBrowser CONSTANT)
    Q_PROPERTY(velmo::ActiveAgentHeaderModel* activeAgentHeader READ activeAgentHeader CONSTANT)

public:
    explicit ChatPanelController(QObject* parent = nullptr);
    ~ChatPanelController() override;

    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    // Tests hand in their own clipboard and image folder.
    void setClipboard(std::function<const QMimeData*()> clipboard);
    void setImageFolder(const QString& folder);

    QString placeholderText() const;
    QString modeBadgeText() const;
    bool modeBadgeIsLoop() const;
    QString modelBadgeText() const;
    bool canSend() const;
    bool showsInputSection() const;
    bool showsStatusRow() const;
    bool hasPendingQuestions() const;
    bool showsSlashPopover() const;
    bool isVoiceCaptureActive() const;
    QString voiceCaptureText() const;
    bool isRecordingRoomAudio() const;
    PopoverRowModel* slashRows() { return &m_slashRows; }
    PopoverRowModel* resumeRows() { return &m_resumeRows; }
    InputChipModel* chips() { return &m_chips; }
    bool meetingListenPending() const;
    bool isMeetingMode() const;
    bool isMeetingWaiting() const;
    QString meetingRequestDetail() const;
    QString meetingSegmentText() const;
    const QString& meetingNotice() const { return m_meetingNotice; }
    bool showsMCPConflictAlert() const;
    QString mcpConflictMessage() const;
    UpdateBannerModel* updateBanner() const { return m_updateBanner.get(); }
    UpdateRequiredModel* updateRequired() const { return m_updateRequired.get(); }
    bool isDropTargeted() const { return m_isDropTargeted; }
    void setIsDropTargeted(bool targeted);
    const QString& dropNotice() const { return m_dropNotice; }
    static QString nothingDroppedText() { return QStringLiteral("Nothing to attach: drop files or images"); }
    // A drop attaches local files only: a web address is never fetched.
    static QString leftOutAddressText()
    {
        return QStringLiteral("A web address cannot be attached: drop files or images");
    }
    QObject* sessionManager() const;
    void setSessionManager(QObject* manager);
    AgentBrowserModel* agentBrowser() { return &m_agentBrowser; }
    ActiveAgentHeaderModel* activeAgentHeader() { return &m_activeAgentHeader; }

    // ---- input ----
    // A key pressed in the text field; true when the field must not see it.
    Q_INVOKABLE bool handleInputKey(int key, int modifiers);
    // A key that reached the chat column unhandled (Escape, Shift+Tab).
    Q_INVOKABLE bool handlePanelKey(int key, int modifiers);
    // Every edit of the field's text passes through here.
    Q_INVOKABLE void handleInputTextChange(const QString& text);
    // An explicit paste (Ctrl+V, Shift+Insert, the input menu's Paste) before
    // the field pastes; true when taken. Otherwise the field's edits until the
    // event loop turns again are that paste's.
    Q_INVOKABLE bool handlePasteKey();
    // A drop on the input section: its addresses and any image data by MIME type.
    Q_INVOKABLE void handleDropped(const QList<QUrl>& urls, const QVariantMap& imageData);
    // The picture types of a drop's formats whose data the drop handler reads.
    Q_INVOKABLE QStringList dropImageTypes(const QStringList& formats) const { return ChatPasteHandler::imageTypes(formats); }
    void handleDrop(const QMimeData& data);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void sendFromButton();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void cycleMode();
    Q_INVOKABLE void cycleModel();
    Q_INVOKABLE void chooseSlashCommand(int row);
    Q_INVOKABLE void chooseResumeSession(int row);
    Q_INVOKABLE void removeChip(int row);
    Q_INVOKABLE void cancelVoiceCapture();
    QCoro::Task<> submitTask();

    // ---- questions ----
    Q_INVOKABLE void submitAnswers(const QVariantList& answers);
    Q_INVOKABLE void dismissQuestions();

    // ---- meeting bars ----
    Q_INVOKABLE void declineMeetingListen();
    Q_INVOKABLE void startListening();
    Q_INVOKABLE void stopListening();
    QCoro::Task<> startListeningTask();
    QCoro::Task<> stopListeningTask();
    static QString segmentText(int userSegments, int roomSegments);

    // ---- MCP conflict ----
    Q_INVOKABLE void resolveMCPConflict(bool useVelmoOnly);
    static QString mcpConflictText(const QString& gitRoot, const QStringList& servers);

    // ---- agent browser ----
    // Switches the chat to the agent; nothing without a chat view model.
    void selectAgentFromBrowser(const Agent& agent);
    // Asks the project file explorer to show the department's folder.
    void postNavigateToDepartment(const Department& department);

    // ---- app-wide requests ----
    void quote(const QString& text);
    void takeTranscript(const QString& text);

    // Re-reads the app-wide state the panel shows.
    Q_INVOKABLE void refresh();

signals:
    void chatChanged();
    void stateChanged();
    void dropTargetedChanged();
    void updateNoticeChanged();
    void sessionManagerChanged();
    // The text field takes the keyboard focus.
    void inputFocusRequested();
    // The keyboard focus goes on from the text field to the next control.
    void focusNextRequested();
    // The field drops a diverted paste and shows this text again.
    void fieldTextRestored(const QString& text);
    // A submit, a send or a choice has finished (its focus step included).
    void submitFinished();

private:
    void focusStep();
    void threadShown();
    void restoreField(const QString& old);
    void applyOutcome(const ChatPasteHandler::Outcome& outcome);
    void attach(const QString& path);
    RoutineExecution* activeThread() const;
    void connectNotifications();
    void followUpdateGate();
    void connectAgentBrowser();
    void followProvider();
    void providerChanged();

    QPointer<ChatViewModel> m_chat;
    PastedImageStore m_images;
    std::function<const QMimeData*()> m_clipboard;
    bool m_pasting = false; // the field pastes what handlePasteKey let through
    PopoverRowModel m_slashRows;
    PopoverRowModel m_resumeRows;
    InputChipModel m_chips;
    QPointer<RoutineExecution> m_observedThread;
    QPointer<RoutineExecution> m_listeningThread; // the thread that asked for listening
    QString m_meetingNotice;
    bool m_isDropTargeted = false;
    QString m_dropNotice;
    QPointer<QObject> m_followedGate;
    int m_noticeState = -1;
    std::unique_ptr<UpdateBannerModel> m_updateBanner;
    std::unique_ptr<UpdateRequiredModel> m_updateRequired;
    QList<QMetaObject::Connection> m_chatConnections;
    QList<QMetaObject::Connection> m_threadConnections;
    const ChatEnvironment* m_providerFollowed = nullptr; // only compared: observed once per environment
    AIProvider m_shownProvider = AIProvider::claude;
    QPointer<AgentSessionManager> m_sessionManager;
    AgentBrowserModel m_agentBrowser;
    ActiveAgentHeaderModel m_activeAgentHeader;
};

} // namespace velmo
