#include "EnvironmentFakes.h"

#include "support/PublicHostGuard.h"

#include <QDir>

namespace velmo::test {

QString EnvironmentFixture::folder(const QString& name) const
{
    const QString path = dir.filePath(QStringLiteral("projects/") + name);
    QDir().mkpath(path);
    return path;
}

AppEnvironmentParts EnvironmentFixture::parts()
{
    AppEnvironmentParts p;
    p.settings = &settings;
    p.launchArguments = launchArguments;
    p.storeFolder = storeFolder();
    p.wipeSecrets = [this] { events.append(QStringLiteral("wipeSecrets")); };
    p.makeSessionManager = [this](AppEnvironment*, ModelContext*) {
        events.append(QStringLiteral("makeSessionManager"));
        return MadeSessionManager{std::make_unique<FakeSessionManager>(&events)};
    };
    p.mcpConflicts = &resolver;
    p.makeAIService = [this](AIProvider provider) {
        return std::make_unique<FakeAIService>(provider, toolInstalled, &events);
    };
    p.makeAIConfigurationService = [this](AIProvider provider) { return std::make_unique<FakeConfiguration>(provider, &events, verifyDelayMs); };
    p.makeBridgeServer = [this] {
        auto server = std::make_unique<BrowserBridgeServer>();
        server->setListenPort(0);
        server->setTokenPath(dir.filePath(QStringLiteral("bridge-token")));
        return server;
    };
    p.makeCaptureEngine = makeCaptureEngine;
    p.analytics = {};
    p.releaseHosts = closedReleaseHosts();
    p.playCompletionSound = [this] { ++completionSounds; };
    return p;
}

} // namespace velmo::test
