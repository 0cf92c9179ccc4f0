#include "settings/SettingsViewModel.h"

#include "core/Log.h"
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "organization/WorkspaceManager.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QUrl>

namespace velmo {

namespace {

// The environment's properties this model forwards; any of their changes
// re-reads every forwarded value.
constexpr const char* kForwarded[] = {"selectedLocale", "enableFileViewer", "developerMode", "autoReclaimPorts",
    "playCompletionSound", "enableAnalytics", "panelLayout", "layoutStyle", "userMode", "selectedProvider",
    "isSwitchingProvider", "projectDirectory"};

QVariantMap option(const QVariant& value, const QString& name)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("name"), name}};
}

struct StyleText {
    const char* symbol;
    const char* color;
    const char* description;
};

StyleText styleText(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean:
        return {"water.waves", "#0a84ff", "Dark, opaque panels with the signature ocean depth palette."};
    case LayoutStyle::liquidGlass:
        return {"drop.halffull", "#64d2ff", "Translucent panels that let your desktop show through with a frosted blur."};
    case LayoutStyle::matrix:
        return {"chevron.left.forwardslash.chevron.right", "#30d158", "Neon green over a dark void."};
    case LayoutStyle::solidSnake:
        return {"antenna.radiowaves.left.and.right", "#3bcb86", "Just like calling Campbell."};
    case LayoutStyle::roseGold:
        return {"sparkles", "#e0bfb8", "Warm metallic rose-gold over deep surfaces. Subtle, clean, elegant."};
    case LayoutStyle::neutralGlass:
        return {"rectangle.on.rectangle", "#b8b8b8",
            "Maximum transparency with neutral tones. Almost invisible \u2014 pure glass."};
    }
    return {"", "", ""};
}

} // namespace

SettingsViewModel::SettingsViewModel(SettingsStore& store, QObject* environment, WorkspaceManager* workspaces,
    QObject* parent)
    : QObject(parent), m_store(store), m_environment(environment), m_workspaces(workspaces)
{
    m_autostartSync = [](bool enabled) { return AutostartEntry::sync(enabled, QCoreApplication::applicationFilePath()); };
    m_launchAtLogin = store.boolValue(QLatin1String(kLaunchAtLoginKey), false);
    m_showInMenuBar = store.boolValue(QLatin1String(kShowInMenuBarKey), true);
    follow(environment);
    if (workspaces)
        connect(workspaces, &WorkspaceManager::isMultiOrgEnabledChanged, this, &SettingsViewModel::forwardedChanged);
}

void SettingsViewModel::follow(QObject* target)
{
    if (!target)
        return;
    const QMetaObject* meta = target->metaObject();
    const int forwardedIndex = metaObject()->indexOfSignal("forwardedChanged()");
    const QMetaMethod forwarded = metaObject()->method(forwardedIndex);
    for (const char* name : kForwarded) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).hasNotifySignal())
            connect(target, meta->property(index).notifySignal(), this, forwarded, Qt::UniqueConnection);
    }
    // Once the environment is gone every read falls back.
    connect(target, &QObject::destroyed, this, &SettingsViewModel::forwardedChanged);
}

void SettingsViewModel::write(const char* name, const QVariant& value)
{
    if (m_environment)
        m_environment->setProperty(name, value);
}

void SettingsViewModel::setLaunchAtLogin(bool value)
{
    if (m_launchAtLogin != value) {
        m_launchAtLogin = value;
        emit launchAtLoginChanged();
    }
    m_store.setValue(QLatin1String(kLaunchAtLoginKey), value);
    const QString problem = m_autostartSync ? autostartErrorText(m_autostartSync(value)) : QString();
    if (problem != m_autostartProblem) {
        m_autostartProblem = problem;
        emit launchAtLoginChanged();
    }
}

void SettingsViewModel::setShowInMenuBar(bool value)
{
    if (m_showInMenuBar != value) {
        m_showInMenuBar = value;
        emit showInMenuBarChanged();
    }
    m_store.setValue(QLatin1String(kShowInMenuBarKey), value);
}

void SettingsViewModel::setTrayAvailable(bool available)
{
    if (m_trayAvailable == available)
        return;
    m_trayAvailable = available;
    emit trayAvailableChanged();
}

bool SettingsViewModel::isMultiOrgEnabled() const { return m_workspaces && m_workspaces->isMultiOrgEnabled(); }

void SettingsViewModel::setMultiOrgEnabled(bool v)
{
    if (m_workspaces)
        m_workspaces->setMultiOrgEnabled(v);
}

void SettingsViewModel::setPanelLayout(PanelLayout v)
{
    if (!m_environment)
        return;
    const PanelLayout before = panelLayout();
    write("panelLayout", QVariant::fromValue(v));
    if (panelLayout() != before)
        NotificationHub::shared().post(QStringLiteral("panelLayoutDidChange"));
}

QString SettingsViewModel::projectDirectoryPath() const { return read<QString>("projectDirectory", QString()); }

void SettingsViewModel::projectDirectoryChosen(const QUrl& folder)
{
    if (!folder.isValid() || !folder.isLocalFile()) {
        logDebug(settings) << QStringLiteral("User cancelled folder selection");
        return;
    }
    const QString path = folder.toLocalFile();
    logDebug(settings) << QStringLiteral("Selected folder: ") + path;
    if (m_environment)
        QMetaObject::invokeMethod(m_environment, "setProjectDirectory", Q_ARG(QString, path));
    const QString now = projectDirectoryPath();
    logDebug(settings) << QStringLiteral("After setProjectDirectory, URL is: ") + (now.isEmpty() ? QStringLiteral("nil") : now);
}

void SettingsViewModel::clearProjectDirectory()
{
    if (m_environment)
        QMetaObject::invokeMethod(m_environment, "clearProjectDirectory");
}

QString SettingsViewModel::panelLayoutDescription() const
{
    switch (panelLayout()) {
    case PanelLayout::fullHeight: return QStringLiteral("Panels span the entire visible screen height.");
    case PanelLayout::compact: return QStringLiteral("Panels use 85% of the screen height with a top offset.");
    case PanelLayout::docked: return QStringLiteral("Chat docked at the bottom center, project panel to its right.");
    case PanelLayout::zen:
        return QStringLiteral("Chat takes 2/3 of the screen, project explorer fills the remaining 1/3.");
    case PanelLayout::spotlight: return QStringLiteral("Minimal centered chat panel. Project explorer is hidden.");
    }
    return {};
}

QString SettingsViewModel::layoutStyleDescription() const { return QString::fromUtf8(styleText(layoutStyle()).description); }
QString SettingsViewModel::layoutStyleSymbol() const { return QString::fromUtf8(styleText(layoutStyle()).symbol); }
QString SettingsViewModel::layoutStyleSymbolColor() const { return QString::fromUtf8(styleText(layoutStyle()).color); }

QString SettingsViewModel::userModeTitle() const
{
    return isAdminMode() ? QStringLiteral("Claude can access files anywhere on your system")
                         : QStringLiteral("Claude is restricted to the project directory only");
}

QString SettingsViewModel::userModeDetail() const
{
    return isAdminMode()
        ? QStringLiteral("AI can read, write, and execute commands anywhere on your system. Use with caution.")
        : QStringLiteral("AI can only access files within your project directory. Recommended for most users.");
}

QVariantList SettingsViewModel::localeOptions()
{
    QVariantList list;
    for (AppLocale locale : allAppLocales())
        list.append(option(int(locale), displayName(locale)));
    return list;
}

QString SettingsViewModel::userModeNotice() const
{
    const QString notice = read<QString>("userModeNotice", {});
    return notice.isEmpty() ? adminModeUnavailableReason() : notice;
}

QVariantList SettingsViewModel::userModeOptions()
{
    const QVariantMap defaultMode = option(int(UserMode::default_), QStringLiteral("Default"));
    if (!adminModeUnavailableReason().isEmpty())
        return {defaultMode};
    return {option(int(UserMode::admin), QStringLiteral("Admin")), defaultMode};
}

QVariantList SettingsViewModel::panelLayoutOptions()
{
    return {option(int(PanelLayout::fullHeight), QStringLiteral("Full Height")),
        option(int(PanelLayout::compact), QStringLiteral("Compact")),
        option(int(PanelLayout::docked), QStringLiteral("Docked")),
        option(int(PanelLayout::zen), QStringLiteral("Zen")),
        option(int(PanelLayout::spotlight), QStringLiteral("Spotlight"))};
}

// Solid Snake is not offered, though a stored one is still described.
QVariantList SettingsViewModel::layoutStyleOptions()
{
    return {option(int(LayoutStyle::deepOcean), QStringLiteral("Deep Ocean")),
        option(int(LayoutStyle::liquidGlass), QStringLiteral("Labradorite")),
        option(int(LayoutStyle::neutralGlass), QStringLiteral("Smoky Quartz")),
        option(int(LayoutStyle::matrix), QStringLiteral("Matrix")),
        option(int(LayoutStyle::roseGold), QStringLiteral("Rose Gold"))};
}

QString SettingsViewModel::versionLabel() { return appVersionLabel(); }

} // namespace velmo
