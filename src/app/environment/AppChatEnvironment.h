#pragma once
// The chat's view of the app environment. It follows the environment's mirror
// of the active workspace: the chat always talks to the active workspace's
// session manager, and is told to mirror again when the workspace, its
// selected thread or that thread's state changes. Thread titles and archive
// summaries are one-shot agent tool runs; pruning uses the app's store.
#include "agents/providers/OneShotRunner.h"
#include "chat/ChatEnvironment.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace velmo {

class AgentChatSessions;
class AgentSessionManager;
class AppEnvironment;
class ChatPersistenceService;
class ChatViewModel;
class ModelContext;

// The `claude` that one-shot runs (titles, summaries) start: the one the
// environment's agent service found when it checked the selected tool, so a
// run just after a provider switch starts the tool the switch checks (awaiting
// that check when it has not ended); the managed executable while the
// selected tool is not Claude or was not found.
OneShotRunner::ExecutableLocator checkedClaudeLocator(AppEnvironment& environment);

class AppChatEnvironment : public QObject, public ChatEnvironment {
    Q_OBJECT
public:
    // Without a context nothing is pruned; without a runner, runs start the
    // `claude` of checkedClaudeLocator.
    AppChatEnvironment(AppEnvironment& environment, ModelContext* context,
                       std::optional<OneShotRunner> runner = std::nullopt, QObject* parent = nullptr);
    ~AppChatEnvironment() override;

    // The chat mirrors the active thread whenever this announces a change.
    void follow(ChatViewModel* chat);

    ChatSessions* sessions() const override;
    AIProvider selectedProvider() const override;
    std::optional<AIModel> selectedModel() const override;
    void setSelectedModel(const std::optional<AIModel>& model) override;
    std::optional<QString> projectDirectory() const override;
    QStringList pendingAttachments() const override;
    void addPendingAttachment(const QString& path) override;
    void clearPendingAttachments() override;
    QCoro::Task<std::optional<QString>> generateThreadTitle(AIProvider provider, QString text,
                                                            std::optional<QString> projectFolder) override;
    void saveThread(RoutineExecution* thread) override;
    ThreadSaveAlert* saveAlert() const override;
    AppNotices* notices() const override;
    QCoro::Task<> pruneSessions(RoutineExecution* thread) override;
    void removePendingAttachment(const QString& path) override;
    std::optional<MCPConflictNotice> mcpConflict() const override;
    bool showMCPConflictAlert() const override;
    void setShowMCPConflictAlert(bool shown) override;
    void resolveMCPConflict(bool useVelmoOnly) override;
    UpdateGateService* updateGate() const override;
    SettingsStore* settingsStore() const override;
    void noteAgentGenerating(const QString& agentId) override;
    void noteUserInput() override;
    QCoro::Task<std::optional<QString>> startMeetingCapture(RoutineExecution* thread) override;
    QCoro::Task<> stopMeetingCapture() override;
    std::pair<int, int> meetingSegmentCounts() const override;
    bool roomCaptureActive() const override;
    bool isVoiceCaptureActive() const override;
    QString voiceCaptureText() const override;
    QString voiceCaptureFailure() const override;
    void cancelVoiceCapture() override;
    void observeVoiceState(QObject* receiver, std::function<void()> changed) override;
    void observeProvider(QObject* receiver, std::function<void()> changed) override;

signals:
    void activeThreadChanged();

private:
    void followActiveWorkspace();
    AgentSessionManager* activeManager() const;

    QPointer<AppEnvironment> m_environment;
    OneShotRunner m_runner;
    std::shared_ptr<ChatPersistenceService> m_persistence;
    std::unique_ptr<AgentChatSessions> m_sessions;
};

} // namespace velmo
