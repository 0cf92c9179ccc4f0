#pragma once
// What the chat reads and writes of the app-wide state: the active session
// manager, the provider and model choice, the project folder, the pending
// attachments of the input, the one-shot title generator, the chat-thread
// pruning and the demo recording's activity hook.
#include "model/AIProvider.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

namespace velmo {

class AppNotices;
class ChatSessions;
class RoutineExecution;
class SettingsStore;
class ThreadSaveAlert;
class UpdateGateService;

// A project .mcp.json that hides the app's MCP server: the project folder and
// the file's other servers.
struct MCPConflictNotice {
    QString gitRoot;
    QStringList existingServers;
};

class ChatEnvironment {
public:
    virtual ~ChatEnvironment() = default;

    // None while the active workspace has no session manager.
    virtual ChatSessions* sessions() const = 0;
    virtual AIProvider selectedProvider() const = 0;
    virtual std::optional<AIModel> selectedModel() const = 0;
    virtual void setSelectedModel(const std::optional<AIModel>& model) = 0;
    virtual std::optional<QString> projectDirectory() const = 0;

    // File paths attached in the input, in the order attached.
    virtual QStringList pendingAttachments() const = 0;
    virtual void addPendingAttachment(const QString& path) = 0;
    virtual void clearPendingAttachments() = 0;

    // A short title for a thread's first message, or none.
    virtual QCoro::Task<std::optional<QString>> generateThreadTitle(AIProvider provider, QString text,
                                                                    std::optional<QString> projectFolder) = 0;
    // The thread's owner (the session manager of the workspace it belongs
    // to, whichever workspace the chat shows now, with agents or not yet)
    // stores it as it stands.
    virtual void saveThread(RoutineExecution* thread) = 0;
    // Where the user is told that conversations cannot be written; none: nothing is shown.
    virtual ThreadSaveAlert* saveAlert() const { return nullptr; }
    // What the app could not do for the user (its bridge, its shortcuts); none: nothing is shown.
    virtual AppNotices* notices() const { return nullptr; }
    // Has the owner of the thread's workspace archive its oldest live threads
    // beyond the user's limit.
    virtual QCoro::Task<> pruneSessions(RoutineExecution* thread) { co_return; }
    // While a demo recording runs: the agent starts generating for this turn.
    virtual void noteAgentGenerating(const QString& agentId) {}
    // While a demo recording runs: the text of the chat input changed.
    virtual void noteUserInput() {}

    // What the chat panel shows beside the thread. Until a service exists its
    // seam reports it unavailable.
    virtual void removePendingAttachment(const QString& path) {}
    // Starts meeting capture for the thread; the error's text when it cannot.
    virtual QCoro::Task<std::optional<QString>> startMeetingCapture(RoutineExecution* thread)
    {
        co_return QStringLiteral("Meeting capture is not available");
    }
    virtual QCoro::Task<> stopMeetingCapture() { co_return; }
    // Microphone and room segments of the current capture.
    virtual std::pair<int, int> meetingSegmentCounts() const { return {0, 0}; }
    // Push-to-talk dictation recording or finishing.
    virtual bool isVoiceCaptureActive() const { return false; }
    virtual void cancelVoiceCapture() {}
    // The live dictation text, and whether the running meeting capture records system audio.
    virtual QString voiceCaptureText() const { return {}; }
    // Why dictation could not start or stopped; empty unless it failed.
    virtual QString voiceCaptureFailure() const { return {}; }
    virtual bool roomCaptureActive() const { return false; }
    // Calls `changed`, while `receiver` lives, whenever dictation or meeting capture change.
    virtual void observeVoiceState(QObject* receiver, std::function<void()> changed) {}
    // Calls `changed`, while `receiver` lives, whenever the user picks another agent tool.
    virtual void observeProvider(QObject* receiver, std::function<void()> changed) {}
    virtual std::optional<MCPConflictNotice> mcpConflict() const { return std::nullopt; }
    virtual bool showMCPConflictAlert() const { return false; }
    virtual void setShowMCPConflictAlert(bool shown) {}
    virtual void resolveMCPConflict(bool useVelmoOnly) {}
    // The app's update gate and the settings its banner keeps its dismissal in.
    virtual UpdateGateService* updateGate() const { return nullptr; }
    virtual SettingsStore* settingsStore() const { return nullptr; }
};

} // namespace velmo
