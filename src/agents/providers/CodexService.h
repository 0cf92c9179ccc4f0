#pragma once
// The agent service of Codex: one `codex exec --json` child per user message,
// its prompt on the command line (or on standard input when too long), its
// events parsed onto the same message stream as Claude's. start() launches
// nothing; sendMessage() returns when the child has exited; the stream stays
// open across messages until stop(), which also ends a running child.
#include "agents/providers/BaseAIService.h"
#include "agents/providers/CodexCommandBuilder.h"
#include "agents/providers/CodexMessageParser.h"

namespace velmo {

class CodexService final : public BaseAIService {
    Q_OBJECT
public:
    using BaseAIService::BaseAIService;
    AIProvider provider() const override { return AIProvider::codex; }
    const AICommandBuilder& commandBuilder() const override { return m_builder; }
    const AIMessageParser& messageParser() const override { return m_parser; }

    QCoro::Task<AIServiceFailure> start(std::optional<QString> resumeSessionId, QString workingDirectory,
                                        bool allowAllPermissions, AISessionOptions options) override;
    QCoro::Task<AIServiceFailure> sendMessage(QString text) override;
    bool takesImageFiles() const override { return true; }
    QCoro::Task<AIServiceFailure> sendMessageWithImages(QString text, QStringList imagePaths) override;
    // Each exec starts without memory of the chat, so every turn carries the
    // conversation before it, read when its exec starts: a turn that waited
    // for the earlier exec carries that exec's answer too.
    QCoro::Task<AIServiceFailure> sendTurn(QString text, QStringList imagePaths,
                                           std::optional<QString> messageId) override;
    QCoro::Task<AIServiceFailure> sendToolResult(QString toolUseId, QString content, bool isError) override;
    void stop() override;

    // Whether Codex's configuration ($CODEX_HOME or ~/.codex) has a "velmo" server.
    bool velmoServerRegistered() const;

signals:
    // The current child has exited, or was ended by stop().
    void execFinished();
    // The events posted before a call of handlePostedEvents() have been handled.
    void postedEventsHandled();

protected:
    void handleOutputLine(const QByteArray& line) override;
    void handleProcessExit(int status) override;

private:
    // Awaits the events already posted: the answer of an exec that just ended
    // reaches the thread through them.
    QCoro::Task<> handlePostedEvents();
    void qualifyIds(AIMessage& message) const;

    CodexCommandBuilder m_builder;
    CodexMessageParser m_parser;
    // How each exec that has ended ended, by its serial: its exit status and
    // the words of a failing one; an exec ended by stop() has none and reads as -1.
    struct ExecEnd {
        int status = 0;
        QString failure;
    };
    quint64 m_execSerial = 0;
    QHash<quint64, ExecEnd> m_execEnds;
    // The current exec's tag, which its items' ids are qualified by.
    QString m_execTag;
};

} // namespace velmo
