#pragma once
// What a tool session that does not hold a thread's conversation is given of
// it: the messages before the turn's own message, as one text in front of the
// turn. The text is bounded: the newest whole messages that fit, and a line
// saying how many earlier ones were left out, however many of the thread's
// messages are loaded (a restored thread loads only its newest).
#include "model/RichMessage.h"

#include <QList>
#include <optional>

namespace velmo {

// A thread's messages as they stand, and how many older ones it holds in the
// store without having loaded them.
struct ThreadConversation {
    QList<RichMessage> messages;
    int unloadedEarlier = 0;
};

struct ConversationHistory {
    // The messages the text holds, oldest first.
    QList<RichMessage> messages;
    // Earlier messages of the thread that the text leaves out.
    int leftOut = 0;
    bool isEmpty() const { return messages.isEmpty() && leftOut == 0; }
};

// The history text holds at most this many characters of messages, and never
// more messages than a restored thread loads.
inline constexpr qsizetype kHistoryCharacterBudget = 120000;
inline constexpr int kHistoryMessageLimit = 200;

// The conversation before the thread's message `messageId` (all of it for a
// turn the thread does not show): the messages before it, and the agent's
// answers that came after it (a turn that waited for an earlier one carries
// its answer); messages sent after it wait for their own turns. Empty until
// the user has said something.
ConversationHistory historyBefore(const ThreadConversation& conversation, const std::optional<QString>& messageId);

// The turn with the history in front: "Previous conversation:", one
// "User: …" or "Assistant: …" line per message with text, then "Current
// request:" and the turn. The turn alone when there is no history.
QString promptWithHistory(const ConversationHistory& history, const QString& text);

} // namespace velmo
