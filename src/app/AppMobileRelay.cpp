#include "AppMobileRelay.h"

#include "agents/sessions/AgentSessionManager.h"
#include "app/environment/AppEnvironment.h"
#include "core/SettingsStore.h"
#include "organization/WorkspaceManager.h"
#include "platform/PortReclaim.h"
#include "relay/SessionManagerRelayLink.h"

#include <QCoreApplication>
#include <unordered_map>

namespace velmo {
namespace {

class AppRelayLinks : public QObject, public MobileRelayLinks {
public:
    explicit AppRelayLinks(AppEnvironment& environment) : m_environment(environment) {}

    RelaySessionLink* sessions() override { return linkFor(m_environment.agentSessionManager()); }

    QList<RelayWorkspace> workspaces() override
    {
        QList<RelayWorkspace> list;
        OrgWorkspace* active = m_environment.workspaceManager()->activeWorkspace();
        for (OrgWorkspace* workspace : m_environment.workspaceManager()->workspaces())
            list.append({workspace->id(), workspace->index(), workspace->displayName(), workspace->projectDirectoryURL(),
                         workspace->hasUnreadActivity(), workspace == active, linkFor(workspace->agentSessionManager())});
        return list;
    }

    void switchToWorkspace(const QUuid& id) override
    {
        for (OrgWorkspace* workspace : m_environment.workspaceManager()->workspaces()) {
            if (workspace->id() == id)
                m_environment.workspaceManager()->switchToWorkspace(workspace);
        }
    }

    std::optional<QString> projectDirectory() const override { return m_environment.projectDirectory(); }
    LayoutStyle layoutStyle() const override { return m_environment.layoutStyle(); }
    void setLayoutStyle(LayoutStyle style) override { m_environment.setLayoutStyle(style); }
    bool isAdminMode() const override { return m_environment.isAdminMode(); }
    QString appVersion() const override { return QCoreApplication::applicationVersion(); }

    void observeWorkspaceChanges(QObject* receiver, std::function<void()> changed) override
    {
        connect(&m_environment, &AppEnvironment::activeWorkspaceChanged, receiver, std::move(changed));
    }
    void observeLayoutStyle(QObject* receiver, std::function<void(LayoutStyle)> assigned) override
    {
        connect(&m_environment, &AppEnvironmentSettings::layoutStyleChanged, receiver,
                [this, assigned] { assigned(m_environment.layoutStyle()); });
    }

private:
    // One link per full session manager, made on first use and dropped with it.
    RelaySessionLink* linkFor(AgentSessionManagerInterface* manager)
    {
        auto* full = manager ? qobject_cast<AgentSessionManager*>(manager->asObject()) : nullptr;
        if (!full)
            return nullptr;
        auto& link = m_links[full];
        if (!link) {
            link = new SessionManagerRelayLink(full, this);
            connect(full, &QObject::destroyed, this, [this, full] {
                if (auto* gone = m_links.take(full))
                    gone->deleteLater();
            });
        }
        return link;
    }

    AppEnvironment& m_environment;
    QHash<const QObject*, SessionManagerRelayLink*> m_links;
};

} // namespace

std::unique_ptr<MobileRelayService> startMobileRelay(AppEnvironment& environment, QQmlEngine& engine)
{
    auto* links = new AppRelayLinks(environment);
    MobileRelayService::Options options;
    options.autoReclaimPorts = environment.autoReclaimPorts();
    options.reclaimer = &reclaimPort;
    // The build's relay address; the environment may point it elsewhere (tests).
    options.cloudRelayUrl = qEnvironmentVariableIsSet("VELMO_CLOUD_RELAY_URL") ? qEnvironmentVariable("VELMO_CLOUD_RELAY_URL")
                                                                                : QStringLiteral(VELMO_CLOUD_RELAY_URL);
    options.cloudRelayEnabled = environment.cloudRelayEnabled();
    options.cloudRelayAutoReconnect = environment.cloudRelayAutoReconnect();
    options.localRelayEnabled = [&environment] { return environment.localRelayEnabled(); };
    options.setLocalRelayEnabled = [&environment](bool on) { environment.setLocalRelayEnabled(on); };
    auto service = MobileRelayFactory::create(links, SettingsStore::shared(), &engine, std::move(options));
    links->setParent(service.get());
    MobileRelayService* relay = service.get();
    QObject::connect(&environment, &AppEnvironmentSettings::localRelayEnabledChanged, relay,
                     [relay, &environment] { relay->setLocalRelayRunning(environment.localRelayEnabled()); });
    relay->setLocalRelayRunning(environment.localRelayEnabled());
    relay->startCloudRelay();
    return service;
}

} // namespace velmo
