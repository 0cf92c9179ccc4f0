#pragma once
// The user's settings as observable properties of the app environment. Each
// lives under a fixed settings key; all are read once at start (a missing or
// ill-typed value reads as the default, and nothing is written back), and
// every assignment stores the value and writes its key at once.
#include "model/AIProvider.h"
#include "core/UserProfile.h"
#include "core/PanelLayout.h"

#include <QObject>
#include <array>
#include <optional>

namespace velmo {

class SettingsStore;

enum class BoolSetting {
    persistChats, enableAutoSummarization, enableFileViewer, developerMode, playCompletionSound, enableAnalytics,
    browserSetup, autoReclaimPorts, localRelayEnabled, cloudRelayEnabled, cloudRelayAutoReconnect,
};
inline constexpr size_t kBoolSettingCount = 11;

class AppEnvironmentSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool persistChats READ persistChats WRITE setPersistChats NOTIFY settingsChanged)
    Q_PROPERTY(qint64 chatCutoffLimit READ chatCutoffLimit WRITE setChatCutoffLimit NOTIFY settingsChanged)
    Q_PROPERTY(bool enableAutoSummarization READ enableAutoSummarization WRITE setEnableAutoSummarization NOTIFY settingsChanged)
    Q_PROPERTY(bool enableFileViewer READ enableFileViewer WRITE setEnableFileViewer NOTIFY settingsChanged)
    Q_PROPERTY(bool developerMode READ developerMode WRITE setDeveloperMode NOTIFY settingsChanged)
    Q_PROPERTY(bool playCompletionSound READ playCompletionSound WRITE setPlayCompletionSound NOTIFY settingsChanged)
    Q_PROPERTY(bool enableAnalytics READ enableAnalytics WRITE setEnableAnalytics NOTIFY settingsChanged)
    Q_PROPERTY(QString panelLayout READ panelLayoutText WRITE setPanelLayoutText NOTIFY settingsChanged)
    Q_PROPERTY(QString layoutStyle READ layoutStyleText WRITE setLayoutStyleText NOTIFY settingsChanged)
    Q_PROPERTY(bool browserSetup READ browserSetup WRITE setBrowserSetup NOTIFY settingsChanged)
    Q_PROPERTY(bool autoReclaimPorts READ autoReclaimPorts WRITE setAutoReclaimPorts NOTIFY settingsChanged)
    Q_PROPERTY(bool localRelayEnabled READ localRelayEnabled WRITE setLocalRelayEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool cloudRelayEnabled READ cloudRelayEnabled WRITE setCloudRelayEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool cloudRelayAutoReconnect READ cloudRelayAutoReconnect WRITE setCloudRelayAutoReconnect NOTIFY settingsChanged)
    Q_PROPERTY(QString selectedLocale READ selectedLocaleText WRITE setSelectedLocaleText NOTIFY settingsChanged)
    Q_PROPERTY(QString velmoProjectPath READ velmoProjectPath WRITE setVelmoProjectPath NOTIFY settingsChanged)
    Q_PROPERTY(QString selectedProvider READ selectedProviderText WRITE setSelectedProviderText NOTIFY settingsChanged)
    Q_PROPERTY(QString selectedModel READ selectedModelText WRITE setSelectedModelText NOTIFY settingsChanged)
    Q_PROPERTY(QString userMode READ userModeText WRITE setUserModeText NOTIFY settingsChanged)
    Q_PROPERTY(bool isAISetupComplete READ isAISetupComplete WRITE setAISetupComplete NOTIFY settingsChanged)

public:
    static constexpr const char* kChatCutoffLimitKey = "chatCutoffLimit";
    static constexpr const char* kPanelLayoutKey = "panelLayout";
    static constexpr const char* kLayoutStyleKey = "layoutStyle";
    static constexpr const char* kLocaleKey = "velmo.settings.locale";
    static constexpr const char* kProjectPathKey = "velmoProjectPath";
    static constexpr const char* kProviderKey = "selectedAIProvider";
    static constexpr const char* kModelKey = "selectedAIModel";
    static constexpr const char* kUserModeKey = "userMode";
    static constexpr const char* kSetupCompleteKey = "isClaudeSetupComplete";
    static constexpr qint64 kDefaultChatCutoffLimit = 10;

    static QString key(BoolSetting setting);
    static bool defaultValue(BoolSetting setting);

    explicit AppEnvironmentSettings(SettingsStore& store, QObject* parent = nullptr);

    // Reads every key with the start-up rules; no write step runs.
    void readAll();
    // The stored path when not empty, else $VELMO_PROJECT_PATH when not empty, else ~/Projects/velmo.
    static QString resolveProjectPath(const SettingsStore& store);

    bool boolSetting(BoolSetting setting) const { return m_bools[size_t(setting)]; }
    void setBoolSetting(BoolSetting setting, bool value);

    bool persistChats() const { return boolSetting(BoolSetting::persistChats); }
    void setPersistChats(bool v) { setBoolSetting(BoolSetting::persistChats, v); }
    qint64 chatCutoffLimit() const { return m_chatCutoffLimit; }
    void setChatCutoffLimit(qint64 value);
    bool enableAutoSummarization() const { return boolSetting(BoolSetting::enableAutoSummarization); }
    void setEnableAutoSummarization(bool v) { setBoolSetting(BoolSetting::enableAutoSummarization, v); }
    bool enableFileViewer() const { return boolSetting(BoolSetting::enableFileViewer); }
    void setEnableFileViewer(bool v) { setBoolSetting(BoolSetting::enableFileViewer, v); }
    bool developerMode() const { return boolSetting(BoolSetting::developerMode); }
    void setDeveloperMode(bool v) { setBoolSetting(BoolSetting::developerMode, v); }
    bool playCompletionSound() const { return boolSetting(BoolSetting::playCompletionSound); }
    void setPlayCompletionSound(bool v) { setBoolSetting(BoolSetting::playCompletionSound, v); }
    bool enableAnalytics() const { return boolSetting(BoolSetting::enableAnalytics); }
    void setEnableAnalytics(bool v) { setBoolSetting(BoolSetting::enableAnalytics, v); }
    PanelLayout panelLayout() const { return m_panelLayout; }
    void setPanelLayout(PanelLayout layout);
    LayoutStyle layoutStyle() const { return m_layoutStyle; }
    void setLayoutStyle(LayoutStyle style);
    bool browserSetup() const { return boolSetting(BoolSetting::browserSetup); }
    void setBrowserSetup(bool v) { setBoolSetting(BoolSetting::browserSetup, v); }
    bool autoReclaimPorts() const { return boolSetting(BoolSetting::autoReclaimPorts); }
    void setAutoReclaimPorts(bool v) { setBoolSetting(BoolSetting::autoReclaimPorts, v); }
    bool localRelayEnabled() const { return boolSetting(BoolSetting::localRelayEnabled); }
    void setLocalRelayEnabled(bool v) { setBoolSetting(BoolSetting::localRelayEnabled, v); }
    bool cloudRelayEnabled() const { return boolSetting(BoolSetting::cloudRelayEnabled); }
    void setCloudRelayEnabled(bool v) { setBoolSetting(BoolSetting::cloudRelayEnabled, v); }
    bool cloudRelayAutoReconnect() const { return boolSetting(BoolSetting::cloudRelayAutoReconnect); }
    void setCloudRelayAutoReconnect(bool v) { setBoolSetting(BoolSetting::cloudRelayAutoReconnect, v); }
    AppLocale selectedLocale() const { return m_selectedLocale; }
    void setSelectedLocale(AppLocale locale);
    QString velmoProjectPath() const { return m_velmoProjectPath; }
    void setVelmoProjectPath(const QString& path);
    AIProvider selectedProvider() const { return m_selectedProvider; }
    void setSelectedProvider(AIProvider provider);
    std::optional<AIModel> selectedModel() const { return m_selectedModel; }
    void setSelectedModel(std::optional<AIModel> model);
    UserMode userMode() const { return m_userMode; }
    void setUserMode(UserMode mode);
    bool isAISetupComplete() const { return m_isAISetupComplete; }
    void setAISetupComplete(bool complete);

    SettingsStore& store() const { return m_store; }

signals:
    void settingsChanged();

protected:
    // Write steps beyond writing the key, run after the key is written.
    virtual void enableAnalyticsWritten() {}
    virtual void layoutStyleWritten() {}
    // The provider's write step; by default it writes the key.
    virtual void selectedProviderAssigned() { writeSelectedProvider(); }
    void writeSelectedProvider();

private:
    QString panelLayoutText() const { return rawValue(m_panelLayout); }
    void setPanelLayoutText(const QString& raw);
    QString layoutStyleText() const { return rawValue(m_layoutStyle); }
    void setLayoutStyleText(const QString& raw);
    QString selectedLocaleText() const { return rawValue(m_selectedLocale); }
    void setSelectedLocaleText(const QString& raw);
    QString selectedProviderText() const { return rawValue(m_selectedProvider); }
    void setSelectedProviderText(const QString& raw);
    QString selectedModelText() const { return m_selectedModel ? rawValue(*m_selectedModel) : QString(); }
    void setSelectedModelText(const QString& raw) { setSelectedModel(aiModelFromRaw(raw)); }
    QString userModeText() const { return rawValue(m_userMode); }
    void setUserModeText(const QString& raw);

    SettingsStore& m_store;
    std::array<bool, kBoolSettingCount> m_bools{};
    qint64 m_chatCutoffLimit = kDefaultChatCutoffLimit;
    PanelLayout m_panelLayout = PanelLayout::fullHeight;
    LayoutStyle m_layoutStyle = LayoutStyle::deepOcean;
    AppLocale m_selectedLocale = AppLocale::en;
    QString m_velmoProjectPath;
    AIProvider m_selectedProvider = AIProvider::claude;
    std::optional<AIModel> m_selectedModel;
    UserMode m_userMode = UserMode::default_;
    bool m_isAISetupComplete = false;
};

} // namespace velmo
