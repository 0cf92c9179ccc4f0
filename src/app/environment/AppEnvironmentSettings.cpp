#include "app/environment/AppEnvironmentSettings.h"

#include "core/Log.h"
#include "core/SettingsStore.h"

#include <QDir>

namespace velmo {
namespace {

using Notify = void (AppEnvironmentSettings::*)();

struct BoolSpec {
    const char* key;
    bool fallback;
    Notify changed;
};

const std::array<BoolSpec, kBoolSettingCount> kBoolSpecs{{
    {"persistChats", true, &AppEnvironmentSettings::persistChatsChanged},
    {"enableAutoSummarization", true, &AppEnvironmentSettings::enableAutoSummarizationChanged},
    {"enableFileViewer", true, &AppEnvironmentSettings::enableFileViewerChanged},
    {"developerMode", true, &AppEnvironmentSettings::developerModeChanged},
    {"playCompletionSound", true, &AppEnvironmentSettings::playCompletionSoundChanged},
    {"enableAnalytics", true, &AppEnvironmentSettings::enableAnalyticsChanged},
    {"browserSetup", false, &AppEnvironmentSettings::browserSetupChanged},
    {"autoReclaimPorts", true, &AppEnvironmentSettings::autoReclaimPortsChanged},
    {"relay.local.enabled", false, &AppEnvironmentSettings::localRelayEnabledChanged},
    {"relay.cloud.enabled", true, &AppEnvironmentSettings::cloudRelayEnabledChanged},
    {"relay.cloud.autoReconnect", true, &AppEnvironmentSettings::cloudRelayAutoReconnectChanged},
}};

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A stored Boolean, or a number that is exactly 0 or 1; anything else is unreadable.
std::optional<bool> storedBoolean(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v) && (v.toDouble() == 0 || v.toDouble() == 1))
        return v.toDouble() == 1;
    return std::nullopt;
}

// The lenient Boolean read of the setup flag: a missing key is false; texts
// starting with y/t or a non-zero number read as true.
bool lenientBoolean(const QVariant& v)
{
    if (const auto b = storedBoolean(v))
        return *b;
    if (isNumber(v))
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return false;
        const QChar first = text.front().toLower();
        return first == QLatin1Char('y') || first == QLatin1Char('t') || text.toLongLong() != 0;
    }
    return false;
}

// The lenient integer read: numbers truncated, Booleans 0/1, texts by their leading integer; else 0.
qint64 lenientInteger(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isNumber(v))
        return qint64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        qsizetype end = 0;
        while (end < text.size() && (text[end].isDigit() || (end == 0 && (text[0] == u'-' || text[0] == u'+'))))
            ++end;
        return text.left(end).toLongLong();
    }
    return 0;
}

} // namespace

QString AppEnvironmentSettings::key(BoolSetting setting) { return QLatin1String(kBoolSpecs[size_t(setting)].key); }
bool AppEnvironmentSettings::defaultValue(BoolSetting setting) { return kBoolSpecs[size_t(setting)].fallback; }

AppEnvironmentSettings::AppEnvironmentSettings(SettingsStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    for (size_t i = 0; i < kBoolSettingCount; ++i)
        m_bools[i] = kBoolSpecs[i].fallback;
}

QString AppEnvironmentSettings::resolveProjectPath(const SettingsStore& store)
{
    const QString stored = store.stringValue(QLatin1String(kProjectPathKey));
    if (!stored.isEmpty())
        return stored;
    const QString fromEnvironment = qEnvironmentVariable("VELMO_PROJECT_PATH");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/Projects/velmo");
}

bool AppEnvironmentSettings::storedSetupComplete(const SettingsStore& store)
{
    return lenientBoolean(store.value(QLatin1String(kSetupCompleteKey)));
}

void AppEnvironmentSettings::readAll()
{
    for (size_t i = 0; i < kBoolSettingCount; ++i)
        m_bools[i] = storedBoolean(m_store.value(QLatin1String(kBoolSpecs[i].key))).value_or(kBoolSpecs[i].fallback);
    const qint64 limit = lenientInteger(m_store.value(QLatin1String(kChatCutoffLimitKey)));
    m_chatCutoffLimit = limit == 0 ? kDefaultChatCutoffLimit : limit;
    m_selectedProvider = m_store.stringValue(QLatin1String(kProviderKey)) == QLatin1String("codex") ? AIProvider::codex : AIProvider::claude;
    m_selectedModel = aiModelFromRaw(m_store.stringValue(QLatin1String(kModelKey)));
    const bool storedAdmin = m_store.stringValue(QLatin1String(kUserModeKey)) == QLatin1String("admin");
    const QString unavailable = adminModeUnavailableReason();
    m_userModeNotice = storedAdmin && !unavailable.isEmpty()
        ? QStringLiteral("Your Admin mode runs as Default. ") + unavailable : QString();
    m_userMode = storedAdmin && unavailable.isEmpty() ? UserMode::admin : UserMode::default_;
    if (!m_userModeNotice.isEmpty())
        logWarning(app) << QStringLiteral("settings: ") + m_userModeNotice;
    m_selectedLocale = appLocaleFromRaw(m_store.stringValue(QLatin1String(kLocaleKey))).value_or(AppLocale::en);
    m_panelLayout = panelLayoutFromRaw(m_store.stringValue(QLatin1String(kPanelLayoutKey))).value_or(PanelLayout::fullHeight);
    m_layoutStyle = layoutStyleFromRaw(m_store.stringValue(QLatin1String(kLayoutStyleKey))).value_or(LayoutStyle::deepOcean);
    m_velmoProjectPath = resolveProjectPath(m_store);
    m_isAISetupComplete = storedSetupComplete(m_store);
    announceAll();
}

void AppEnvironmentSettings::announceAll()
{
    for (const BoolSpec& spec : kBoolSpecs)
        (this->*spec.changed)();
    emit chatCutoffLimitChanged();
    emit panelLayoutChanged();
    emit layoutStyleChanged();
    emit selectedLocaleChanged();
    emit velmoProjectPathChanged();
    emit selectedProviderChanged();
    emit selectedModelChanged();
    emit userModeChanged();
    emit isAISetupCompleteChanged();
}

void AppEnvironmentSettings::setBoolSetting(BoolSetting setting, bool value)
{
    m_bools[size_t(setting)] = value;
    (this->*kBoolSpecs[size_t(setting)].changed)();
    m_store.setValue(key(setting), value);
    if (setting == BoolSetting::enableAnalytics)
        enableAnalyticsWritten();
}

void AppEnvironmentSettings::setChatCutoffLimit(qint64 value)
{
    m_chatCutoffLimit = value;
    emit chatCutoffLimitChanged();
    m_store.setValue(QLatin1String(kChatCutoffLimitKey), value);
}

void AppEnvironmentSettings::setPanelLayout(PanelLayout layout)
{
    m_panelLayout = layout;
    emit panelLayoutChanged();
    m_store.setValue(QLatin1String(kPanelLayoutKey), rawValue(layout));
}

void AppEnvironmentSettings::setLayoutStyle(LayoutStyle style)
{
    m_layoutStyle = style;
    emit layoutStyleChanged();
    m_store.setValue(QLatin1String(kLayoutStyleKey), rawValue(style));
}

void AppEnvironmentSettings::setSelectedLocale(AppLocale locale)
{
    m_selectedLocale = locale;
    emit selectedLocaleChanged();
    m_store.setValue(QLatin1String(kLocaleKey), rawValue(locale));
}

void AppEnvironmentSettings::setVelmoProjectPath(const QString& path)
{
    m_velmoProjectPath = path;
    emit velmoProjectPathChanged();
    m_store.setValue(QLatin1String(kProjectPathKey), path);
}

void AppEnvironmentSettings::setSelectedProvider(AIProvider provider)
{
    m_selectedProvider = provider;
    emit selectedProviderChanged();
    selectedProviderAssigned();
}

void AppEnvironmentSettings::writeSelectedProvider()
{
    m_store.setValue(QLatin1String(kProviderKey), rawValue(m_selectedProvider));
}

void AppEnvironmentSettings::setSelectedModel(std::optional<AIModel> model)
{
    m_selectedModel = model;
    emit selectedModelChanged();
    if (model)
        m_store.setValue(QLatin1String(kModelKey), rawValue(*model));
    else
        m_store.remove(QLatin1String(kModelKey));
}

void AppEnvironmentSettings::setUserMode(UserMode mode)
{
    if (mode == UserMode::admin && !adminModeUnavailableReason().isEmpty()) {
        logWarning(app) << QStringLiteral("settings: Admin mode refused: ") + adminModeUnavailableReason();
        mode = UserMode::default_;
    } else {
        m_userModeNotice.clear();
    }
    m_userMode = mode;
    emit userModeChanged();
    m_store.setValue(QLatin1String(kUserModeKey), rawValue(mode));
}

void AppEnvironmentSettings::setAISetupComplete(bool complete)
{
    m_isAISetupComplete = complete;
    emit isAISetupCompleteChanged();
    m_store.setValue(QLatin1String(kSetupCompleteKey), complete);
}

} // namespace velmo
