#include "agents/providers/AIServiceFactory.h"

#include "agents/providers/ClaudeConfigService.h"
#include "agents/providers/ClaudeService.h"
#include "agents/providers/CodexConfigService.h"
#include "agents/providers/CodexService.h"

namespace velmo {

std::unique_ptr<BaseAIService> makeAIService(AIProvider provider, QObject* parent)
{
    if (provider == AIProvider::claude)
        return std::make_unique<ClaudeService>(parent);
    return std::make_unique<CodexService>(parent);
}

std::unique_ptr<AIConfigurationServiceProtocol> makeAIConfigurationService(AIProvider provider)
{
    if (provider == AIProvider::claude)
        return std::make_unique<ClaudeConfigService>();
    return std::make_unique<CodexConfigService>();
}

} // namespace velmo
