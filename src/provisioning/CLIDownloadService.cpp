#include "provisioning/CLIDownloadService.h"

#include "agents/providers/BaseAIService.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "provisioning/ReleaseLookup.h"
#include "provisioning/ToolInstaller.h"
#include "provisioning/VersionText.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>
#include <qcoro/qcoronetworkreply.h>

namespace velmo {
namespace {

using Kind = CLIDownloadError::Kind;

QCoro::Task<VersionLookup> latestVersion(QNetworkAccessManager* network, ReleaseHosts hosts, AIProvider provider)
{
    if (provider == AIProvider::claude)
        co_return co_await release::fetchLatestClaudeVersion(network, hosts);
    co_return co_await release::fetchLatestCodexVersion(network, hosts);
}

} // namespace

CLIDownloadService::CLIDownloadService(ReleaseHosts hosts, SettingsStore* settings, QString binDirectory,
    std::optional<CLIVersionManifest> manifest, QObject* parent)
    : QObject(parent), m_hosts(std::move(hosts)), m_settings(settings), m_binDirectory(std::move(binDirectory)),
      m_manifest(std::move(manifest)), m_network(new QNetworkAccessManager(this))
{
}

CLIDownloadService::~CLIDownloadService() = default;

QString CLIDownloadService::defaultBinDirectory() { return BaseAIService::managedBinDirectory(); }

QString CLIDownloadService::versionSettingsKey(AIProvider provider)
{
    return QStringLiteral("cli.") + rawValue(provider) + QStringLiteral(".version");
}

void CLIDownloadService::setState(State state, double progress, QString error)
{
    m_state = state;
    m_progress = progress;
    m_errorMessage = std::move(error);
    emit stateChanged();
}

void CLIDownloadService::onProgress(qint64 received, qint64 total)
{
    double fraction = 0;
    if (total > 0)
        fraction = double(received) / double(total);
    setState(State::downloading, fraction);
    m_downloadedBytes = received;
    m_totalBytes = total;
    emit bytesChanged();
}

QString CLIDownloadService::tempPath(const QString& stem) const
{
    // Inside the tool folder, so the final rename never crosses file systems.
    return m_binDirectory + QStringLiteral("/.") + stem + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QCoro::Task<CLIDownloadOutcome> CLIDownloadService::downloadAndInstall(AIProvider provider)
{
    QPointer<CLIDownloadService> self(this);
    m_cancelled = false;
    m_running = true;
    m_downloadedBytes = 0;
    m_totalBytes = 0;
    emit bytesChanged();
    setState(State::resolving);
    CLIDownloadOutcome outcome = co_await run(provider);
    if (!self)
        co_return outcome;
    m_running = false;
    if (!outcome) {
        const QString description = outcome.error().description();
        logError(update) << QStringLiteral("download: ") + description;
        setState(State::failed, 0, description);
        co_return outcome;
    }
    m_settings->setValue(versionSettingsKey(provider), outcome.value().version);
    setState(State::completed, 1);
    logInfo(update) << QStringLiteral("download: ") + displayName(provider) + QStringLiteral(" v")
            + outcome.value().version + QStringLiteral(" installed at ") + outcome.value().binaryPath;
    co_return outcome;
}

CLIDownloadService::StepError CLIDownloadService::refuseVersion(AIProvider provider, const QString& version) const
{
    if (!isSafeVersionText(version))
        return CLIDownloadError::make(Kind::invalidVersion, version.left(64));
    const std::optional<ProviderVersionInfo> entry = m_manifest ? m_manifest->entry(provider) : std::nullopt;
    if (entry && entry->blocked.contains(version))
        return CLIDownloadError::make(Kind::versionBlocked, version);
    return std::nullopt;
}

CLIDownloadService::StepError CLIDownloadService::interrupted(const QPointer<CLIDownloadService>& self)
{
    if (!self || self->m_cancelled)
        return CLIDownloadError::make(Kind::cancelled);
    return std::nullopt;
}

// Each step starts only while the service exists and the run was not
// cancelled; a cancelled run removes what it had written and ends there.
QCoro::Task<CLIDownloadOutcome> CLIDownloadService::run(AIProvider provider)
{
    QPointer<CLIDownloadService> self(this);
    const VersionLookup version = co_await latestVersion(m_network, m_hosts, provider);
    if (const StepError stop = interrupted(self))
        co_return *stop;
    if (!version)
        co_return version.error();
    const StepError refused = refuseVersion(provider, version.value());
    if (refused)
        co_return *refused;
    logInfo(update) << QStringLiteral("download: latest ") + displayName(provider) + QStringLiteral(" version: ")
            + version.value();
    const StepError folder = installer::ensureBinDirectory(m_binDirectory);
    if (folder)
        co_return *folder;
    StepError installed;
    if (provider == AIProvider::claude)
        installed = co_await installClaude(version.value());
    else
        installed = co_await installCodex(version.value());
    if (!self)
        co_return CLIDownloadError::make(Kind::cancelled);
    if (installed)
        co_return *installed;
    co_return CLIDownloadResult{m_binDirectory + QLatin1Char('/') + rawValue(provider), version.value()};
}

QCoro::Task<CLIDownloadService::StepError> CLIDownloadService::installClaude(QString version)
{
    QPointer<CLIDownloadService> self(this);
    const std::optional<QString> checksum = co_await release::fetchClaudeChecksum(m_network, m_hosts, version);
    if (const StepError stop = interrupted(self))
        co_return stop;
    if (!checksum)
        co_return CLIDownloadError::make(Kind::checksumUnavailable, QStringLiteral("Claude Code ") + version);
    setState(State::downloading, 0);
    const QString downloaded = tempPath(QStringLiteral("claude-download"));
    const StepError transfer = co_await download(release::claudeBinaryUrl(m_hosts, version), downloaded);
    if (const StepError stop = transfer ? transfer : interrupted(self)) {
        QFile::remove(downloaded);
        co_return stop;
    }
    setState(State::verifying);
    const QString target = m_binDirectory + QStringLiteral("/claude");
    StepError verified = co_await installer::verifySha256Async(downloaded, *checksum);
    if (!verified)
        verified = interrupted(self);
    if (verified) {
        QFile::remove(downloaded);
        co_return verified;
    }
    logInfo(update) << QStringLiteral("download: SHA-256 checksum verified");
    const StepError placed = co_await installer::placeExecutableAsync(downloaded, target);
    if (placed)
        QFile::remove(downloaded);
    co_return placed;
}

QCoro::Task<CLIDownloadService::StepError> CLIDownloadService::installCodex(QString version)
{
    QPointer<CLIDownloadService> self(this);
    const std::optional<QString> checksum = co_await release::fetchCodexChecksum(m_network, m_hosts, version);
    if (const StepError stop = interrupted(self))
        co_return stop;
    if (!checksum)
        co_return CLIDownloadError::make(Kind::checksumUnavailable, QStringLiteral("OpenAI Codex ") + version);
    setState(State::downloading, 0);
    const QString archive = tempPath(QStringLiteral("codex-archive"));
    const StepError transfer = co_await download(release::codexArchiveUrl(m_hosts, version), archive);
    if (const StepError stop = transfer ? transfer : interrupted(self)) {
        QFile::remove(archive);
        co_return stop;
    }
    setState(State::verifying);
    StepError verified = co_await installer::verifySha256Async(archive, *checksum);
    if (!verified)
        verified = interrupted(self);
    if (verified) {
        QFile::remove(archive);
        co_return verified;
    }
    setState(State::extracting);
    const QString staging = tempPath(QStringLiteral("codex-new"));
    const QString target = m_binDirectory + QStringLiteral("/codex");
    StepError unpacked = co_await installer::unpackMemberAsync(archive, release::codexMemberName(), staging);
    QFile::remove(archive);
    if (!unpacked)
        unpacked = interrupted(self);
    if (unpacked) {
        QFile::remove(staging);
        co_return unpacked;
    }
    const StepError placed = co_await installer::placeExecutableAsync(staging, target);
    if (placed)
        QFile::remove(staging);
    co_return placed;
}

QCoro::Task<CLIDownloadService::StepError> CLIDownloadService::download(QUrl url, QString file)
{
    if (!isAllowedReleaseUrl(url))
        co_return CLIDownloadError::make(Kind::downloadFailed, QStringLiteral("Invalid response"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return CLIDownloadError::make(Kind::downloadFailed, out.errorString());
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &CLIDownloadService::onProgress);
    connect(reply, &QNetworkReply::readyRead, &out, [reply, &out] { out.write(reply->readAll()); });
    QPointer<CLIDownloadService> self(this);
    co_await reply;
    if (!self)
        co_return CLIDownloadError::make(Kind::cancelled);
    out.write(reply->readAll());
    const bool written = out.flush();
    out.close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    StepError failure;
    if (m_cancelled)
        failure = CLIDownloadError::make(Kind::cancelled);
    else if (status == 0)
        failure = CLIDownloadError::make(Kind::downloadFailed, errorText);
    else if (status != 200)
        failure = CLIDownloadError::make(Kind::downloadFailed, QStringLiteral("HTTP ") + QString::number(status));
    else if (error != QNetworkReply::NoError)
        failure = CLIDownloadError::make(Kind::downloadFailed, errorText);
    else if (!written)
        failure = CLIDownloadError::make(Kind::downloadFailed, QStringLiteral("cannot write the download"));
    if (failure)
        QFile::remove(file);
    co_return failure;
}

void CLIDownloadService::cancel()
{
    // Idle first: aborting may finish the running transfer at once, and its
    // run then ends as failed (cancelled) after this.
    QPointer<QNetworkReply> reply = m_reply;
    m_reply = nullptr;
    m_cancelled = m_running; // the run under way stops at its next step
    setState(State::idle);
    if (reply)
        reply->abort();
}

} // namespace velmo
