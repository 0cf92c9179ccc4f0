#pragma once
// The "Smart Demo Recording" form's state: every field of the recorder's
// settings, each change stored at once as the whole record, the value texts
// beside the sliders and the locale-aware seconds field.
#include "recording/DemoRecordingConfig.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class SettingsStore;

class DemoRecordingSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY configChanged)
    Q_PROPERTY(bool showIndicator READ showIndicator WRITE setShowIndicator NOTIFY configChanged)
    Q_PROPERTY(QString outputDirectory READ outputDirectory NOTIFY configChanged)
    Q_PROPERTY(QUrl outputDirectoryUrl READ outputDirectoryUrl NOTIFY configChanged)
    Q_PROPERTY(int aspectRatioIndex READ aspectRatioIndex WRITE setAspectRatioIndex NOTIFY configChanged)
    Q_PROPERTY(bool autoProcess READ autoProcess WRITE setAutoProcess NOTIFY configChanged)
    Q_PROPERTY(double aiSpeed READ aiSpeed WRITE setAiSpeed NOTIFY configChanged)
    Q_PROPERTY(double idleSpeed READ idleSpeed WRITE setIdleSpeed NOTIFY configChanged)
    Q_PROPERTY(QString aiSpeedText READ aiSpeedText NOTIFY configChanged)
    Q_PROPERTY(QString idleSpeedText READ idleSpeedText NOTIFY configChanged)
    Q_PROPERTY(QString minAISegmentText READ minAISegmentText NOTIFY configChanged)
    Q_PROPERTY(bool includeAudio READ includeAudio WRITE setIncludeAudio NOTIFY configChanged)
    Q_PROPERTY(int musicPresetIndex READ musicPresetIndex WRITE setMusicPresetIndex NOTIFY configChanged)
    Q_PROPERTY(bool showsMusicVolume READ showsMusicVolume NOTIFY configChanged)
    Q_PROPERTY(double musicVolume READ musicVolume WRITE setMusicVolume NOTIFY configChanged)
    Q_PROPERTY(QString musicVolumeText READ musicVolumeText NOTIFY configChanged)
    Q_PROPERTY(bool burnCaptions READ burnCaptions WRITE setBurnCaptions NOTIFY configChanged)
    Q_PROPERTY(bool autoReposition READ autoReposition WRITE setAutoReposition NOTIFY configChanged)
    Q_PROPERTY(QStringList aspectRatioLabels READ aspectRatioLabels CONSTANT)
    Q_PROPERTY(QStringList musicPresetLabels READ musicPresetLabels CONSTANT)

public:
    explicit DemoRecordingSettingsModel(SettingsStore& settings, QObject* parent = nullptr);

    const DemoRecordingConfig& config() const { return m_config; }
    // Replaces the form's record with the stored one when it decodes.
    Q_INVOKABLE void loadConfig();

    bool enabled() const { return m_config.enabled; }
    void setEnabled(bool on) { change(&DemoRecordingConfig::enabled, on); }
    bool showIndicator() const { return m_config.showIndicator; }
    void setShowIndicator(bool on) { change(&DemoRecordingConfig::showIndicator, on); }
    QString outputDirectory() const { return m_config.outputDirectory; }
    QUrl outputDirectoryUrl() const { return QUrl::fromLocalFile(m_config.outputDirectory); }
    // The folder chooser's answer; anything but a local folder changes nothing.
    Q_INVOKABLE void chooseOutputDirectory(const QUrl& folder);
    int aspectRatioIndex() const { return int(m_config.aspectRatio); }
    void setAspectRatioIndex(int index);
    bool autoProcess() const { return m_config.autoProcess; }
    void setAutoProcess(bool on) { change(&DemoRecordingConfig::autoProcess, on); }
    double aiSpeed() const { return m_config.aiSpeed; }
    void setAiSpeed(double speed);
    double idleSpeed() const { return m_config.idleSpeed; }
    void setIdleSpeed(double speed);
    QString aiSpeedText() const { return speedText(m_config.aiSpeed); }
    QString idleSpeedText() const { return speedText(m_config.idleSpeed); }
    // The seconds in the user's locale; an entry that does not parse, or is
    // negative, changes nothing.
    QString minAISegmentText() const;
    Q_INVOKABLE bool setMinAISegmentText(const QString& text);
    bool includeAudio() const { return m_config.includeAudio; }
    void setIncludeAudio(bool on) { change(&DemoRecordingConfig::includeAudio, on); }
    int musicPresetIndex() const { return int(m_config.musicPreset); }
    void setMusicPresetIndex(int index);
    bool showsMusicVolume() const { return m_config.musicPreset != MusicPreset::none; }
    double musicVolume() const { return m_config.musicVolume; }
    void setMusicVolume(double volume);
    QString musicVolumeText() const;
    bool burnCaptions() const { return m_config.burnCaptions; }
    void setBurnCaptions(bool on) { change(&DemoRecordingConfig::burnCaptions, on); }
    bool autoReposition() const { return m_config.autoReposition; }
    void setAutoReposition(bool on) { change(&DemoRecordingConfig::autoReposition, on); }

    static QStringList aspectRatioLabels();
    static QStringList musicPresetLabels();
    static QString speedText(double speed);

signals:
    void configChanged();

private:
    template <typename T>
    void change(T DemoRecordingConfig::*field, T value)
    {
        if (m_config.*field == value)
            return;
        m_config.*field = value;
        save();
    }
    void save();

    SettingsStore& m_settings;
    DemoRecordingConfig m_config;
};

} // namespace velmo
