#pragma once
// The chat state behind one chat panel. It owns no conversation: it mirrors
// the active agent thread of the active session manager (messages, processing
// flag, activity step) and holds the input, the modes, the pickers and the
// last error. Main thread only; every task it starts holds it weakly.
#include "model/AISessionOptions.h"
#include "chat/ChatMode.h"
#include "chat/PastedTextClip.h"
#include "chat/SlashCommand.h"
#include "chat/TouchedFile.h"
#include "model/ChatError.h"
#include "model/PendingAIQuestion.h"
#include "persistence/PersistedSession.h"
#include "model/ProcessingStep.h"
#include "model/RichMessage.h"

#include <QCoro/QCoroQmlTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velmo {

class ChatEnvironment;
class ChatSessions;
class ModelContext;
class RoutineExecution;
struct Agent;

class ChatViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
    Q_PROPERTY(bool cacheWarmed READ cacheWarmed NOTIFY cacheWarmedChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    // Conversations that cannot be written, in words naming the file and the reason; empty while saves work.
    Q_PROPERTY(QString saveProblemText READ saveProblemText NOTIFY saveProblemChanged)
    Q_PROPERTY(QString saveProblemAction READ saveProblemAction NOTIFY saveProblemChanged)
    // What the app could not do for the user, one a line (core/AppNotices.h); empty while all works.
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(int pastedTextClipCount READ pastedTextClipCount NOTIFY pastedTextClipsChanged)
    // A null string while there is no transcript.
    Q_PROPERTY(QString audioTranscription READ audioTranscriptionText NOTIFY audioTranscriptionChanged)
    Q_PROPERTY(int slashSelectedIndex READ slashSelectedIndex NOTIFY slashSelectedIndexChanged)
    Q_PROPERTY(bool showsSlashCommandPopover READ showsSlashCommandPopover NOTIFY inputTextChanged)
    Q_PROPERTY(bool showResumeSessionPicker READ showResumeSessionPicker NOTIFY resumePickerChanged)
    Q_PROPERTY(int resumeSelectedIndex READ resumeSelectedIndex NOTIFY resumePickerChanged)
    Q_PROPERTY(velmo::ChatMode chatMode READ chatMode NOTIFY chatModeChanged)
    Q_PROPERTY(int autoContinueCount READ autoContinueCount NOTIFY autoContinueCountChanged)
    Q_PROPERTY(QString activityText READ activityText NOTIFY currentStepChanged)
    // The activity row's symbol, the tool's one-line description, and a number
    // that changes with every step (the row's pulse restarts on it).
    Q_PROPERTY(QString activitySymbol READ activitySymbol NOTIFY currentStepChanged)
    Q_PROPERTY(QString activityDescription READ activityDescription NOTIFY currentStepChanged)
    Q_PROPERTY(int activityStepKey READ activityStepKey NOTIFY currentStepChanged)
    Q_PROPERTY(QVariantList pendingQuestions READ pendingQuestionsForView NOTIFY pendingQuestionsChanged)
    // Whether the session manager has an organization loaded (the message list's empty state).
    Q_PROPERTY(bool hasOrganization READ hasOrganization NOTIFY organizationChanged)

public:
    static constexpr int kAutoContinueLimit = 20;
    static constexpr int kAutoContinueDelayMs = 2000;
    static constexpr int kCompactKeep = 30;
    static constexpr int kResumeLimit = 20;

    // Pre-renders a thread's messages; calls `done` when the run has ended (warm or
    // cancelled) and returns what cancels the run (may be empty).
    using RenderCacheWarmer =
        std::function<std::function<void()>(const QList<RichMessage>&, std::function<void()> done)>;

    ChatViewModel(ChatEnvironment* environment, ModelContext* context, QObject* parent = nullptr);
    ~ChatViewModel() override;

    ChatEnvironment* environment() const { return m_env; }

    // ---- mirror of the active thread ----
    // The chat's own copy of the thread's shown messages, brought up to date
    // from the first one that changed: it never shares the thread's list.
    const QList<RichMessage>& messages() const { return m_messages; }
    int messageCount() const { return int(m_messages.size()); }
    // The first message the last change of messages() may have changed, and
    // a count of those changes: a list that saw the change before rebuilds
    // only its rows from there.
    qsizetype messagesChangedFrom() const { return m_messagesChangedFrom; }
    quint64 messagesGeneration() const { return m_messagesGeneration; }
    bool cacheWarmed() const { return m_cacheWarmed; }
    bool isProcessing() const { return m_isProcessing; }
    const std::optional<ChatError>& error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const;
    const ProcessingStep& currentStep() const { return m_currentStep; }
    QString activityText() const;
    QString activitySymbol() const;
    QString activityDescription() const;
    int activityStepKey() const { return m_stepCount; }
    const TurnFilesCache& turnFilesCache() const { return m_turnFiles.files; }
    // The index of the first message whose turn files the last update of the
    // cache may have changed, and a count of those updates: a list that saw
    // the update before knows which of its rows to look at again.
    qsizetype turnFilesChangedFrom() const { return m_turnFilesChangedFrom; }
    quint64 turnFilesGeneration() const { return m_turnFilesGeneration; }
    const std::optional<QUuid>& observedExecutionId() const { return m_observedExecutionId; }
    // Drafts kept for threads not shown; a thread that ends takes its own with it.
    qsizetype keptDraftCount() const { return m_drafts.size(); }
    quint64 lastSyncedGeneration() const { return m_lastSyncedGeneration; }
    bool isLongRunningMode() const;

    Q_INVOKABLE void syncWithActiveExecution();
    Q_INVOKABLE void warmRenderCacheIfNeeded();
    void setRenderCacheWarmer(RenderCacheWarmer warmer) { m_warmer = std::move(warmer); }

    // ---- input ----
    const QString& inputText() const { return m_inputText; }
    void setInputText(const QString& text);
    const QList<PastedTextClip>& pastedTextClips() const { return m_pastedTextClips; }
    int pastedTextClipCount() const { return int(m_pastedTextClips.size()); }
    const std::optional<QString>& audioTranscription() const { return m_audioTranscription; }
    QString audioTranscriptionText() const { return m_audioTranscription.value_or(QString()); }
    void setAudioTranscription(const std::optional<QString>& text);
    Q_INVOKABLE void addPastedTextClip(const QString& text);
    void removePastedTextClip(const QUuid& id);
    Q_INVOKABLE void removePastedTextClip(const QString& id) { removePastedTextClip(QUuid::fromString(id)); }

    // ---- sending ----
    QCoro::Task<> sendMessage();
    Q_INVOKABLE QCoro::QmlTask submit() { return sendMessage(); }

    // ---- saving and titling ----
    void persistActiveThread();
    void startThreadTitleGeneration(RoutineExecution* thread, const QString& text);
    void applyGeneratedTitle(RoutineExecution* thread, const QString& title);

    // ---- modes ----
    ChatMode chatMode() const;
    bool isPlanMode() const { return m_isPlanMode; }
    int autoContinueCount() const { return m_autoContinueCount; }
    bool hasPendingAutoContinue() const { return m_autoContinueTimer.isActive(); }
    // The wait before a continue; shorter only in tests.
    void setAutoContinueDelay(int ms) { m_autoContinueTimer.setInterval(ms); }
    const AISessionOptions& lastAppliedOptions() const { return m_lastAppliedOptions; }
    AISessionOptions currentSessionOptions() const;
    Q_INVOKABLE void cycleChatMode();
    Q_INVOKABLE void togglePlanMode();
    void setModel(const std::optional<AIModel>& model);
    QCoro::Task<> applyCurrentSessionOptions();
    void scheduleAutoContinue();
    // The text of the n-th automatic continue.
    static QString autoContinueText(int n);

    // ---- slash commands ----
    bool showsSlashCommandPopover() const;
    QString slashQuery() const;
    QList<SlashCommand> filteredSlashCommands() const;
    int slashSelectedIndex() const { return m_slashSelectedIndex; }
    Q_INVOKABLE void slashNavigateUp();
    Q_INVOKABLE void slashNavigateDown();
    QCoro::Task<> confirmSlashSelection();
    Q_INVOKABLE QCoro::QmlTask confirmSlashCommand() { return confirmSlashSelection(); }
    QCoro::Task<> executeSlashCommand(SlashCommand command);
    void compactMessages();
    void resetChatState(bool emptyThread);
    void openResumePicker();
    bool showResumeSessionPicker() const { return m_showResumeSessionPicker; }
    const QList<std::shared_ptr<PersistedSession>>& resumeSessions() const { return m_resumeSessions; }
    int resumeSelectedIndex() const { return m_resumeSelectedIndex; }
    QList<std::shared_ptr<PersistedSession>> filteredResumeSessions() const;
    Q_INVOKABLE void resumeNavigateUp();
    Q_INVOKABLE void resumeNavigateDown();
    Q_INVOKABLE void dismissResumePicker();

    // ---- stop, questions, agent switch ----
    Q_INVOKABLE void stopAgent();
    QList<PendingAIQuestion> pendingQuestions() const;
    // The same questions as plain maps for the question cards.
    QVariantList pendingQuestionsForView() const;
    QCoro::Task<> answerQuestions(QMap<QString, QString> answers);
    // The question cards' answers: header to the chosen text.
    Q_INVOKABLE QCoro::QmlTask submitAnswers(const QVariantMap& answers);
    // One answer per pending question, in their order (none: no line for it).
    QCoro::Task<> answerQuestionsInOrder(QList<std::optional<QString>> answers);
    // The question cards' answers by position: a text or null each.
    Q_INVOKABLE QCoro::QmlTask submitAnswerList(const QVariantList& answers);
    Q_INVOKABLE void dismissQuestions();
    QCoro::Task<> switchToAgent(Agent agent);
    // The agent of the loaded organization with this id; an unknown id changes nothing.
    Q_INVOKABLE QCoro::QmlTask switchToAgent(const QString& agentId);

    // ---- message list ----
    bool hasOrganization() const;
    // The banner's Dismiss: clears the error. Nothing is retried; agents start when the user sends.
    Q_INVOKABLE void dismissError();
    QString saveProblemText() const;
    // The banner's button: "Try Again" while writing fails, "Dismiss" for what the last run lost.
    QString saveProblemAction() const;
    // The saving banner's Try Again: every workspace writes what it holds unwritten now.
    Q_INVOKABLE void retrySaving();
    QString noticeText() const;
    // The notice banner's Dismiss: hides what it says now.
    Q_INVOKABLE void dismissNotice();

signals:
    void messagesChanged();
    // The session manager, or its organization, changed (the empty state follows it).
    void organizationChanged();
    void cacheWarmedChanged();
    void isProcessingChanged();
    void errorChanged();
    void saveProblemChanged();
    void noticeChanged();
    void currentStepChanged();
    void pendingQuestionsChanged();
    void turnFilesCacheChanged();
    void inputTextChanged();
    void pastedTextClipsChanged();
    void audioTranscriptionChanged();
    void slashSelectedIndexChanged();
    void resumePickerChanged();
    void chatModeChanged();
    void autoContinueCountChanged();
    // The app-wide state the panel shows beside the thread changed (attachments,
    // the active thread's meeting flags, update notices, the MCP conflict).
    void panelStateChanged();

private:
    struct TurnInput {
        QString rawText;
        QString trimmedText;
        QStringList attachments;
        QList<PastedTextClip> clips;
        std::optional<QString> transcript;
        bool isEmpty() const;
    };

    // What the user left in a thread's input and the error shown over it,
    // kept while another thread is shown.
    struct Draft {
        QString text;
        QList<PastedTextClip> clips;
        std::optional<QString> transcript;
        QStringList attachments;
        std::optional<ChatError> error;
        bool holdsInput() const;
    };

    ChatSessions* sessions() const;
    RoutineExecution* activeThread() const;
    // The input and error are the shown thread's: they stay with the thread left and the
    // thread shown brings back its own.
    void carryDraftTo(RoutineExecution* thread);
    void putDraftAway();
    void showActiveThread();
    void keepDraft(const QUuid& thread, const Draft& draft);
    Draft liveDraft(bool withAttachments) const;
    void showDraft(const Draft& draft, bool sameOwner);
    void takeBackHeldAttachments(const void* owner, const QUuid& shown);
    void keepDraftsOf(RoutineExecution* thread);
    bool showsThread(const RoutineExecution* thread) const;
    // Brings m_messages to the thread's shown messages, from the first that
    // changed since they were last brought (all of them: `whole`); returns that first one.
    qsizetype mirrorMessages(const RoutineExecution& thread, bool whole);
    void noteMessagesChanged(qsizetype from);
    void observe(RoutineExecution* thread);
    void mirrorStep(const ProcessingStep& step);
    void mirrorOrganization();
    void mirrorQuestions(const QList<PendingAIQuestion>& questions);
    void setIsProcessing(bool value);
    void setError(const std::optional<ChatError>& error);
    void tellVoiceFailure();
    void setSlashSelectedIndex(int index);
    void setAutoContinueCount(int count);
    void updateTurnFilesCache(qsizetype from);

    // sending
    QCoro::Task<> sendTurn(bool restoreInputOnFailure);
    TurnInput takeInputSnapshot() const;
    static QString composeText(const TurnInput& input);
    void clearInput();
    void restoreInput(const TurnInput& input);
    RichMessage userMessage(const TurnInput& input, const QStringList& attached, const QString& composed) const;
    QStringList keptAttachments(const QStringList& files) const;
    void markTurnStarted(RoutineExecution* thread);
    QString attachmentText(const QString& prompt, const QStringList& attachments) const;
    void failTurn(RoutineExecution* thread, const ChatError& error, const TurnInput& input, bool restore);
    void persistThread(RoutineExecution* thread);

    // loop mode
    void runAutoContinue();
    void cancelAutoContinue();
    void startApplyingOptions();

    ChatEnvironment* m_env;
    QPointer<ModelContext> m_context;
    RenderCacheWarmer m_warmer;

    QList<RichMessage> m_messages;
    // The thread's message revision and first shown message m_messages mirrors.
    quint64 m_shownRevision = 0;
    qsizetype m_shownStart = 0;
    qsizetype m_messagesChangedFrom = 0;
    quint64 m_messagesGeneration = 0;
    bool m_cacheWarmed = false;
    bool m_hasOrganization = false; // as last announced
    bool m_isProcessing = false;
    TurnFilesIndex m_turnFiles;
    qsizetype m_turnFilesChangedFrom = 0;
    quint64 m_turnFilesGeneration = 0;
    bool m_globalIsProcessing = false;
    std::optional<ChatError> m_error;
    QString m_toldVoiceFailure; // the dictation failure the chat told last
    ProcessingStep m_currentStep;
    int m_stepCount = 0;
    QList<PendingAIQuestion> m_mirroredQuestions;
    ProcessingStep m_globalCurrentStep;
    QString m_inputText;
    QList<PastedTextClip> m_pastedTextClips;
    std::optional<QString> m_audioTranscription;
    int m_slashSelectedIndex = 0;
    bool m_showResumeSessionPicker = false;
    QList<std::shared_ptr<PersistedSession>> m_resumeSessions;
    int m_resumeSelectedIndex = 0;
    bool m_isPlanMode = false;
    int m_autoContinueCount = 0;
    QTimer m_autoContinueTimer;
    std::optional<QUuid> m_autoContinueThreadId; // the thread whose finished turn armed the continue
    AISessionOptions m_lastAppliedOptions;
    std::optional<QUuid> m_observedExecutionId;
    const void* m_observedOwner = nullptr; // the workspace of the observed thread
    bool m_showsNoThread = false; // since the observed thread went, none has shown
    QHash<QUuid, Draft> m_drafts; // of the threads not shown
    QSet<QUuid> m_liveThreads; // observed and not yet ended: only they keep a draft
    QHash<const void*, QUuid> m_attachmentsHolder; // per workspace, the thread its attachments were made in
    QMetaObject::Connection m_observedUpdates;
    quint64 m_lastSyncedGeneration = 0;
};

} // namespace velmo
