#pragma once
// The agent tools' newest releases and the checksums of their downloads, read
// from the release hosts. Linux builds: Claude Code "linux-x64"/"linux-arm64",
// Codex "x86_64-unknown-linux-musl"/"aarch64-unknown-linux-musl".
#include "core/Result.h"
#include "provisioning/CLIDownloadError.h"
#include "provisioning/ReleaseHosts.h"

#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace velmo {

using VersionLookup = Result<QString, CLIDownloadError>;

namespace release {

// "linux-x64" or "linux-arm64", fixed by the build.
QString claudePlatformKey();
// "x86_64-unknown-linux-musl" or "aarch64-unknown-linux-musl", fixed by the build.
QString codexTarget();
// "codex-<target>.tar.gz" and its one member "codex-<target>".
QString codexArchiveName();
QString codexMemberName();

QUrl claudeStableUrl(const ReleaseHosts& hosts);
QUrl claudeBinaryUrl(const ReleaseHosts& hosts, const QString& version);
QUrl claudeManifestUrl(const ReleaseHosts& hosts, const QString& version);
// `perPage` newest releases.
QUrl codexReleasesUrl(const ReleaseHosts& hosts, int perPage);
QUrl codexReleaseByTagUrl(const ReleaseHosts& hosts, const QString& version);
QUrl codexArchiveUrl(const ReleaseHosts& hosts, const QString& version);

// The request the GitHub API expects.
QNetworkRequest githubRequest(const QUrl& url);

// The trimmed "stable" text; errors as the lookups describe them.
VersionLookup parseClaudeStable(int status, bool reachedServer, const QByteArray& body);
// The first "rust-v" tag of a releases list, without its prefix.
VersionLookup parseCodexReleases(int status, bool reachedServer, const QByteArray& body);
// The platform's checksum in a Claude Code manifest (as written), or none.
std::optional<QString> parseClaudeChecksum(const QByteArray& manifest, const QString& platformKey);
// The sha256 digest GitHub publishes for `assetName` in one release object, or none.
std::optional<QString> parseCodexAssetDigest(const QByteArray& release, const QString& assetName);

QCoro::Task<VersionLookup> fetchLatestClaudeVersion(QNetworkAccessManager* network, ReleaseHosts hosts);
QCoro::Task<VersionLookup> fetchLatestCodexVersion(QNetworkAccessManager* network, ReleaseHosts hosts);
// The expected SHA-256 of the download, or none when the host publishes none.
QCoro::Task<std::optional<QString>> fetchClaudeChecksum(
    QNetworkAccessManager* network, ReleaseHosts hosts, QString version);
QCoro::Task<std::optional<QString>> fetchCodexChecksum(
    QNetworkAccessManager* network, ReleaseHosts hosts, QString version);

} // namespace release
} // namespace velmo
