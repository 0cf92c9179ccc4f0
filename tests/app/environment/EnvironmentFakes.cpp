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

FakeWorkspace::FakeWorkspace(FakeWorkspaceManager* manager, int index, std::optional<QString> folder)
    : folder(std::move(folder)), m_manager(manager), m_index(index)
{
}

void FakeWorkspace::setProjectDirectory(const QString& path)
{
    folder = path;
    bookmark = ("bookmark:" + path).toUtf8();
    m_manager->events->append(QStringLiteral("setProjectDirectory ") + path);
}

void FakeWorkspace::initializeAgentSessions(ModelContext* context)
{
    if (!sessions)
        sessions = std::make_unique<FakeSessionManager>(m_manager->events);
    m_manager->events->append(QStringLiteral("initializeAgentSessions%1").arg(context ? " with context" : ""));
}

void FakeWorkspace::activate(ModelContext* context)
{
    m_manager->events->append(QStringLiteral("activate"));
    initializeAgentSessions(context);
}

void FakeWorkspace::checkMCPConflict()
{
    m_manager->events->append(QStringLiteral("checkMCPConflict"));
    if (conflict)
        m_manager->apply(this);
}

void FakeWorkspace::resolveMCPConflict(bool useVelmoOnly)
{
    conflict = false;
    m_manager->events->append(QStringLiteral("resolveMCPConflict %1").arg(useVelmoOnly));
}

void FakeWorkspace::teardown()
{
    sessions.reset();
    m_manager->events->append(QStringLiteral("teardown %1").arg(m_index));
}

QList<OrgWorkspaceLink*> FakeWorkspaceManager::workspaces() const
{
    QList<OrgWorkspaceLink*> result;
    for (const auto& w : list)
        result.append(w.get());
    return result;
}

bool FakeWorkspaceManager::restoreWorkspaces()
{
    if (savedList.isEmpty())
        return false;
    list.clear();
    for (const QString& folder : savedList)
        list.push_back(std::make_unique<FakeWorkspace>(this, int(list.size()) + 1, folder));
    apply(list.front().get());
    return true;
}

bool FakeWorkspaceManager::createInitialWorkspaceFromBookmark(const QByteArray& bookmark)
{
    if (bookmark != resolvableBookmark)
        return false;
    createInitialWorkspace(QString::fromUtf8(bookmark).section(QLatin1Char(':'), 1));
    active->bookmark = bookmark;
    return true;
}

void FakeWorkspaceManager::createInitialWorkspace(const std::optional<QString>& folder)
{
    list.clear();
    list.push_back(std::make_unique<FakeWorkspace>(this, 1, folder));
    apply(list.front().get());
}

void FakeWorkspaceManager::workspaceDidChange(OrgWorkspaceLink* workspace)
{
    if (workspace == active)
        apply(active);
}

void FakeWorkspaceManager::switchToWorkspace(OrgWorkspaceLink* workspace)
{
    events->append(QStringLiteral("switchToWorkspace %1").arg(workspace->index()));
    apply(static_cast<FakeWorkspace*>(workspace));
}

void FakeWorkspaceManager::apply(FakeWorkspace* workspace)
{
    active = workspace;
    if (environment)
        environment->applyActiveWorkspace(workspace->sessions.get(), workspace->folder, workspace->attachments,
            workspace->conflict ? QVariant(QStringLiteral("conflict")) : QVariant(), workspace->conflict);
}

AppEnvironmentParts EnvironmentFixture::parts()
{
    AppEnvironmentParts p;
    p.settings = &settings;
    p.launchArguments = launchArguments;
    p.storeFolder = storeFolder();
    p.wipeSecrets = [this] { events.append(QStringLiteral("wipeSecrets")); };
    auto manager = std::make_unique<FakeWorkspaceManager>(&events);
    workspaces = manager.get();
    p.workspaceManager = std::move(manager);
    p.makeAIService = [this](AIProvider provider) {
        return std::make_unique<FakeAIService>(provider, toolInstalled, &events);
    };
    p.makeAIConfigurationService = [this](AIProvider) { return std::make_unique<FakeConfiguration>(&events); };
    p.makeBridgeServer = [this] {
        auto server = std::make_unique<BrowserBridgeServer>();
        server->setListenPort(0);
        server->setTokenPath(dir.filePath(QStringLiteral("bridge-token")));
        return server;
    };
    p.relayFactory = std::make_unique<FakeRelayFactory>(&events);
    p.analytics = {};
    return p;
}

} // namespace velmo::test
