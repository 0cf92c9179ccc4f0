#pragma once
// The parts of the selected provider: a new, unstarted agent service and a
// configuration service. Every call builds new objects.
#include "agents/providers/AIConfigurationService.h"
#include "agents/providers/BaseAIService.h"

#include <memory>

namespace velmo {

std::unique_ptr<BaseAIService> makeAIService(AIProvider provider, QObject* parent = nullptr);
std::unique_ptr<AIConfigurationServiceProtocol> makeAIConfigurationService(AIProvider provider);

} // namespace velmo
