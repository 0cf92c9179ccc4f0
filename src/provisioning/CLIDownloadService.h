#pragma once
// Installs the newest release of an agent tool into ~/.velmo/bin without a
// package manager: newest version, its published SHA-256 (no checksum, no
// install), the download with progress, the check, for Codex the one archive
// member, and an atomic rename over the old tool. The file work runs on
// worker threads; the state is observed by the setup and settings windows.
// One run at a time: a second request while one runs is refused, and a Cancel
// stops only the run it was meant for (a Retry right after starts afresh).
#include "core/Result.h"
#include "model/AIProvider.h"
#include "provisioning/CLIDownloadError.h"
#include "provisioning/CLIVersionManifest.h"
#include "provisioning/ReleaseHosts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo {

class SettingsStore;

struct CLIDownloadResult {
    QString binaryPath;
    QString version;
};

using CLIDownloadOutcome = Result<CLIDownloadResult, CLIDownloadError>;

class CLIDownloadService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its owner")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(qint64 downloadedBytes READ downloadedBytes NOTIFY bytesChanged)
    // Negative while the server has not said how long the download is.
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY bytesChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY runningChanged)

public:
    enum class State { idle, resolving, downloading, extracting, verifying, completed, failed };
    Q_ENUM(State)

    CLIDownloadService(ReleaseHosts hosts, SettingsStore* settings, QString binDirectory,
        std::optional<CLIVersionManifest> manifest, QObject* parent = nullptr);
    ~CLIDownloadService() override;

    // ~/.velmo/bin.
    static QString defaultBinDirectory();
    // "cli.claude.version", "cli.codex.version": the last version installed here.
    static QString versionSettingsKey(AIProvider provider);

    State state() const { return m_state; }
    double progress() const { return m_progress; }
    const QString& errorMessage() const { return m_errorMessage; }
    qint64 downloadedBytes() const { return m_downloadedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }
    const QString& binDirectory() const { return m_binDirectory; }
    const ReleaseHosts& hosts() const { return m_hosts; }
    QNetworkAccessManager* network() const { return m_network; }
    bool isRunning() const { return m_run != nullptr; }
    // The tool whose install runs; none while idle or once its run was cancelled.
    std::optional<AIProvider> runningProvider() const;

    // Refused (busy) while another run is under way, leaving that run's state as it is.
    QCoro::Task<CLIDownloadOutcome> downloadAndInstall(AIProvider provider);
    // Goes idle; the run under way stops at its next step (lookup, checksum,
    // transfer, check, unpacking, install) and fails as cancelled.
    Q_INVOKABLE void cancel();

signals:
    void stateChanged();
    void bytesChanged();
    void runningChanged();
    // A run placed the tool, whoever started it.
    void installed(velmo::AIProvider provider);

private:
    // One run's own cancel mark and transfer; a run checks its own mark, so
    // a Cancel never reaches a later run and a later run never revives it.
    struct Run {
        AIProvider provider;
        quint64 number = 0;
        bool cancelled = false;
        QPointer<QNetworkReply> reply;
    };
    using RunHandle = std::shared_ptr<Run>;
    using StepError = std::optional<CLIDownloadError>;
    QCoro::Task<CLIDownloadOutcome> run(RunHandle run);
    QCoro::Task<StepError> installClaude(QString version, RunHandle run);
    QCoro::Task<StepError> installCodex(QString version, RunHandle run);
    // Downloads `url` to `file`, reporting progress.
    QCoro::Task<StepError> download(QUrl url, QString file, RunHandle run);
    StepError refuseVersion(AIProvider provider, const QString& version) const;
    // Cancelled when the service is gone or the run was cancelled.
    static StepError interrupted(const QPointer<CLIDownloadService>& self, const RunHandle& run);
    // The end of a run: frees its slot and reports its outcome.
    void finish(const RunHandle& run, const CLIDownloadOutcome& outcome);
    QString tempPath(const QString& stem) const;
    void setState(State state, double progress = 0, QString error = {});
    void onProgress(qint64 received, qint64 total);

    ReleaseHosts m_hosts;
    SettingsStore* m_settings;
    QString m_binDirectory;
    std::optional<CLIVersionManifest> m_manifest;
    QNetworkAccessManager* m_network;
    RunHandle m_run;
    quint64 m_runsStarted = 0;
    State m_state = State::idle;
    double m_progress = 0;
    QString m_errorMessage;
    qint64 m_downloadedBytes = 0;
    qint64 m_totalBytes = 0;
};

} // namespace velmo
