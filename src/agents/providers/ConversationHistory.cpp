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
    // Read from the newest back, only as far as the text takes: a turn in a
    // long thread costs the history it sends, not the thread's length.
    const QList<RichMessage>& messages = conversation.messages;
    qsizetype own = messages.size();
    if (messageId)
        for (qsizetype i = messages.size() - 1; i >= 0; --i)
            if (messages[i].id == *messageId) {
                own = i;
                break;
            }
    // The conversation before the turn: what came before it, and the
    // answers and held turns after it; no error row.
    const auto taken = [&](qsizetype i) {
        const RichMessage& message = messages[i];
        return !isErrorRow(message) && (i < own || (i > own && (isAnswer(message) || isHeld(message))));
    };
    qsizetype earlier = 0;
    bool conversed = conversation.unloadedEarlier > 0;
    for (qsizetype i = 0; i < messages.size(); ++i)
        if (taken(i)) {
            ++earlier;
            conversed = conversed || messages[i].role == MessageRole::user;
        }
    // Before the user's first message there is no conversation, only the agent's greeting.
    if (!conversed)
        return {};

    // The newest whole messages that fit, among as many as a restored thread loads.
    QList<qsizetype> kept; // newest first
    qsizetype characters = 0;
    for (qsizetype i = messages.size() - 1; i >= 0 && kept.size() < kHistoryMessageLimit; --i) {
        if (!taken(i))
            continue;
        const QString body = messages[i].textContent();
        if (!body.isEmpty()) {
            characters += speakerOf(messages[i]).size() + 3 + body.size();
            if (characters > kHistoryCharacterBudget)
                break;
        }
        kept.append(i);
    }
    ConversationHistory history;
    history.messages.reserve(kept.size());
    for (auto it = kept.crbegin(); it != kept.crend(); ++it)
        history.messages.append(messages[*it]);
    history.leftOut = int(earlier - kept.size()) + conversation.unloadedEarlier;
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
