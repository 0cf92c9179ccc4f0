#pragma once
// What the environment is built from: the settings, the launch arguments and
// the makers of its services. The app fills it with the real services; tests
// give fakes.
#include "model/AIProvider.h"
#include "app/analytics/AnalyticsConfig.h"
#include "app/environment/AIConfigurationLink.h"
#include "app/environment/MemoryServiceLink.h"
#include "app/environment/MobileRelayLinks.h"
#include "app/environment/WorkspaceManagerLink.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace velmo {

class AIServiceProtocol;
class BrowserBridgeServer;
class ModelContext;
class SettingsStore;

struct AppEnvironmentParts {
    SettingsStore* settings = nullptr;
    QStringList launchArguments;
    // Folder of the object store's files ("default.store" and its companions).
    QString storeFolder;
    // Deletes the app's stored secrets (factory reset).
    std::function<void()> wipeSecrets;
    std::unique_ptr<WorkspaceManagerLink> workspaceManager;
    std::function<std::unique_ptr<AIServiceProtocol>(AIProvider)> makeAIService;
    std::function<std::unique_ptr<AIConfigurationLink>(AIProvider)> makeAIConfigurationService;
    std::function<std::unique_ptr<MemoryServiceLink>(ModelContext&)> makeMemoryService;
    std::function<std::unique_ptr<BrowserBridgeServer>()> makeBridgeServer;
    // None while the phone relay is not part of the build.
    std::unique_ptr<MobileRelayFactory> relayFactory;
    AnalyticsConfig analytics = AnalyticsConfig::builtIn();
};

} // namespace velmo
