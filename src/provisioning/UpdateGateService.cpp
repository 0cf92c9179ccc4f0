#include "provisioning/UpdateGateService.h"

#include "core/Log.h"
#include "provisioning/HttpFetch.h"
#include "provisioning/ReleaseHosts.h"
#include "provisioning/VersionCompare.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QScopedPointer>

namespace velmo {
namespace {

// Keeps no cookie: each check starts as a stranger to the service.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

void logFailure(const QString& description)
{
    logError(update) << QStringLiteral("Error: ") + description + QStringLiteral(" — staying idle");
}

} // namespace

UpdateGateService::UpdateGateService(
    QUrl serviceRoot, QString currentVersion, QStringList arguments, QUrl releasePage, QObject* parent)
    : QObject(parent), m_serviceRoot(std::move(serviceRoot)), m_currentVersion(std::move(currentVersion)),
      m_arguments(std::move(arguments)), m_releasePage(std::move(releasePage))
{
}

QUrl UpdateGateService::checkUrl() const
{
    return ReleaseHosts::join(m_serviceRoot, QStringLiteral("api/v1/velmo/version"));
}

VersionConfig UpdateGateService::sampleRequired(const QUrl& releasePage)
{
    return VersionConfig{QStringLiteral("99.0.0"), QStringLiteral("99.0.0"), releasePage.toString(),
        QStringLiteral("A new version of Velmo is available with important improvements."),
        QStringLiteral("This version of Velmo is no longer supported. Please update to continue using the app.")};
}

VersionConfig UpdateGateService::sampleAvailable(const QUrl& releasePage)
{
    return VersionConfig{QStringLiteral("99.0.0"), QStringLiteral("0.0.1"), releasePage.toString(),
        QStringLiteral("Velmo v99.0.0 is available — includes new AI models and performance improvements."),
        std::nullopt};
}

UpdateGateService::State UpdateGateService::decide(const QString& currentVersion, const VersionConfig& config)
{
    if (compareVersions(currentVersion, config.minimumVersion) == -1)
        return State::updateRequired;
    if (compareVersions(currentVersion, config.latestVersion) == -1)
        return State::updateAvailable;
    return State::upToDate;
}

void UpdateGateService::setState(State state, std::optional<VersionConfig> config)
{
    m_state = state;
    m_config = std::move(config);
    emit stateChanged();
}

QCoro::Task<> UpdateGateService::checkForUpdate()
{
    if (m_arguments.contains(QLatin1String(kForceRequiredArgument))) {
        logDebug(update) << QStringLiteral("DEBUG: Forcing updateRequired state");
        setState(State::updateRequired, sampleRequired(m_releasePage));
        co_return;
    }
    if (m_arguments.contains(QLatin1String(kForceAvailableArgument))) {
        logDebug(update) << QStringLiteral("DEBUG: Forcing updateAvailable state");
        setState(State::updateAvailable, sampleAvailable(m_releasePage));
        co_return;
    }
    if (m_currentVersion.isEmpty()) {
        logWarning(update) << QStringLiteral("Could not read CFBundleShortVersionString");
        co_return;
    }
    const QUrl url = checkUrl();
    if (!isAllowedReleaseUrl(url)) {
        logError(update) << QStringLiteral("Invalid version check URL");
        co_return;
    }
    logDebug(update) << QStringLiteral("Checking updates — current: ") + m_currentVersion + QStringLiteral(", url: ")
            + url.toString();
    // Let go on a later turn: the reply's own signal resumes this coroutine,
    // and a manager destroyed as it ends would delete that reply under its feet.
    const QScopedPointer<QNetworkAccessManager, QScopedPointerDeleteLater> network(new QNetworkAccessManager);
    network->setCookieJar(new NoCookies(network.get()));
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    const HttpAnswer answer = co_await httpGet(network.get(), request);
    if (!answer.reachedServer) {
        logFailure(answer.errorText);
        co_return;
    }
    if (answer.status < 200 || answer.status > 299) {
        logFailure(QStringLiteral("HTTP ") + QString::number(answer.status));
        co_return;
    }
    const VersionResponse response = VersionResponse::decode(answer.body);
    if (!response.config) {
        logFailure(response.error);
        co_return;
    }
    const VersionConfig& config = *response.config;
    logDebug(update) << QStringLiteral("Response — latest: ") + config.latestVersion + QStringLiteral(", minimum: ")
            + config.minimumVersion;
    const State decided = decide(m_currentVersion, config);
    if (decided == State::updateRequired)
        logWarning(update) << QStringLiteral("Result: updateRequired — ") + m_currentVersion
                + QStringLiteral(" < minimum ") + config.minimumVersion;
    else if (decided == State::updateAvailable)
        logInfo(update) << QStringLiteral("Result: updateAvailable — ") + m_currentVersion
                + QStringLiteral(" < latest ") + config.latestVersion;
    else
        logInfo(update) << QStringLiteral("Result: upToDate — ") + m_currentVersion + QStringLiteral(" >= ")
                + config.latestVersion;
    if (decided == State::upToDate)
        setState(decided, std::nullopt);
    else
        setState(decided, config);
}

} // namespace velmo
