#pragma once
// What every owner of an agent service holds: one agent tool driven for one
// thread. Operations are coroutines on the main thread; a failing operation
// answers the error (an empty answer means success) and never throws.
#include "agents/providers/AIMessageStream.h"
#include "agents/providers/ConversationHistory.h"
#include "model/AIServiceStatus.h"
#include "model/AISessionOptions.h"
#include "model/RichMessage.h"

#include <QObject>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velmo {

using AIServiceFailure = std::optional<AIServiceError>;

class AIServiceProtocol : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString binaryPath READ binaryPathText NOTIFY binaryPathChanged)
    Q_PROPERTY(QString currentSessionId READ currentSessionIdText NOTIFY currentSessionIdChanged)
public:
    using QObject::QObject;

    virtual AIProvider provider() const = 0;
    virtual AIServiceStatus status() const = 0;
    virtual bool isRunning() const = 0;
    virtual std::optional<QString> currentSessionId() const = 0;
    virtual std::optional<QString> binaryPath() const = 0;

    // A new stream at every call, except that the first call after a start
    // takes the stream that start opened (nothing the process said while the
    // start was awaited is lost); see AIMessageStream.
    virtual std::shared_ptr<AIMessageStream> messageStream() = 0;
    virtual QCoro::Task<bool> checkInstallation() = 0;
    // workingDirectory empty: the process keeps the app's working folder.
    virtual QCoro::Task<AIServiceFailure> start(std::optional<QString> resumeSessionId, QString workingDirectory,
                                                bool allowAllPermissions, AISessionOptions options) = 0;
    QCoro::Task<AIServiceFailure> startWithDefaultOptions(std::optional<QString> resumeSessionId,
                                                          QString workingDirectory, bool allowAllPermissions);
    virtual QCoro::Task<AIServiceFailure> sendMessage(QString text) = 0;
    // Whether the tool takes pictures with a turn as files (sendMessageWithImages).
    virtual bool takesImageFiles() const { return false; }
    // A turn with pictures given as absolute file paths; a tool that takes no
    // pictures answers unsupportedOperation.
    virtual QCoro::Task<AIServiceFailure> sendMessageWithImages(QString text, QStringList imagePaths);
    // One turn of a thread: `text` sends the thread's message `messageId`
    // (that message, maybe with the briefing or the attached files' list
    // around it), or, when absent, a turn the thread does not show. A tool
    // session that does not hold the thread's conversation (every Codex exec,
    // a Claude session started afresh until its first turn) is given the
    // conversation before that message (see `conversation`) in front, as it
    // stands when the turn starts.
    virtual QCoro::Task<AIServiceFailure> sendTurn(QString text, QStringList imagePaths,
                                                   std::optional<QString> messageId);
    virtual QCoro::Task<AIServiceFailure> sendToolResult(QString toolUseId, QString content, bool isError) = 0;
    // Stops and starts again with new options, resuming the current session;
    // read messageStream() again afterwards.
    virtual QCoro::Task<AIServiceFailure> restart(AISessionOptions options) = 0;
    // The options of the last start.
    virtual AISessionOptions currentOptions() const = 0;
    // Ends the process (its whole process group) and the open stream.
    virtual void stop() = 0;

    // Identity exported to the tool; set before start.
    std::optional<QString> agentId;
    std::optional<QString> agentName;
    std::optional<QString> threadId;
    // The thread's messages as they stand; set by the thread's owner.
    std::function<ThreadConversation()> conversation;
    // The turns the thread kept for its agent while nothing was to run (each
    // followed by a blank line), taken by the turn that sends the thread's
    // message of that id, as sent once it has gone; set by the thread's owner.
    std::function<QString(const QString& messageId)> takeHeldTurns;

signals:
    void statusChanged();
    void isRunningChanged();
    void binaryPathChanged();
    void currentSessionIdChanged();

protected:
    // The turn as a session that does not hold the conversation is sent it.
    QString withConversation(const QString& text, const std::optional<QString>& messageId) const;
    // The text a turn naming `messageId` sends: a session that holds the
    // conversation gets the held turns in front of it; a fresh one gets the
    // conversation, which holds them, as history. The held turns are taken either way.
    QString turnText(const QString& text, const std::optional<QString>& messageId, bool sessionHoldsConversation);

private:
    QString binaryPathText() const { return binaryPath().value_or(QString()); }
    QString currentSessionIdText() const { return currentSessionId().value_or(QString()); }
};

} // namespace velmo
