#pragma once
// Asks the maker's version service once per launch whether this app may or
// must be updated. Only a 2xx reply whose `success` is true decides anything
// (a captive portal's page or an error reply must never block the app); every
// failure leaves the state as it was. "-forceUpdateRequired" and
// "-forceUpdateAvailable" show either outcome with a built-in sample.
#include "provisioning/VersionConfig.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace velmo {

class UpdateGateService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // The configuration of updateAvailable and updateRequired, empty otherwise.
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY stateChanged)
    Q_PROPERTY(QString updateUrl READ updateUrl NOTIFY stateChanged)

public:
    enum class State { idle, upToDate, updateAvailable, updateRequired };
    Q_ENUM(State)

    static constexpr const char* kForceRequiredArgument = "-forceUpdateRequired";
    static constexpr const char* kForceAvailableArgument = "-forceUpdateAvailable";
    static constexpr int kTimeoutMs = 5000;

    // `serviceRoot` is the version service's host; `currentVersion` the app's own.
    UpdateGateService(QUrl serviceRoot, QString currentVersion, QStringList arguments, QUrl releasePage,
        QObject* parent = nullptr);

    State state() const { return m_state; }
    const std::optional<VersionConfig>& config() const { return m_config; }
    QString latestVersion() const { return m_config ? m_config->latestVersion : QString(); }
    QString updateUrl() const { return m_config ? m_config->updateUrl : QString(); }
    QUrl checkUrl() const;
    // The download page when a configuration names none.
    const QUrl& releasePage() const { return m_releasePage; }

    // Runs the check; its one state change happens at its end.
    QCoro::Task<> checkForUpdate();
    // What a configuration means for `currentVersion`.
    static State decide(const QString& currentVersion, const VersionConfig& config);
    // The built-in samples of the two launch arguments.
    static VersionConfig sampleRequired(const QUrl& releasePage);
    static VersionConfig sampleAvailable(const QUrl& releasePage);

signals:
    void stateChanged();

private:
    void setState(State state, std::optional<VersionConfig> config);

    QUrl m_serviceRoot;
    QString m_currentVersion;
    QStringList m_arguments;
    QUrl m_releasePage;
    State m_state = State::idle;
    std::optional<VersionConfig> m_config;
};

} // namespace velmo
