#pragma once
// The Meetings tab's state: the four capture tunings under their settings
// keys, each change handed at once to meeting capture (all four every time),
// the recognition language's model note and the three permission rows, read
// each time the tab is shown.
#include "settings/MeetingPermissionProbes.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MeetingCaptureControl;
class SettingsStore;
class SettingsViewModel;

class MeetingSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    Q_PROPERTY(double silenceDuration READ silenceDuration WRITE setSilenceDuration NOTIFY tuningChanged)
    Q_PROPERTY(double roomFlushInterval READ roomFlushInterval WRITE setRoomFlushInterval NOTIFY tuningChanged)
    Q_PROPERTY(bool forceBuiltInMic READ forceBuiltInMic WRITE setForceBuiltInMic NOTIFY tuningChanged)
    Q_PROPERTY(double silenceThreshold READ silenceThreshold WRITE setSilenceThreshold NOTIFY tuningChanged)
    Q_PROPERTY(QString silenceDurationText READ silenceDurationText NOTIFY tuningChanged)
    Q_PROPERTY(QString roomFlushIntervalText READ roomFlushIntervalText NOTIFY tuningChanged)
    Q_PROPERTY(QString silenceThresholdText READ silenceThresholdText NOTIFY tuningChanged)
    Q_PROPERTY(QString languageNote READ languageNote NOTIFY languageChanged)
    Q_PROPERTY(QVariantList permissionRows READ permissionRows NOTIFY permissionsChanged)

public:
    using ControlSource = std::function<MeetingCaptureControl*()>;
    MeetingSettingsModel(SettingsStore& settings, SettingsViewModel* viewModel, ControlSource control,
        MeetingPermissionProbes probes, QObject* parent = nullptr);

    double silenceDuration() const;
    void setSilenceDuration(double seconds);
    double roomFlushInterval() const;
    void setRoomFlushInterval(double seconds);
    bool forceBuiltInMic() const;
    void setForceBuiltInMic(bool force);
    double silenceThreshold() const;
    void setSilenceThreshold(double level);

    QString silenceDurationText() const;
    QString roomFlushIntervalText() const;
    QString silenceThresholdText() const;
    QString languageNote() const;
    QVariantList permissionRows() const;

    bool microphoneGranted() const { return m_microphone; }
    bool speechGranted() const { return m_speech; }
    bool screenRecordingGranted() const { return m_screen; }

    Q_INVOKABLE void refreshPermissions();

signals:
    void tuningChanged();
    void languageChanged();
    void permissionsChanged();

private:
    void store(const char* key, const QVariant& value);
    void applySettings();

    SettingsStore& m_settings;
    QPointer<SettingsViewModel> m_viewModel;
    ControlSource m_control;
    MeetingPermissionProbes m_probes;
    bool m_microphone = false;
    bool m_speech = false;
    bool m_screen = false;
    int m_screenProbe = 0;
    AppLocale m_locale = AppLocale::en;
};

} // namespace velmo
