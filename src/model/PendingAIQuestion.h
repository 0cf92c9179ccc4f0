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

} // namespace velmo
