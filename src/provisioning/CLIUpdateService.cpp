#include "provisioning/CLIUpdateService.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "provisioning/HttpFetch.h"
#include "provisioning/ReleaseLookup.h"
#include "provisioning/VersionCompare.h"

#include <QPointer>

namespace velmo {

CLIUpdateService::CLIUpdateService(ReleaseHosts hosts, SettingsStore* settings,
    std::optional<CLIVersionManifest> manifest, QString binDirectory, QObject* parent)
    : QObject(parent), m_settings(settings), m_manifest(std::move(manifest)),
      m_downloadService(new CLIDownloadService(std::move(hosts), settings, std::move(binDirectory), m_manifest, this))
{
    if (!m_manifest)
        logWarning(update) << QStringLiteral("cliUpdate: no version manifest loaded — update gating disabled");
}

CLIUpdateService* CLIUpdateService::makeDefault(SettingsStore* settings, QObject* parent, ReleaseHosts hosts)
{
    return new CLIUpdateService(std::move(hosts), settings, CLIVersionManifest::load(),
        CLIDownloadService::defaultBinDirectory(), parent);
}

std::optional<CLIVersionStatus> CLIUpdateService::status(AIProvider provider) const
{
    const auto found = m_statusByProvider.constFind(provider);
    if (found == m_statusByProvider.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<> CLIUpdateService::checkForUpdates()
{
    if (m_isChecking)
        co_return;
    m_isChecking = true;
    emit checkingChanged();
    // Both tools' requests overlap; each stores its status as soon as it has it.
    QPointer<CLIUpdateService> self(this);
    QCoro::Task<> claude = refresh(AIProvider::claude);
    QCoro::Task<> codex = refresh(AIProvider::codex);
    co_await claude;
    co_await codex;
    if (!self)
        co_return;
    m_isChecking = false;
    m_lastChecked = QDateTime::currentDateTimeUtc();
    emit checkingChanged();
}

QCoro::Task<> CLIUpdateService::refresh(AIProvider provider)
{
    QPointer<CLIUpdateService> self(this);
    const CLIVersionStatus computed = co_await computeStatus(provider);
    if (!self)
        co_return;
    m_statusByProvider.insert(provider, computed);
    emit statusChanged(provider);
}

QCoro::Task<CLIVersionStatus> CLIUpdateService::computeStatus(AIProvider provider)
{
    std::optional<QString> installed;
    const QVariant stored = m_settings->value(CLIDownloadService::versionSettingsKey(provider));
    if (stored.typeId() == QMetaType::QString)
        installed = stored.toString();
    std::optional<ProviderVersionInfo> entry;
    if (m_manifest)
        entry = m_manifest->entry(provider);
    QPointer<CLIUpdateService> self(this);
    const std::optional<QString> upstream = co_await fetchUpstreamVersion(provider);
    if (!self)
        co_return CLIVersionStatus{};
    CLIVersionStatus status = CLIVersionStatus::derive(installed, entry, upstream);
    if (installed && upstream && compareVersions(*installed, *upstream) == -1)
        status.releaseNotes = co_await fetchReleaseNotes(provider, *installed, *upstream);
    co_return status;
}

QCoro::Task<std::optional<QString>> CLIUpdateService::fetchUpstreamVersion(AIProvider provider)
{
    QNetworkAccessManager* network = m_downloadService->network();
    const ReleaseHosts hosts = m_downloadService->hosts();
    VersionLookup lookup = CLIDownloadError::make(CLIDownloadError::Kind::versionResolutionFailed);
    if (provider == AIProvider::claude)
        lookup = co_await release::fetchLatestClaudeVersion(network, hosts);
    else
        lookup = co_await release::fetchLatestCodexVersion(network, hosts);
    if (lookup)
        co_return lookup.value();
    logError(update) << QStringLiteral("cliUpdate: failed to fetch upstream version for ") + rawValue(provider)
            + QStringLiteral(": ") + lookup.error().description();
    co_return std::nullopt;
}

QCoro::Task<QList<CLIReleaseNote>> CLIUpdateService::fetchReleaseNotes(
    AIProvider provider, QString installed, QString upstream)
{
    if (provider == AIProvider::codex)
        co_return co_await fetchCodexReleaseNotes(installed, upstream);
    co_return claudeReleaseNotes(installed, upstream);
}

QCoro::Task<QList<CLIReleaseNote>> CLIUpdateService::fetchCodexReleaseNotes(QString installed, QString upstream)
{
    const QNetworkRequest request =
        release::githubRequest(release::codexReleasesUrl(m_downloadService->hosts(), 20));
    const HttpAnswer answer = co_await httpGet(m_downloadService->network(), request);
    if (!answer.reachedServer) {
        logError(update) << QStringLiteral("cliUpdate: failed to fetch Codex release notes: ") + answer.errorText;
        co_return QList<CLIReleaseNote>();
    }
    if (answer.status != 200)
        co_return QList<CLIReleaseNote>();
    co_return parseCodexReleaseNotes(answer.body, installed, upstream);
}

} // namespace velmo
