#include "EnvironmentFakes.h"

#include <QDir>

namespace velmo::test {

namespace {
void collect(QtMsgType, const QMessageLogContext&, const QString& message) { LogCapture::lines().append(message); }
} // namespace

LogCapture::LogCapture()
{
    lines().clear();
    m_previous = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture() { qInstallMessageHandler(m_previous); }

QStringList& LogCapture::lines()
{
    static QStringList all;
    return all;
}

bool LogCapture::contains(const QString& text) const { return indexOf(text) >= 0; }

int LogCapture::count(const QString& text) const
{
    return int(std::count_if(lines().begin(), lines().end(), [&](const QString& l) { return l.contains(text); }));
}

int LogCapture::indexOf(const QString& text) const
{
    for (int i = 0; i < lines().size(); ++i) {
        if (lines()[i].contains(text))
            return i;
    }
    return -1;
}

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
    p.playCompletionSound = [this] { ++completionSounds; };
    return p;
}

} // namespace velmo::test
