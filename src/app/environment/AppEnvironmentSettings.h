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
    Q_PROPERTY(bool persistChats READ persistChats WRITE setPersistChats NOTIFY persistChatsChanged)
    Q_PROPERTY(qint64 chatCutoffLimit READ chatCutoffLimit WRITE setChatCutoffLimit NOTIFY chatCutoffLimitChanged)
    Q_PROPERTY(bool enableAutoSummarization READ enableAutoSummarization WRITE setEnableAutoSummarization
            NOTIFY enableAutoSummarizationChanged)
    Q_PROPERTY(bool enableFileViewer READ enableFileViewer WRITE setEnableFileViewer NOTIFY enableFileViewerChanged)
    Q_PROPERTY(bool developerMode READ developerMode WRITE setDeveloperMode NOTIFY developerModeChanged)
    Q_PROPERTY(bool playCompletionSound READ playCompletionSound WRITE setPlayCompletionSound NOTIFY playCompletionSoundChanged)
    Q_PROPERTY(bool enableAnalytics READ enableAnalytics WRITE setEnableAnalytics NOTIFY enableAnalyticsChanged)
    Q_PROPERTY(velmo::PanelLayout panelLayout READ panelLayout WRITE setPanelLayout NOTIFY panelLayoutChanged)
    Q_PROPERTY(velmo::LayoutStyle layoutStyle READ layoutStyle WRITE setLayoutStyle NOTIFY layoutStyleChanged)
    Q_PROPERTY(bool browserSetup READ browserSetup WRITE setBrowserSetup NOTIFY browserSetupChanged)
    Q_PROPERTY(bool autoReclaimPorts READ autoReclaimPorts WRITE setAutoReclaimPorts NOTIFY autoReclaimPortsChanged)
    Q_PROPERTY(bool localRelayEnabled READ localRelayEnabled WRITE setLocalRelayEnabled NOTIFY localRelayEnabledChanged)
    Q_PROPERTY(bool cloudRelayEnabled READ cloudRelayEnabled WRITE setCloudRelayEnabled NOTIFY cloudRelayEnabledChanged)
    Q_PROPERTY(bool cloudRelayAutoReconnect READ cloudRelayAutoReconnect WRITE setCloudRelayAutoReconnect
            NOTIFY cloudRelayAutoReconnectChanged)
    Q_PROPERTY(velmo::AppLocale selectedLocale READ selectedLocale WRITE setSelectedLocale NOTIFY selectedLocaleChanged)
    Q_PROPERTY(QString velmoProjectPath READ velmoProjectPath WRITE setVelmoProjectPath NOTIFY velmoProjectPathChanged)
    Q_PROPERTY(velmo::AIProvider selectedProvider READ selectedProvider WRITE setSelectedProvider NOTIFY selectedProviderChanged)
    // The model's raw value; a null string when none is chosen (the tool's default).
    Q_PROPERTY(QString selectedModel READ selectedModelRaw WRITE setSelectedModelRaw NOTIFY selectedModelChanged)
    Q_PROPERTY(velmo::UserMode userMode READ userMode WRITE setUserMode NOTIFY userModeChanged)
    // Why agents run in another mode than the stored one; empty when they do not.
    Q_PROPERTY(QString userModeNotice READ userModeNotice NOTIFY userModeChanged)
    Q_PROPERTY(bool isAISetupComplete READ isAISetupComplete WRITE setAISetupComplete NOTIFY isAISetupCompleteChanged)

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
    // The setup flag as everything at start-up reads it: a missing key is
    // false; texts starting with y/t and non-zero numbers are true.
    static bool storedSetupComplete(const SettingsStore& store);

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
    // The mode agents run under: the stored one, or Default where Admin is not available.
    UserMode userMode() const { return m_userMode; }
    // Admin where it is not available is refused, and the mode stays Default.
    void setUserMode(UserMode mode);
    QString userModeNotice() const { return m_userModeNotice; }
    bool isAISetupComplete() const { return m_isAISetupComplete; }
    void setAISetupComplete(bool complete);

    SettingsStore& store() const { return m_store; }

signals:
    void persistChatsChanged();
    void chatCutoffLimitChanged();
    void enableAutoSummarizationChanged();
    void enableFileViewerChanged();
    void developerModeChanged();
    void playCompletionSoundChanged();
    void enableAnalyticsChanged();
    void panelLayoutChanged();
    void layoutStyleChanged();
    void browserSetupChanged();
    void autoReclaimPortsChanged();
    void localRelayEnabledChanged();
    void cloudRelayEnabledChanged();
    void cloudRelayAutoReconnectChanged();
    void selectedLocaleChanged();
    void velmoProjectPathChanged();
    void selectedProviderChanged();
    void selectedModelChanged();
    void userModeChanged();
    void isAISetupCompleteChanged();

protected:
    // Write steps beyond writing the key, run after the key is written.
    virtual void enableAnalyticsWritten() {}
    // The provider's write step; by default it writes the key.
    virtual void selectedProviderAssigned() { writeSelectedProvider(); }
    void writeSelectedProvider();

private:
    void announceAll();
    QString selectedModelRaw() const { return m_selectedModel ? rawValue(*m_selectedModel) : QString(); }
    void setSelectedModelRaw(const QString& raw) { setSelectedModel(aiModelFromRaw(raw)); }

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
    QString m_userModeNotice;
    bool m_isAISetupComplete = false;
};

} // namespace velmo
