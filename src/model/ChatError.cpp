#include "model/ChatError.h"

namespace velmo {

QString describe(const ChatError& error)
{
    switch (error.kind) {
    case ChatError::Kind::connectionFailed: return QStringLiteral("Connection failed: ") + error.text;
    case ChatError::Kind::sendFailed: return QStringLiteral("Failed to send message: ") + error.text;
    case ChatError::Kind::unknown: return QStringLiteral("An error occurred: ") + error.text;
    case ChatError::Kind::notConnected: return QStringLiteral("Not connected to Claude");
    case ChatError::Kind::sessionNotFound: return QStringLiteral("Session not found");
    case ChatError::Kind::dictationFailed: return QStringLiteral("Dictation failed: ") + error.text;
    case ChatError::Kind::nothingToCompact:
        return QStringLiteral("Nothing to compact: /compact keeps the last %1 messages, and this conversation has no more.")
            .arg(error.text);
    }
    return {};
}

} // namespace velmo
