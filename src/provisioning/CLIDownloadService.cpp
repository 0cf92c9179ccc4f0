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
#include <utility>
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

std::optional<AIProvider> CLIDownloadService::runningProvider() const
{
    return m_run ? std::optional<AIProvider>(m_run->provider) : std::nullopt;
}

QCoro::Task<CLIDownloadOutcome> CLIDownloadService::downloadAndInstall(AIProvider provider)
{
    if (m_run) {
        logWarning(update) << QStringLiteral("download: refused, another install is under way");
        co_return CLIDownloadError::make(Kind::busy);
    }
    QPointer<CLIDownloadService> self(this);
    const RunHandle current = std::make_shared<Run>(Run{provider, ++m_runsStarted});
    m_run = current;
    m_downloadedBytes = 0;
    m_totalBytes = 0;
    emit runningChanged();
    emit bytesChanged();
    setState(State::resolving);
    CLIDownloadOutcome outcome = co_await run(current);
    if (self)
        finish(current, outcome);
    co_return outcome;
}

// A run cancelled and followed by another leaves the state to that one,
// whether that one still runs or has ended.
void CLIDownloadService::finish(const RunHandle& run, const CLIDownloadOutcome& outcome)
{
    if (m_run == run) {
        m_run.reset();
        emit runningChanged();
    }
    const bool ownsState = run->number == m_runsStarted;
    const AIProvider provider = run->provider;
    if (!outcome) {
        const QString description = outcome.error().description();
        logError(update) << QStringLiteral("download: ") + description;
        if (ownsState)
            setState(State::failed, 0, description);
        return;
    }
    m_settings->setValue(versionSettingsKey(provider), outcome.value().version);
    if (ownsState)
        setState(State::completed, 1);
    logInfo(update) << QStringLiteral("download: ") + displayName(provider) + QStringLiteral(" v")
            + outcome.value().version + QStringLiteral(" installed at ") + outcome.value().binaryPath;
    emit installed(provider);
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

CLIDownloadService::StepError CLIDownloadService::interrupted(
    const QPointer<CLIDownloadService>& self, const RunHandle& run)
{
    if (!self || run->cancelled)
        return CLIDownloadError::make(Kind::cancelled);
    return std::nullopt;
}

// Each step starts only while the service exists and the run was not
// cancelled; a cancelled run removes what it had written and ends there.
QCoro::Task<CLIDownloadOutcome> CLIDownloadService::run(RunHandle run)
{
    QPointer<CLIDownloadService> self(this);
    const AIProvider provider = run->provider;
    const VersionLookup version = co_await latestVersion(m_network, m_hosts, provider);
    if (const StepError stop = interrupted(self, run))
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
        installed = co_await installClaude(version.value(), run);
    else
        installed = co_await installCodex(version.value(), run);
    if (!self)
        co_return CLIDownloadError::make(Kind::cancelled);
    if (installed)
        co_return *installed;
    co_return CLIDownloadResult{m_binDirectory + QLatin1Char('/') + rawValue(provider), version.value()};
}

QCoro::Task<CLIDownloadService::StepError> CLIDownloadService::installClaude(QString version, RunHandle run)
{
    QPointer<CLIDownloadService> self(this);
    const std::optional<QString> checksum = co_await release::fetchClaudeChecksum(m_network, m_hosts, version);
    if (const StepError stop = interrupted(self, run))
        co_return stop;
    if (!checksum)
        co_return CLIDownloadError::make(Kind::checksumUnavailable, QStringLiteral("Claude Code ") + version);
    setState(State::downloading, 0);
    const QString downloaded = tempPath(QStringLiteral("claude-download"));
    const StepError transfer = co_await download(release::claudeBinaryUrl(m_hosts, version), downloaded, run);
    if (const StepError stop = transfer ? transfer : interrupted(self, run)) {
        QFile::remove(downloaded);
        co_return stop;
    }
    setState(State::verifying);
    const QString target = m_binDirectory + QStringLiteral("/claude");
    StepError verified = co_await installer::verifySha256Async(downloaded, *checksum);
    if (!verified)
        verified = interrupted(self, run);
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

QCoro::Task<CLIDownloadService::StepError> CLIDownloadService::installCodex(QString version, RunHandle run)
{
    QPointer<CLIDownloadService> self(this);
    const std::optional<QString> checksum = co_await release::fetchCodexChecksum(m_network, m_hosts, version);
    if (const StepError stop = interrupted(self, run))
        co_return stop;
    if (!checksum)
        co_return CLIDownloadError::make(Kind::checksumUnavailable, QStringLiteral("OpenAI Codex ") + version);
    setState(State::downloading, 0);
    const QString archive = tempPath(QStringLiteral("codex-archive"));
    const StepError transfer = co_await download(release::codexArchiveUrl(m_hosts, version), archive, run);
    if (const StepError stop = transfer ? transfer : interrupted(self, run)) {
        QFile::remove(archive);
        co_return stop;
    }
    setState(State::verifying);
    StepError verified = co_await installer::verifySha256Async(archive, *checksum);
    if (!verified)
        verified = interrupted(self, run);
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
        unpacked = interrupted(self, run);
    if (unpacked) {
        QFile::remove(staging);
        co_return unpacked;
    }
    const StepError placed = co_await installer::placeExecutableAsync(staging, target);
    if (placed)
        QFile::remove(staging);
    co_return placed;
}

QCoro::Task<CLIDownloadService::StepError> CLIDownloadService::download(QUrl url, QString file, RunHandle run)
{
    if (!isAllowedReleaseUrl(url))
        co_return CLIDownloadError::make(Kind::downloadFailed, QStringLiteral("Invalid response"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return CLIDownloadError::make(Kind::downloadFailed, out.errorString());
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    run->reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, run](qint64 received, qint64 total) {
        if (!run->cancelled)
            onProgress(received, total);
    });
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
    if (run->cancelled)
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
    const RunHandle run = std::exchange(m_run, nullptr);
    QPointer<QNetworkReply> reply;
    if (run) {
        run->cancelled = true;
        reply = run->reply;
    }
    setState(State::idle);
    if (run)
        emit runningChanged();
    if (reply)
        reply->abort();
}

} // namespace velmo
