#include "app/analytics/AnalyticsService.h"

#include "core/Log.h"
#include "core/SettingsStore.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>

namespace velmo {
namespace {

std::optional<QSize> mainScreenSize()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::optional(screen->geometry().size()) : std::nullopt;
}

} // namespace

AnalyticsService::AnalyticsService(SettingsStore& settings, AnalyticsConfig config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_network(new QNetworkAccessManager(this))
{
    m_sessionId = settings.stringValue(QLatin1String(kSessionIdKey));
    if (m_sessionId.isEmpty()) {
        m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        settings.setValue(QLatin1String(kSessionIdKey), m_sessionId);
    }
}

void AnalyticsService::setEnabled(bool enabled)
{
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    emit isEnabledChanged();
}

QString AnalyticsService::screenText(std::optional<QSize> screenSize)
{
    const QSize size = screenSize.value_or(QSize(1440, 900));
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString AnalyticsService::languageCode()
{
    const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0);
    return language.isEmpty() || language == QLatin1String("C") ? QStringLiteral("en") : language;
}

// "12" (Debian 12) reads as "12.0.0": always major, minor and patch.
QString AnalyticsService::osVersion()
{
    QStringList parts = QSysInfo::productVersion().split(QLatin1Char('.'));
    bool numeric = false;
    parts.first().toInt(&numeric);
    if (!numeric)
        parts = {QStringLiteral("0")};
    while (parts.size() < 3)
        parts.append(QStringLiteral("0"));
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

QString AnalyticsService::userAgent()
{
    return QStringLiteral("Velmo/%1 (X11; Linux %2)").arg(appVersionString(), osVersion());
}

QJsonObject AnalyticsService::eventBody(
    const std::optional<QString>& name, const QString& url, const QString& title, const QVariantMap& extraData) const
{
    QJsonObject payload{
        {QStringLiteral("hostname"), m_config.hostname},
        {QStringLiteral("language"), languageCode()},
        {QStringLiteral("screen"), screenText(mainScreenSize())},
        {QStringLiteral("url"), url},
        {QStringLiteral("title"), title},
        {QStringLiteral("website"), m_config.website},
        {QStringLiteral("id"), m_sessionId},
    };
    if (name) {
        QJsonObject data{{QStringLiteral("app_version"), appVersionString()}, {QStringLiteral("os_version"), osVersion()}};
        for (auto it = extraData.begin(); it != extraData.end(); ++it)
            data.insert(it.key(), QJsonValue::fromVariant(it.value()));
        payload.insert(QStringLiteral("name"), *name);
        payload.insert(QStringLiteral("data"), data);
    }
    return {{QStringLiteral("type"), QStringLiteral("event")}, {QStringLiteral("payload"), payload}};
}

void AnalyticsService::track(
    const std::optional<QString>& name, const QString& url, const QString& title, const QVariantMap& extraData)
{
    if (!m_isEnabled)
        return;
    const QUrl endpoint = m_config.endpoint();
    if (!endpoint.isValid())
        return;
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("User-Agent", userAgent().toUtf8());
    request.setTransferTimeout(kTimeoutMs);
    const QByteArray body = QJsonDocument(eventBody(name, url, title, extraData)).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace velmo
