#pragma once
// Each agent tool's version status for the settings window: installed (as this
// app last installed it), manifest figures, newest upstream, the derived flags
// and the release notes an update brings. Owns the download service through
// which the settings window installs a tool. Main thread.
#include "model/AIProvider.h"
#include "provisioning/CLIDownloadService.h"
#include "provisioning/CLIVersionStatus.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

class SettingsStore;

class CLIUpdateService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its owner")
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY checkingChanged)
    Q_PROPERTY(QDateTime lastChecked READ lastCheckedOrNull NOTIFY checkingChanged)
    Q_PROPERTY(velmo::CLIDownloadService* downloadService READ downloadService CONSTANT)

public:
    CLIUpdateService(ReleaseHosts hosts, SettingsStore* settings, std::optional<CLIVersionManifest> manifest,
        QString binDirectory, QObject* parent = nullptr);
    // The app's own: public hosts, the shipped manifest, ~/.velmo/bin.
    // `hosts`: where releases are looked up; the app passes its own, tests a loopback server.
    static CLIUpdateService* makeDefault(SettingsStore* settings, QObject* parent = nullptr,
                                         ReleaseHosts hosts = ReleaseHosts::defaults());

    bool isChecking() const { return m_isChecking; }
    std::optional<QDateTime> lastChecked() const { return m_lastChecked; }
    CLIDownloadService* downloadService() const { return m_downloadService; }
    const std::optional<CLIVersionManifest>& manifest() const { return m_manifest; }

    // Refreshes both tools' statuses; a call during a check returns at once.
    QCoro::Task<> checkForUpdates();
    std::optional<CLIVersionStatus> status(AIProvider provider) const;
    QCoro::Task<CLIVersionStatus> computeStatus(AIProvider provider);
    QCoro::Task<std::optional<QString>> fetchUpstreamVersion(AIProvider provider);
    QCoro::Task<QList<CLIReleaseNote>> fetchReleaseNotes(AIProvider provider, QString installed, QString upstream);

signals:
    void checkingChanged();
    void statusChanged(velmo::AIProvider provider);

private:
    QCoro::Task<> refresh(AIProvider provider);
    QCoro::Task<QList<CLIReleaseNote>> fetchCodexReleaseNotes(QString installed, QString upstream);
    QDateTime lastCheckedOrNull() const { return m_lastChecked.value_or(QDateTime()); }

    SettingsStore* m_settings;
    std::optional<CLIVersionManifest> m_manifest;
    CLIDownloadService* m_downloadService;
    QMap<AIProvider, CLIVersionStatus> m_statusByProvider;
    bool m_isChecking = false;
    std::optional<QDateTime> m_lastChecked;
};

} // namespace velmo
