#include "agents/sessions/SessionEnvironment.h"

#include "agents/providers/ClaudeService.h"
#include "agents/providers/CodexService.h"

namespace velmo {

DefaultSessionEnvironment::DefaultSessionEnvironment(AIProvider provider, bool adminMode)
    : m_provider(provider)
    , m_adminMode(adminMode)
{
}

std::shared_ptr<AIServiceProtocol> DefaultSessionEnvironment::makeAIService(AIProvider provider)
{
    std::shared_ptr<BaseAIService> service;
    if (provider == AIProvider::codex)
        service = std::make_shared<CodexService>();
    else
        service = std::make_shared<ClaudeService>();
    if (m_processEnvironment)
        service->setProcessEnvironment(*m_processEnvironment);
    return service;
}

} // namespace velmo
