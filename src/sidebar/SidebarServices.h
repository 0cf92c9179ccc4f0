#pragma once
// What the sidebar's models share: the active workspace's session manager
// (absent until a workspace has one), the embedded chat's view model (absent
// until it exists), the user's settings and the clock.
#include "agents/sessions/AgentSessionManager.h"
#include "chat/ChatViewModel.h"

#include <QDateTime>
#include <QPointer>
#include <functional>

namespace velmo {

class SettingsStore;

struct SidebarServices {
    QPointer<AgentSessionManager> manager;
    QPointer<ChatViewModel> chat;
    SettingsStore* settings = nullptr;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

} // namespace velmo
