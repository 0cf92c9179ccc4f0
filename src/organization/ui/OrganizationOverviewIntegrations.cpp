// The Integrations part of the overview model: the browser-weft read (off the
// GUI thread), its folder watch with a debounce, the site menu and the
// confirmed delete to the Trash.
#include "organization/ui/OrganizationOverviewViewModel.h"

#include "core/OffThread.h"
#include "organization/ui/OrgPaths.h"
#include "organization/ui/SiteIntegrationLoader.h"
#include "platform/RecursiveFileWatcher.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

namespace {

constexpr std::chrono::milliseconds kWatchLatency{1000};

QVariantMap menuAction(const QString& title, const QString& icon, const QString& action, const QVariant& argument = {})
{
    return {{"kind", "action"}, {"title", title}, {"icon", icon}, {"action", action}, {"argument", argument},
            {"checked", false}};
}

} // namespace

void OrganizationOverviewViewModel::loadIntegrations()
{
    if (m_integrations || m_integrationsLoading || !organization())
        return;
    readIntegrations(true);
}

void OrganizationOverviewViewModel::reloadIntegrations()
{
    if (organization())
        readIntegrations(false);
}

void OrganizationOverviewViewModel::readIntegrations(bool startWatch)
{
    const QString folder = organizationFolder();
    m_integrationsLoading = true;
    const quint64 generation = m_integrationGeneration;
    const auto read = [folder] { return loadSiteIntegrations(folder); };
    runOffThread(this, read, [this, generation, startWatch](const QList<SiteIntegration>& integrations) {
        if (generation != m_integrationGeneration)
            return; // a refresh came in between
        m_integrationsLoading = false;
        m_integrations = integrations;
        if (startWatch)
            startBrowserWeftWatcher();
        scheduleRebuild();
        emit integrationsLoaded();
    });
}

QString OrganizationOverviewViewModel::browserWeftWatchRoot() const
{
    const QString folder = organizationFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    // A missing feature folder is watched through its nearest existing
    // ancestor, so that it is seen when an agent creates it.
    QString probe = browserWeftFolder(folder);
    while (!QFileInfo(probe).isDir() && isPathInsideFolder(probe, folder))
        probe = QFileInfo(probe).absolutePath();
    return QFileInfo(probe).isDir() ? probe : folder;
}

void OrganizationOverviewViewModel::startBrowserWeftWatcher()
{
    stopBrowserWeftWatcher();
    const QString root = browserWeftWatchRoot();
    if (root.isEmpty())
        return;
    m_weftWatcher = std::make_unique<RecursiveFileWatcher>();
    connect(m_weftWatcher.get(), &RecursiveFileWatcher::changed, this, &OrganizationOverviewViewModel::browserWeftChanged);
    if (m_weftWatcher->start(root, kWatchLatency))
        m_weftWatcher.reset(); // nothing can be watched: the list stays as read
}

void OrganizationOverviewViewModel::stopBrowserWeftWatcher()
{
    m_weftReload.stop();
    m_weftWatcher.reset();
}

bool OrganizationOverviewViewModel::isWatchingBrowserWeft() const
{
    return m_weftWatcher && m_weftWatcher->isWatching();
}

// Only JSON files below the feature folder count; a burst of them reloads once,
// a second after the last.
void OrganizationOverviewViewModel::browserWeftChanged(const QStringList& paths)
{
    const QString weft = browserWeftFolder(organizationFolder());
    const bool qualifies = std::any_of(paths.cbegin(), paths.cend(), [&](const QString& path) {
        return path.endsWith(QLatin1String(".json")) && isPathInsideFolder(path, weft);
    });
    if (qualifies)
        m_weftReload.start();
}

std::optional<SiteIntegration> OrganizationOverviewViewModel::integrationForFile(const QString& siteMapFile) const
{
    if (!m_integrations)
        return std::nullopt;
    for (const SiteIntegration& integration : *m_integrations) {
        if (integration.siteMapFileURL == siteMapFile)
            return integration;
    }
    return std::nullopt;
}

QVariantList OrganizationOverviewViewModel::integrationMenu(const QString& siteMapFile) const
{
    const auto integration = integrationForFile(siteMapFile);
    if (!integration)
        return {};
    QVariantList menu{menuAction(QStringLiteral("View Site Map"), QStringLiteral("map"), QStringLiteral("openFile"),
                                 integration->siteMapFileURL)};
    const qsizetype pairs = std::min(integration->flows.size(), integration->flowFileURLs.size());
    if (pairs > 0) {
        QVariantList flows;
        for (qsizetype i = 0; i < pairs; ++i)
            flows << menuAction(integration->flows[i].routineId, QStringLiteral("arrow.triangle.2.circlepath"),
                                QStringLiteral("openFile"), integration->flowFileURLs[i]);
        menu << QVariantMap{{"kind", "submenu"}, {"title", QStringLiteral("View Flows")}, {"items", flows}};
    }
    menu << QVariantMap{{"kind", "divider"}}
         << menuAction(QStringLiteral("Delete Integration"), QStringLiteral("trash"), QStringLiteral("deleteIntegration"));
    return menu;
}

void OrganizationOverviewViewModel::performIntegrationAction(const QString& siteMapFile, const QString& action,
                                                             const QVariant& argument)
{
    const auto integration = integrationForFile(siteMapFile);
    if (!integration)
        return;
    if (action == QLatin1String("openFile")) {
        // Only files the loader found for this site open from its menu.
        const QString path = argument.toString();
        if (path == integration->siteMapFileURL || integration->flowFileURLs.contains(path))
            openFile(path);
    } else if (action == QLatin1String("deleteIntegration")) {
        requestDeleteIntegration(siteMapFile);
    }
}

void OrganizationOverviewViewModel::requestDeleteIntegration(const QString& siteMapFile)
{
    m_pendingDelete = integrationForFile(siteMapFile);
    emit integrationDeleteChanged();
}

QString OrganizationOverviewViewModel::deleteConfirmationTitle() const
{
    if (!m_pendingDelete)
        return {};
    const QString name = m_pendingDelete->siteMap.displayName.value_or(m_pendingDelete->siteMap.domain);
    return QStringLiteral("Move the integration “%1” to the Trash?").arg(name);
}

QString OrganizationOverviewViewModel::deleteConfirmationText() const
{
    if (!m_pendingDelete)
        return {};
    const QString weft = browserWeftFolder(organizationFolder());
    QStringList lines{displayPathInFolder(m_pendingDelete->siteMapFileURL, weft)};
    const bool shared = m_integrations && std::count_if(m_integrations->cbegin(), m_integrations->cend(),
                                                        [&](const SiteIntegration& other) {
                                                            return other.id == m_pendingDelete->id;
                                                        }) > 1;
    if (!shared) {
        for (const QString& path : m_pendingDelete->flowFileURLs)
            lines << displayPathInFolder(path, weft);
    }
    return QStringLiteral("These files go to the Trash:\n") + lines.join(QLatin1Char('\n'));
}

void OrganizationOverviewViewModel::confirmDeleteIntegration()
{
    const auto integration = std::exchange(m_pendingDelete, std::nullopt);
    emit integrationDeleteChanged();
    if (integration)
        deleteIntegration(*integration);
}

void OrganizationOverviewViewModel::cancelDeleteIntegration()
{
    m_pendingDelete.reset();
    emit integrationDeleteChanged();
}

void OrganizationOverviewViewModel::dismissIntegrationError()
{
    m_integrationError.clear();
    emit integrationDeleteChanged();
}

void OrganizationOverviewViewModel::deleteIntegration(const SiteIntegration& integration)
{
    const QString folder = organizationFolder();
    if (folder.isEmpty())
        return;
    const IntegrationRemoval removal =
        removeIntegrationFiles(integration, m_integrations.value_or(QList<SiteIntegration>()), folder);
    if (m_integrations) {
        m_integrations->removeIf([&](const SiteIntegration& other) { return other.id == integration.id; });
    }
    m_integrationError = removal.failures.isEmpty()
        ? QString()
        : QStringLiteral("Some files were not moved to the Trash:\n") + removal.failures.join(QLatin1Char('\n'));
    emit integrationDeleteChanged();
    scheduleRebuild();
}

} // namespace velmo
