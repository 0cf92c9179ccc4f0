#include "agents/providers/ConversationHistory.h"

#include <algorithm>

namespace velmo {

namespace {

QString speakerOf(const RichMessage& message)
{
    return message.role == MessageRole::user ? QStringLiteral("User") : QStringLiteral("Assistant");
}

// An answer of the agent, as opposed to a turn someone sent it.
bool isAnswer(const RichMessage& message)
{
    return message.role == MessageRole::assistant || message.role == MessageRole::toolResult;
}

QString leftOutLine(int count)
{
    return count == 1 ? QStringLiteral("(1 earlier message left out)\n")
                      : QStringLiteral("(%1 earlier messages left out)\n").arg(count);
}

// A turn held for the agent (a report that came while the turn waited): it
// goes with the next turn sent, which takes it and marks it sent.
bool isHeld(const RichMessage& message)
{
    return message.role == MessageRole::user && message.status == MessageStatus::sending;
}

// An error row (the tool's error output, a failed turn's reason) is what the
// user was shown, not what the agent said: it is no line of the conversation.
bool isErrorRow(const RichMessage& message)
{
    return message.role == MessageRole::assistant && message.status == MessageStatus::failed;
}

} // namespace

ConversationHistory historyBefore(const ThreadConversation& conversation, const std::optional<QString>& messageId)
{
    const QList<RichMessage>& messages = conversation.messages;
    const auto own = std::find_if(messages.cbegin(), messages.cend(),
                                  [&](const RichMessage& message) { return message.id == messageId; });
    QList<RichMessage> earlier;
    for (auto before = messages.cbegin(); before != own; ++before)
        if (!isErrorRow(*before))
            earlier.append(*before);
    for (auto later = own; later != messages.cend(); ++later) {
        if (later != own && (isAnswer(*later) || isHeld(*later)) && !isErrorRow(*later))
            earlier.append(*later);
    }
    // Before the user's first message there is no conversation, only the agent's greeting.
    const bool conversed = conversation.unloadedEarlier > 0
        || std::any_of(earlier.cbegin(), earlier.cend(),
                       [](const RichMessage& message) { return message.role == MessageRole::user; });
    if (!conversed)
        return {};

    // The newest whole messages that fit, among as many as a restored thread loads.
    ConversationHistory history;
    qsizetype oldestKept = earlier.size();
    qsizetype characters = 0;
    const qsizetype first = std::max<qsizetype>(0, earlier.size() - kHistoryMessageLimit);
    for (qsizetype i = earlier.size() - 1; i >= first; --i) {
        const QString body = earlier[i].textContent();
        if (!body.isEmpty()) {
            characters += speakerOf(earlier[i]).size() + 3 + body.size();
            if (characters > kHistoryCharacterBudget)
                break;
        }
        oldestKept = i;
    }
    history.messages = earlier.mid(oldestKept);
    history.leftOut = int(oldestKept) + conversation.unloadedEarlier;
    return history;
}

QString promptWithHistory(const ConversationHistory& history, const QString& text)
{
    if (history.isEmpty())
        return text;
    QString prompt = QStringLiteral("Previous conversation:\n");
    if (history.leftOut > 0)
        prompt += leftOutLine(history.leftOut);
    for (const RichMessage& message : history.messages) {
        const QString body = message.textContent();
        if (!body.isEmpty())
            prompt += speakerOf(message) + QStringLiteral(": ") + body + QLatin1Char('\n');
    }
    return prompt + QStringLiteral("\nCurrent request:\nUser: ") + text;
}

} // namespace velmo
