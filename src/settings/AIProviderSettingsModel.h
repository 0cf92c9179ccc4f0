#pragma once
// The AI Provider tab's state: which tools are installed (checked one after
// the other, each within its time-out, on fresh services that are never
// started), where the selected one was found, the version rows, the update
// of one tool, and the developer-mode upstream section. Every text the tab
// shows is made here.
#include "model/AIProvider.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

class BaseAIService;
class CLIDownloadService;
class CLIUpdateService;
class SettingsViewModel;

class AIProviderSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    Q_PROPERTY(bool isCheckingInstallation READ isCheckingInstallation NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool isCheckBusy READ isCheckBusy NOTIFY changed)
    Q_PROPERTY(bool isSwitchingProvider READ isSwitchingProvider NOTIFY changed)
    Q_PROPERTY(QVariantList providerOptions READ providerOptions NOTIFY changed)
    Q_PROPERTY(QString switchNote READ switchNote CONSTANT)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
    Q_PROPERTY(QString binaryText READ binaryText NOTIFY changed)
    Q_PROPERTY(QString pathText READ pathText NOTIFY changed)
    Q_PROPERTY(QVariantList versionRows READ versionRows NOTIFY changed)
    Q_PROPERTY(QString lastCheckedText READ lastCheckedText NOTIFY changed)
    Q_PROPERTY(bool showsUpstream READ showsUpstream NOTIFY changed)
    Q_PROPERTY(QVariantList upstreamRows READ upstreamRows NOTIFY changed)

public:
    static constexpr int kCheckTimeoutMs = 10000;
    using ServiceFactory = std::function<std::unique_ptr<BaseAIService>(AIProvider)>;
    // The executable the app's own service for the tool launches, once it knows it.
    using PathInUse = std::function<std::optional<QString>(AIProvider)>;

    // `updates` outlives this model (the settings window keeps it for the app's
    // life), so an update started here runs to its end after the window closes.
    AIProviderSettingsModel(SettingsViewModel* settings, CLIUpdateService* updates, ServiceFactory makeService,
        QObject* parent = nullptr);
    ~AIProviderSettingsModel() override;

    void setCheckTimeout(int ms) { m_checkTimeoutMs = ms; }
    void setPathInUse(PathInUse pathInUse) { m_pathInUse = std::move(pathInUse); }
    CLIUpdateService* updateService() const { return m_updates; }

    bool isCheckingInstallation() const { return m_isCheckingInstallation; }
    bool isSwitchingProvider() const;
    bool isBusy() const { return m_isCheckingInstallation || isSwitchingProvider(); }
    bool isCheckBusy() const;
    // Found (true) or not (false); absent before the first check.
    std::optional<bool> installed(AIProvider provider) const;
    std::optional<QString> foundPath(AIProvider provider) const;

    QVariantList providerOptions() const;
    // What a switch changes, under the provider choice: a thread holds the tool
    // it started with, so a running one keeps it; the switch reaches every
    // thread that starts its tool afterwards (a new one, one after Stop, each
    // one after a restart, given its conversation).
    static QString switchNote();
    QString selectedText() const;
    QString binaryText() const;
    QString pathText() const;
    QVariantList versionRows() const;
    QString lastCheckedText() const;
    bool showsUpstream() const;
    QVariantList upstreamRows() const;

    QCoro::Task<> checkInstallation();
    QCoro::Task<> refresh();
    QCoro::Task<> update(AIProvider provider);
    // The tool being updated (its install, then the checks after it), whichever
    // window started it: the download service outlives the windows.
    std::optional<AIProvider> updating() const;

    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void updateCLI(int provider);
    Q_INVOKABLE void toggleChangelog(int provider);

    // A release note's body as the card shows it: 300 characters, then "...".
    static QString clippedNoteBody(const QString& body);

signals:
    void changed();

private:
    AIProvider selectedProvider() const;
    CLIDownloadService* downloads() const;
    // After an install: where the tools are and their versions, read afresh.
    QCoro::Task<> settleAfterInstall(AIProvider provider);

    QPointer<SettingsViewModel> m_settings;
    CLIUpdateService* m_updates;
    ServiceFactory m_makeService;
    PathInUse m_pathInUse;
    int m_checkTimeoutMs = kCheckTimeoutMs;
    bool m_isCheckingInstallation = false;
    QMap<AIProvider, bool> m_installed;
    QMap<AIProvider, QString> m_foundPath;
    std::optional<AIProvider> m_expandedChangelog;
    std::optional<AIProvider> m_settling;
};

} // namespace velmo
