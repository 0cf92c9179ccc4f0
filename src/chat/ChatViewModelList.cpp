#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"
#include "core/Log.h"

namespace velmo {

bool ChatViewModel::hasOrganization() const
{
    const ChatSessions* manager = sessions();
    return manager && manager->organization().has_value();
}

void ChatViewModel::retryConnection()
{
    setError(std::nullopt);
    logDebug(chat) << QStringLiteral("connect() ignored - waiting for user interaction");
}

} // namespace velmo
