#pragma once
// Anonymous usage events, one JSON POST each to the collector, fire and forget:
// nothing waits for them, nothing is retried, failures leave no trace. The
// environment keeps `isEnabled` equal to the user's analytics setting, and
// nothing is sent while it is off.
#include "app/analytics/AnalyticsConfig.h"

#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QVariantMap>
#include <optional>

class QNetworkAccessManager;

namespace velmo {

class SettingsStore;

class AnalyticsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)

public:
    static constexpr const char* kSessionIdKey = "analyticsSessionId";
    static constexpr int kTimeoutMs = 5000;

    // Reads the installation's session id, creating and storing it when missing.
    explicit AnalyticsService(SettingsStore& settings, AnalyticsConfig config = AnalyticsConfig::builtIn(),
        QObject* parent = nullptr);

    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);
    QString sessionId() const { return m_sessionId; }

    // Sends the event while analytics is on; a call while it is off sends nothing.
    void track(const std::optional<QString>& name, const QString& url, const QString& title,
        const QVariantMap& extraData = {});
    void trackPageView(const QString& url, const QString& title) { track(std::nullopt, url, title); }

    // The request body: {"type":"event","payload":{...}}; a page view has no "name" and no "data".
    QJsonObject eventBody(const std::optional<QString>& name, const QString& url, const QString& title,
        const QVariantMap& extraData = {}) const;

    static QString screenText(std::optional<QSize> screenSize);
    static QString languageCode();
    static QString osVersion();
    static QString userAgent();

signals:
    void isEnabledChanged();

private:
    AnalyticsConfig m_config;
    QString m_sessionId;
    bool m_isEnabled = true;
    QNetworkAccessManager* m_network;
};

} // namespace velmo
