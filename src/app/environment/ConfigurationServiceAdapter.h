#pragma once
// An agent tool's configuration service as the environment sees it.
#include "agents/providers/AIConfigurationService.h"
#include "app/environment/AIConfigurationLink.h"

#include <memory>

namespace velmo {

class ConfigurationServiceAdapter : public AIConfigurationLink {
public:
    explicit ConfigurationServiceAdapter(std::unique_ptr<AIConfigurationServiceProtocol> service)
        : m_service(std::move(service)) {}

    QCoro::Task<std::optional<QString>> verifyConfiguration() override
    {
        const ConfigurationFailure failure = co_await m_service->verifyConfiguration();
        if (failure)
            co_return describe(*failure);
        co_return std::nullopt;
    }

private:
    std::unique_ptr<AIConfigurationServiceProtocol> m_service;
};

} // namespace velmo
