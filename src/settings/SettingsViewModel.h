#pragma once
// The state behind the General, Mode, Layout and AI Provider tabs: two
// preferences of its own (launch at login, show in the tray) and the app-wide
// settings of the environment and its workspace manager, forwarded so that
// every control binds to this one object. Both targets are held weakly: once
// gone, reads give fixed fallbacks and writes are dropped.
#include "core/PanelLayout.h"
#include "core/UserProfile.h"
#include "settings/AutostartEntry.h"
#include "model/AIProvider.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmo {

class SettingsStore;
class WorkspaceManager;

class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool showInMenuBar READ showInMenuBar WRITE setShowInMenuBar NOTIFY showInMenuBarChanged)
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayAvailableChanged)
    Q_PROPERTY(QString autostartProblem READ autostartProblem NOTIFY launchAtLoginChanged)

    Q_PROPERTY(velmo::AppLocale selectedLocale READ selectedLocale WRITE setSelectedLocale NOTIFY forwardedChanged)
    Q_PROPERTY(bool isMultiOrgEnabled READ isMultiOrgEnabled WRITE setMultiOrgEnabled NOTIFY forwardedChanged)
    Q_PROPERTY(bool enableFileViewer READ enableFileViewer WRITE setEnableFileViewer NOTIFY forwardedChanged)
    Q_PROPERTY(bool developerMode READ developerMode WRITE setDeveloperMode NOTIFY forwardedChanged)
    Q_PROPERTY(bool autoReclaimPorts READ autoReclaimPorts WRITE setAutoReclaimPorts NOTIFY forwardedChanged)
    Q_PROPERTY(bool playCompletionSound READ playCompletionSound WRITE setPlayCompletionSound NOTIFY forwardedChanged)
    Q_PROPERTY(bool enableAnalytics READ enableAnalytics WRITE setEnableAnalytics NOTIFY forwardedChanged)
    Q_PROPERTY(velmo::PanelLayout panelLayout READ panelLayout WRITE setPanelLayout NOTIFY forwardedChanged)
    Q_PROPERTY(velmo::LayoutStyle layoutStyle READ layoutStyle WRITE setLayoutStyle NOTIFY forwardedChanged)
    Q_PROPERTY(velmo::UserMode userMode READ userMode WRITE setUserMode NOTIFY forwardedChanged)
    Q_PROPERTY(velmo::AIProvider selectedProvider READ selectedProvider WRITE setSelectedProvider NOTIFY forwardedChanged)
    Q_PROPERTY(bool isSwitchingProvider READ isSwitchingProvider NOTIFY forwardedChanged)

    // A null string while no project folder is set or the environment is gone.
    Q_PROPERTY(QString projectDirectoryPath READ projectDirectoryPath NOTIFY forwardedChanged)
    Q_PROPERTY(bool hasProjectDirectory READ hasProjectDirectory NOTIFY forwardedChanged)

    // Texts the tabs show for the current values.
    Q_PROPERTY(QString panelLayoutDescription READ panelLayoutDescription NOTIFY forwardedChanged)
    Q_PROPERTY(QString layoutStyleDescription READ layoutStyleDescription NOTIFY forwardedChanged)
    Q_PROPERTY(QString layoutStyleSymbol READ layoutStyleSymbol NOTIFY forwardedChanged)
    Q_PROPERTY(QString layoutStyleSymbolColor READ layoutStyleSymbolColor NOTIFY forwardedChanged)
    Q_PROPERTY(QString userModeTitle READ userModeTitle NOTIFY forwardedChanged)
    Q_PROPERTY(QString userModeDetail READ userModeDetail NOTIFY forwardedChanged)
    Q_PROPERTY(bool isAdminMode READ isAdminMode NOTIFY forwardedChanged)
    // Why Admin is not offered, or why a chosen Admin runs as Default; empty when it is offered.
    Q_PROPERTY(QString userModeNotice READ userModeNotice NOTIFY forwardedChanged)
    Q_PROPERTY(QVariantList localeOptions READ localeOptions CONSTANT)
    Q_PROPERTY(QVariantList userModeOptions READ userModeOptions CONSTANT)
    Q_PROPERTY(QVariantList panelLayoutOptions READ panelLayoutOptions CONSTANT)
    Q_PROPERTY(QVariantList layoutStyleOptions READ layoutStyleOptions CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)

public:
    static constexpr const char* kLaunchAtLoginKey = "velmo.settings.launchAtLogin";
    static constexpr const char* kShowInMenuBarKey = "velmo.settings.showInMenuBar";

    // `environment` carries the app-wide settings as Qt properties of the same
    // names, `setProjectDirectory`/`clearProjectDirectory` and `projectDirectory`.
    SettingsViewModel(SettingsStore& store, QObject* environment, WorkspaceManager* workspaces,
        QObject* parent = nullptr);

    // Writes or removes the login autostart entry; for the running executable by default.
    using AutostartSync = std::function<AutostartError(bool enabled)>;
    void setAutostartSync(AutostartSync sync) { m_autostartSync = std::move(sync); }
    void setTrayAvailable(bool available);

    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool value);
    bool showInMenuBar() const { return m_showInMenuBar; }
    void setShowInMenuBar(bool value);
    bool trayAvailable() const { return m_trayAvailable; }
    QString autostartProblem() const { return m_autostartProblem; }

    AppLocale selectedLocale() const { return read<AppLocale>("selectedLocale", AppLocale::en); }
    void setSelectedLocale(AppLocale v) { write("selectedLocale", QVariant::fromValue(v)); }
    bool isMultiOrgEnabled() const;
    void setMultiOrgEnabled(bool v);
    bool enableFileViewer() const { return read<bool>("enableFileViewer", true); }
    void setEnableFileViewer(bool v) { write("enableFileViewer", v); }
    bool developerMode() const { return read<bool>("developerMode", true); }
    void setDeveloperMode(bool v) { write("developerMode", v); }
    bool autoReclaimPorts() const { return read<bool>("autoReclaimPorts", true); }
    void setAutoReclaimPorts(bool v) { write("autoReclaimPorts", v); }
    bool playCompletionSound() const { return read<bool>("playCompletionSound", true); }
    void setPlayCompletionSound(bool v) { write("playCompletionSound", v); }
    bool enableAnalytics() const { return read<bool>("enableAnalytics", true); }
    void setEnableAnalytics(bool v) { write("enableAnalytics", v); }
    PanelLayout panelLayout() const { return read<PanelLayout>("panelLayout", PanelLayout::fullHeight); }
    // Announces the new layout to the panels once per real change.
    void setPanelLayout(PanelLayout v);
    LayoutStyle layoutStyle() const { return read<LayoutStyle>("layoutStyle", LayoutStyle::deepOcean); }
    void setLayoutStyle(LayoutStyle v) { write("layoutStyle", QVariant::fromValue(v)); }
    UserMode userMode() const { return read<UserMode>("userMode", UserMode::default_); }
    void setUserMode(UserMode v) { write("userMode", QVariant::fromValue(v)); }
    AIProvider selectedProvider() const { return read<AIProvider>("selectedProvider", AIProvider::claude); }
    void setSelectedProvider(AIProvider v) { write("selectedProvider", QVariant::fromValue(v)); }
    bool isSwitchingProvider() const { return read<bool>("isSwitchingProvider", false); }

    QString projectDirectoryPath() const;
    bool hasProjectDirectory() const { return !projectDirectoryPath().isEmpty(); }

    QString panelLayoutDescription() const;
    QString layoutStyleDescription() const;
    QString layoutStyleSymbol() const;
    QString layoutStyleSymbolColor() const;
    QString userModeTitle() const;
    QString userModeDetail() const;
    bool isAdminMode() const { return userMode() == UserMode::admin; }
    QString userModeNotice() const;
    static QVariantList localeOptions();
    static QVariantList userModeOptions();
    static QVariantList panelLayoutOptions();
    static QVariantList layoutStyleOptions();
    static QString versionLabel();

    QObject* environment() const { return m_environment; }

    // The folder the chooser delivered; an empty URL means it was cancelled.
    Q_INVOKABLE void projectDirectoryChosen(const QUrl& folder);
    Q_INVOKABLE void clearProjectDirectory();

signals:
    void launchAtLoginChanged();
    void showInMenuBarChanged();
    void trayAvailableChanged();
    void forwardedChanged();

private:
    template <typename T>
    T read(const char* name, T fallback) const
    {
        const QVariant v = m_environment ? m_environment->property(name) : QVariant();
        return v.isValid() ? v.value<T>() : fallback;
    }
    void write(const char* name, const QVariant& value);
    void follow(QObject* target);

    SettingsStore& m_store;
    QPointer<QObject> m_environment;
    QPointer<WorkspaceManager> m_workspaces;
    AutostartSync m_autostartSync;
    bool m_launchAtLogin = false;
    bool m_showInMenuBar = true;
    bool m_trayAvailable = true;
    QString m_autostartProblem;
};

} // namespace velmo
