#pragma once
// What the onboarding asks of the rest of the app, as small interfaces: the
// selected agent tool, its MCP configuration, the tool's sign-in, the tool
// download, the app (provider, layout, analytics, opening pages, the tray
// icon) and a clock.
// The app adapts its real services; tests give fakes.
#include "core/PanelLayout.h"
#include "model/AIProvider.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

class SetupAgentTool {
public:
    virtual ~SetupAgentTool() = default;
    virtual AIProvider provider() const = 0;
    // Looks for the tool; records its path when found.
    virtual QCoro::Task<bool> checkInstallation() = 0;
    // The same with the login environment captured anew, for a wait on the
    // user's own install: a new login shell finds folders the first one lacked.
    virtual QCoro::Task<bool> checkInstallationAfresh() { return checkInstallation(); }
    virtual std::optional<QString> binaryPath() const = 0;
};

class SetupConfigurator {
public:
    virtual ~SetupConfigurator() = default;
    // Registers the app's MCP server with the tool; the error's description on failure.
    virtual QCoro::Task<std::optional<QString>> verifyConfiguration() = 0;
};

class SetupSignIn {
public:
    enum class State { unknown, authenticated, notAuthenticated, authenticating, failed };
    virtual ~SetupSignIn() = default;
    virtual QCoro::Task<bool> isSignedIn(AIProvider provider, QString executable) = 0;
    // Starts the tool's own login; the state says how it goes.
    virtual QCoro::Task<> startLogin(AIProvider provider, QString executable) = 0;
    virtual State state() const = 0;
    virtual QString failureMessage() const = 0;
    // The https sign-in address the tool printed, empty before it prints one.
    virtual QString loginUrl() const { return {}; }
    // Ends a login child that is still running.
    virtual void cleanupLogin() = 0;
};

struct SetupDownloadOutcome {
    std::optional<QString> version; // present on success
    QString error;                  // the failure's description otherwise
};

class SetupDownloader {
public:
    virtual ~SetupDownloader() = default;
    virtual QCoro::Task<SetupDownloadOutcome> downloadAndInstall(AIProvider provider) = 0;
    // The progress while the transfer runs; none in the other phases.
    virtual std::optional<double> progress() const = 0;
    virtual qint64 downloadedBytes() const = 0;
    virtual qint64 totalBytes() const = 0;
    virtual void cancel() = 0;
};

// The app-wide state the onboarding reads and writes. A QObject so the
// controller can hold it weakly.
class SetupHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool analyticsEnabled() const = 0;
    virtual void track(const std::optional<QString>& event, const QString& path, const QString& title,
                       const QVariantMap& data) = 0;
    // Switches the app's provider; agentTool() and configurator() then serve it.
    virtual void selectProvider(AIProvider provider) = 0;
    virtual std::shared_ptr<SetupAgentTool> agentTool() = 0;
    virtual std::shared_ptr<SetupConfigurator> configurator() = 0;
    virtual PanelLayout panelLayout() const = 0;
    virtual void setPanelLayout(PanelLayout layout) = 0;
    virtual LayoutStyle layoutStyle() const = 0;
    virtual void setLayoutStyle(LayoutStyle style) = 0;
    // Opens the address in the user's browser; false when none could be started.
    virtual bool openUrl(const QUrl& url) = 0;
    // The tray icon the hand-off step points at. Asked for when the step is
    // reached (a desktop without a tray gets none); whether it shows follows
    // the tray and the user's choice to hide it.
    virtual void showTrayIcon() = 0;
    virtual bool isTrayIconShown() const = 0;

signals:
    void trayIconShownChanged();
};

class SetupClock {
public:
    virtual ~SetupClock() = default;
    virtual QCoro::Task<> sleep(int milliseconds) = 0;
};

// Waits on the event loop's timers.
class RealSetupClock : public SetupClock {
public:
    QCoro::Task<> sleep(int milliseconds) override;
};

} // namespace velmo
