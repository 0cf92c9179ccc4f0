#include "agents/providers/AIServiceProtocol.h"

namespace velmo {

QCoro::Task<AIServiceFailure> AIServiceProtocol::startWithDefaultOptions(std::optional<QString> resumeSessionId,
                                                                         QString workingDirectory,
                                                                         bool allowAllPermissions)
{
    co_return co_await start(std::move(resumeSessionId), std::move(workingDirectory), allowAllPermissions,
                             AISessionOptions::defaults());
}

QCoro::Task<AIServiceFailure> AIServiceProtocol::sendMessageWithImages(QString text, QStringList imagePaths)
{
    if (!imagePaths.isEmpty())
        co_return AIServiceError::unsupportedOperation(
            QStringLiteral("Pictures not supported for %1").arg(displayName(provider())));
    co_return co_await sendMessage(std::move(text));
}

QCoro::Task<AIServiceFailure> AIServiceProtocol::sendTurn(QString text, QStringList imagePaths, std::optional<QString> messageId)
{
    const QString turn = turnText(text, messageId, true);
    co_return co_await sendMessageWithImages(turn, std::move(imagePaths));
}

QString AIServiceProtocol::turnText(const QString& text, const std::optional<QString>& messageId,
                                    bool sessionHoldsConversation)
{
    const QString held = messageId && takeHeldTurns ? takeHeldTurns(*messageId) : QString();
    return sessionHoldsConversation ? held + text : withConversation(text, messageId);
}

QString AIServiceProtocol::withConversation(const QString& text, const std::optional<QString>& messageId) const
{
    if (!conversation)
        return text;
    return promptWithHistory(historyBefore(conversation(), messageId), text);
}

} // namespace velmo
