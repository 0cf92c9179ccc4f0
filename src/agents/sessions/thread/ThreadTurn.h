#pragma once
// One message sent to a thread's agent, by whichever path (the chat, the
// phone, a task or a report of dispatch, a chain step, a routine run, a
// meeting line or its stop summary, the content hand-off). The session
// manager stores the message in its thread and sends it by naming it, so the
// history a new tool session is given holds each earlier message once and
// nothing added after the turn began.
#include "model/AISessionOptions.h"
#include "model/AIServiceStatus.h"
#include "model/RichMessage.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct ThreadTurn {
    // Stored in the thread and shown as sent.
    RichMessage message;
    // What the agent is sent for the message; its text when empty.
    QString text;
    // Files the turn attaches: a tool that takes pictures gets them as
    // files with `text`, any other gets `listedText`, which names them.
    QStringList files;
    QString listedText;
    // What a fresh tool session is sent in place of the agent's briefing and
    // the text (a task or a routine run, with the briefing composed in).
    std::optional<QString> opening;
    // The options of the boot, when the thread has to start its agent.
    std::optional<AISessionOptions> options;

    // A turn of plain text, stored as a user message.
    static ThreadTurn userText(const QString& text)
    {
        ThreadTurn turn;
        turn.message = RichMessage::userMessage(text, std::nullopt);
        turn.text = text;
        return turn;
    }
    QString sentText(bool takesFiles) const
    {
        if (!files.isEmpty() && !takesFiles && !listedText.isEmpty())
            return listedText;
        return text.isEmpty() ? message.textContent() : text;
    }
};

// Why a turn did not reach its agent.
struct TurnFailure {
    enum class Stage {
        boot,      // the thread had no agent and could not start one
        noService, // the agent the turn waited for did not start
        send,      // the agent did not take the turn
    };
    Stage stage = Stage::send;
    QString text;
    // The agent's own error, when it did not take the turn.
    std::optional<AIServiceError> serviceError = std::nullopt;
};

} // namespace velmo
