#pragma once
// What the environment is built from: the settings, the launch arguments and
// the makers of its services. The app fills it with the real services; tests
// give fakes.
#include "model/AIProvider.h"
#include "app/analytics/AnalyticsConfig.h"
#include "provisioning/ReleaseHosts.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace velmo {

class AgentSessionManager;
class AgentSessionManagerInterface;
class AIConfigurationServiceProtocol;
class AIServiceProtocol;
class AppEnvironment;
class BrowserBridgeServer;
class CaptureEngine;
class MCPConflictResolver;
class ModelContext;
struct MeetingCaptureParts;
class SettingsStore;

// A workspace's session manager seen two ways: the small interface the
// workspace and the scheduler hold, and, for the real manager, the full type
// the chat drives. Test fakes leave `full` empty.
struct MadeSessionManager {
    std::unique_ptr<AgentSessionManagerInterface> manager;
    AgentSessionManager* full = nullptr;
};

struct AppEnvironmentParts {
    SettingsStore* settings = nullptr;
    QStringList launchArguments;
    // Folder of the object store's files ("default.store" and its companions).
    QString storeFolder;
    // Deletes the app's stored secrets (factory reset).
    std::function<void()> wipeSecrets;
    // A workspace's agent session manager; without a maker (the sessions are
    // not part of the build) workspaces open their folders without agent threads.
    std::function<MadeSessionManager(AppEnvironment*, ModelContext*)> makeSessionManager;
    // The projects' MCP configuration check; it outlives the environment.
    MCPConflictResolver* mcpConflicts = nullptr;
    std::function<std::unique_ptr<AIServiceProtocol>(AIProvider)> makeAIService;
    std::function<std::unique_ptr<AIConfigurationServiceProtocol>(AIProvider)> makeAIConfigurationService;
    std::function<std::unique_ptr<BrowserBridgeServer>()> makeBridgeServer;
    // The demo recorder's screen capture; the real display capture when empty.
    std::function<std::unique_ptr<CaptureEngine>()> makeCaptureEngine;
    // Meeting capture's microphone, system audio and recogniser; the sound
    // server's streams and the installed speech models when empty.
    std::function<MeetingCaptureParts()> makeMeetingCaptureParts;
    AnalyticsConfig analytics = AnalyticsConfig::builtIn();
    // Plays the chime of a finished turn; without it turns end silently.
    std::function<void()> playCompletionSound;
    // The version service and release hosts the update gate asks.
    ReleaseHosts releaseHosts = ReleaseHosts::defaults();
};

} // namespace velmo
