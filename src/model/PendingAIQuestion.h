#pragma once
// A question an agent asked through its question tool, waiting for the user.
#include "model/AIToolCall.h"

namespace velmo {

struct PendingAIQuestion {
    QString id;
    QString toolCallId; // the tool call that asked
    AIQuestion question;

    friend bool operator==(const PendingAIQuestion&, const PendingAIQuestion&) = default;
};

// The user turn that answers the questions: "Here are my answers:", an empty
// line, then "**header:** answer" for each question in order that has an
// answer at its position (the desktop's cards and the phone send the same).
QString answersTurnText(const QList<PendingAIQuestion>& questions, const QList<std::optional<QString>>& answers);

} // namespace velmo
