#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"

namespace velmo {

void ChatViewModel::dismissError()
{
    setError(std::nullopt);
}

} // namespace velmo
