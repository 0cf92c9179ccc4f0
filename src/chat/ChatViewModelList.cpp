#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"
#include "core/Log.h"

namespace velmo {

void ChatViewModel::retryConnection()
{
    setError(std::nullopt);
    logDebug(chat) << QStringLiteral("connect() ignored - waiting for user interaction");
}

} // namespace velmo
