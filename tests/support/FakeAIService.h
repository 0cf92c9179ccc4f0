#pragma once
// An agent service that records what it is sent and answers at once (or after
// a set delay), for tests of what talks to an agent.
#include "agents/providers/AIServiceProtocol.h"

#include <QCoroTimer>
#include <chrono>

namespace velmo::test {

class FakeService : public AIServiceProtocol {
public:
    QStringList sent;
    QList<QStringList> sentImages;
    std::optional<AIServiceError> failWith;
    bool stopped = false;
    int delayMs = 0; // a send that takes a while
    bool takesImages = false; // pictures go as files, as Codex takes them
    QList<std::optional<QString>> turnMessages; // the thread's message each turn sends

    AIProvider provider() const override { return AIProvider::claude; }
    AIServiceStatus status() const override { return AIServiceStatus::installed(); }
    bool isRunning() const override { return !stopped; }
    std::optional<QString> currentSessionId() const override { return QStringLiteral("session-1"); }
    std::optional<QString> binaryPath() const override { return std::nullopt; }
    std::shared_ptr<AIMessageStream> messageStream() override { return nullptr; }
    QCoro::Task<bool> checkInstallation() override { co_return true; }
    QCoro::Task<AIServiceFailure> start(std::optional<QString>, QString, bool, AISessionOptions) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<AIServiceFailure> sendMessage(QString text) override
    {
        sent.append(text);
        if (delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        co_return failWith;
    }
    bool takesImageFiles() const override { return takesImages; }
    QCoro::Task<AIServiceFailure> sendMessageWithImages(QString text, QStringList imagePaths) override
    {
        sentImages.append(imagePaths);
        co_return co_await sendMessage(std::move(text));
    }
    QCoro::Task<AIServiceFailure> sendTurn(QString text, QStringList imagePaths, std::optional<QString> messageId) override
    {
        turnMessages.append(messageId);
        co_return co_await AIServiceProtocol::sendTurn(std::move(text), std::move(imagePaths), messageId);
    }
    QCoro::Task<AIServiceFailure> sendToolResult(QString, QString, bool) override { co_return std::nullopt; }
    QCoro::Task<AIServiceFailure> restart(AISessionOptions) override { co_return std::nullopt; }
    AISessionOptions currentOptions() const override { return AISessionOptions::defaults(); }
    void stop() override { stopped = true; }
};

} // namespace velmo::test
