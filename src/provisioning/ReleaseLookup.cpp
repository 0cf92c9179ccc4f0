#include "provisioning/ReleaseLookup.h"

#include "core/Log.h"
#include "provisioning/HttpFetch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace velmo::release {
namespace {

using Kind = CLIDownloadError::Kind;
const QString kRustTagPrefix = QStringLiteral("rust-v");

bool isSha256Hex(const QString& text)
{
    if (text.size() != 64)
        return false;
    // ASCII only: QChar::isDigit also takes other scripts' digits.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

} // namespace

QString claudePlatformKey()
{
#if defined(__aarch64__)
    return QStringLiteral("linux-arm64");
#else
    return QStringLiteral("linux-x64");
#endif
}

QString codexTarget()
{
#if defined(__aarch64__)
    return QStringLiteral("aarch64-unknown-linux-musl");
#else
    return QStringLiteral("x86_64-unknown-linux-musl");
#endif
}

QString codexMemberName() { return QStringLiteral("codex-") + codexTarget(); }
QString codexArchiveName() { return codexMemberName() + QStringLiteral(".tar.gz"); }

QUrl claudeStableUrl(const ReleaseHosts& hosts)
{
    return ReleaseHosts::join(hosts.claudeStorageRoot, QStringLiteral("claude-code-releases/stable"));
}

QUrl claudeBinaryUrl(const ReleaseHosts& hosts, const QString& version)
{
    return ReleaseHosts::join(hosts.claudeStorageRoot,
        QStringLiteral("claude-code-releases/%1/%2/claude").arg(version, claudePlatformKey()));
}

QUrl claudeManifestUrl(const ReleaseHosts& hosts, const QString& version)
{
    return ReleaseHosts::join(
        hosts.claudeStorageRoot, QStringLiteral("claude-code-releases/%1/manifest.json").arg(version));
}

QUrl codexReleasesUrl(const ReleaseHosts& hosts, int perPage)
{
    QUrl url = ReleaseHosts::join(hosts.githubApi, QStringLiteral("repos/openai/codex/releases"));
    url.setQuery(QStringLiteral("per_page=%1").arg(perPage));
    return url;
}

QUrl codexReleaseByTagUrl(const ReleaseHosts& hosts, const QString& version)
{
    return ReleaseHosts::join(hosts.githubApi, QStringLiteral("repos/openai/codex/releases/tags/rust-v") + version);
}

QUrl codexArchiveUrl(const ReleaseHosts& hosts, const QString& version)
{
    return ReleaseHosts::join(hosts.githubDownloads,
        QStringLiteral("openai/codex/releases/download/rust-v%1/%2").arg(version, codexArchiveName()));
}

QNetworkRequest githubRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setTransferTimeout(60000);
    return request;
}

VersionLookup parseClaudeStable(int status, bool reachedServer, const QByteArray& body)
{
    if (!reachedServer || status != 200)
        return CLIDownloadError::make(Kind::versionResolutionFailed, QStringLiteral("Failed to fetch Claude stable version"));
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty())
        return CLIDownloadError::make(Kind::versionResolutionFailed, QStringLiteral("Empty version response"));
    return text;
}

VersionLookup parseCodexReleases(int status, bool reachedServer, const QByteArray& body)
{
    if (!reachedServer || status != 200)
        return CLIDownloadError::make(
            Kind::versionResolutionFailed, QStringLiteral("Failed to fetch Codex releases from GitHub"));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonArray releases = document.array();
    bool allObjects = document.isArray();
    for (const QJsonValue& release : releases)
        allObjects = allObjects && release.isObject();
    if (!allObjects)
        return CLIDownloadError::make(Kind::versionResolutionFailed, QStringLiteral("Invalid GitHub releases response"));
    for (const QJsonValue& release : releases) {
        const QJsonValue tag = release.toObject().value(QLatin1String("tag_name"));
        if (tag.isString() && tag.toString().startsWith(kRustTagPrefix))
            return tag.toString().mid(kRustTagPrefix.size());
    }
    return CLIDownloadError::make(Kind::versionResolutionFailed, QStringLiteral("No rust-v* release found on GitHub"));
}

std::optional<QString> parseClaudeChecksum(const QByteArray& manifest, const QString& platformKey)
{
    const QJsonValue checksum = QJsonDocument::fromJson(manifest)
                                    .object()
                                    .value(QLatin1String("platforms"))
                                    .toObject()
                                    .value(platformKey)
                                    .toObject()
                                    .value(QLatin1String("checksum"));
    if (!checksum.isString() || !isSha256Hex(checksum.toString()))
        return std::nullopt;
    return checksum.toString();
}

std::optional<QString> parseCodexAssetDigest(const QByteArray& release, const QString& assetName)
{
    const QJsonArray assets = QJsonDocument::fromJson(release).object().value(QLatin1String("assets")).toArray();
    for (const QJsonValue& asset : assets) {
        const QJsonObject object = asset.toObject();
        if (object.value(QLatin1String("name")).toString() != assetName)
            continue;
        const QString digest = object.value(QLatin1String("digest")).toString();
        const QString prefix = QStringLiteral("sha256:");
        if (!digest.startsWith(prefix) || !isSha256Hex(digest.mid(prefix.size())))
            return std::nullopt;
        return digest.mid(prefix.size());
    }
    return std::nullopt;
}

QCoro::Task<VersionLookup> fetchLatestClaudeVersion(QNetworkAccessManager* network, ReleaseHosts hosts)
{
    const HttpAnswer answer = co_await httpGet(network, QNetworkRequest(claudeStableUrl(hosts)));
    if (!answer.errorText.isEmpty())
        co_return CLIDownloadError::make(Kind::versionResolutionFailed, answer.errorText);
    co_return parseClaudeStable(answer.status, answer.reachedServer, answer.body);
}

QCoro::Task<VersionLookup> fetchLatestCodexVersion(QNetworkAccessManager* network, ReleaseHosts hosts)
{
    const HttpAnswer answer = co_await httpGet(network, githubRequest(codexReleasesUrl(hosts, 10)));
    if (!answer.errorText.isEmpty())
        co_return CLIDownloadError::make(Kind::versionResolutionFailed, answer.errorText);
    co_return parseCodexReleases(answer.status, answer.reachedServer, answer.body);
}

QCoro::Task<std::optional<QString>> fetchClaudeChecksum(
    QNetworkAccessManager* network, ReleaseHosts hosts, QString version)
{
    const HttpAnswer answer = co_await httpGet(network, QNetworkRequest(claudeManifestUrl(hosts, version)));
    std::optional<QString> checksum;
    if (answer.isOk())
        checksum = parseClaudeChecksum(answer.body, claudePlatformKey());
    if (!checksum)
        logWarning(update) << QStringLiteral("download: could not fetch checksum from manifest");
    co_return checksum;
}

QCoro::Task<std::optional<QString>> fetchCodexChecksum(
    QNetworkAccessManager* network, ReleaseHosts hosts, QString version)
{
    const HttpAnswer answer = co_await httpGet(network, githubRequest(codexReleaseByTagUrl(hosts, version)));
    std::optional<QString> checksum;
    if (answer.isOk())
        checksum = parseCodexAssetDigest(answer.body, codexArchiveName());
    if (!checksum)
        logWarning(update) << QStringLiteral("download: could not fetch the archive's digest from GitHub");
    co_return checksum;
}

} // namespace velmo::release
