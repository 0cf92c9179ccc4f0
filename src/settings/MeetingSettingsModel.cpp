#include "settings/MeetingSettingsModel.h"

#include "core/SettingsStore.h"
#include "settings/MeetingCaptureControl.h"
#include "settings/SettingsViewModel.h"

#include <QVariantMap>

namespace velmo {
namespace {

const QString kSilenceDuration = QStringLiteral("meeting.silenceDuration");
const QString kRoomFlushInterval = QStringLiteral("meeting.roomFlushInterval");
const QString kForceBuiltInMic = QStringLiteral("meeting.forceBuiltInMic");
const QString kSilenceThreshold = QStringLiteral("meeting.silenceThreshold");

double storedDouble(const SettingsStore& settings, const QString& key, double fallback)
{
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    return ok ? value : fallback;
}

QVariantMap permissionRow(const char* symbol, const char* title, bool granted)
{
    return {{QStringLiteral("symbol"), QString::fromLatin1(symbol)}, {QStringLiteral("title"), QString::fromLatin1(title)},
        {QStringLiteral("granted"), granted},
        {QStringLiteral("status"), granted ? QStringLiteral("Granted") : QStringLiteral("Not granted")}};
}

} // namespace

MeetingSettingsModel::MeetingSettingsModel(SettingsStore& settings, SettingsViewModel* viewModel, ControlSource control,
    MeetingPermissionProbes probes, QObject* parent)
    : QObject(parent), m_settings(settings), m_viewModel(viewModel), m_control(std::move(control)), m_probes(std::move(probes))
{
    if (m_viewModel) {
        // The view model announces every forwarded setting at once; only a new
        // language changes the note and the speech model to look for.
        m_locale = m_viewModel->selectedLocale();
        connect(m_viewModel, &SettingsViewModel::forwardedChanged, this, [this] {
            if (!m_viewModel || m_viewModel->selectedLocale() == m_locale)
                return;
            m_locale = m_viewModel->selectedLocale();
            emit languageChanged();
            refreshPermissions();
        });
    }
}

double MeetingSettingsModel::silenceDuration() const { return storedDouble(m_settings, kSilenceDuration, 2.0); }
void MeetingSettingsModel::setSilenceDuration(double seconds)
{
    if (seconds != silenceDuration())
        store("meeting.silenceDuration", seconds);
}

double MeetingSettingsModel::roomFlushInterval() const { return storedDouble(m_settings, kRoomFlushInterval, 10.0); }
void MeetingSettingsModel::setRoomFlushInterval(double seconds)
{
    if (seconds != roomFlushInterval())
        store("meeting.roomFlushInterval", seconds);
}

bool MeetingSettingsModel::forceBuiltInMic() const { return m_settings.boolValue(kForceBuiltInMic, true); }
void MeetingSettingsModel::setForceBuiltInMic(bool force)
{
    if (force != forceBuiltInMic())
        store("meeting.forceBuiltInMic", force);
}

double MeetingSettingsModel::silenceThreshold() const { return storedDouble(m_settings, kSilenceThreshold, 0.01); }
void MeetingSettingsModel::setSilenceThreshold(double level)
{
    if (level != silenceThreshold())
        store("meeting.silenceThreshold", level);
}

void MeetingSettingsModel::store(const char* key, const QVariant& value)
{
    m_settings.setValue(QLatin1String(key), value);
    emit tuningChanged();
    applySettings();
}

// All four values every time, so the capture never mixes old and new ones.
void MeetingSettingsModel::applySettings()
{
    if (MeetingCaptureControl* capture = m_control ? m_control() : nullptr)
        capture->updateSettings(silenceDuration(), float(silenceThreshold()), roomFlushInterval(), forceBuiltInMic());
}

QString MeetingSettingsModel::silenceDurationText() const { return QString::number(silenceDuration(), 'f', 1) + QLatin1Char('s'); }
QString MeetingSettingsModel::roomFlushIntervalText() const
{
    return QString::number(qint64(roomFlushInterval())) + QLatin1Char('s');
}
QString MeetingSettingsModel::silenceThresholdText() const { return QString::number(silenceThreshold(), 'f', 3); }

QString MeetingSettingsModel::languageNote() const
{
    const AppLocale locale = m_viewModel ? m_viewModel->selectedLocale() : AppLocale::en;
    if (locale == AppLocale::en || !m_probes.hasSpeechModel || m_probes.hasSpeechModel(locale))
        return {};
    return QStringLiteral("Speech model for %1 not installed; English is used").arg(displayName(locale));
}

QVariantList MeetingSettingsModel::permissionRows() const
{
    return {permissionRow("mic.fill", "Microphone", m_microphone),
        permissionRow("waveform", "Speech Recognition", m_speech),
        permissionRow("rectangle.dashed.badge.record", "Screen Recording", m_screen)};
}

void MeetingSettingsModel::refreshPermissions()
{
    const AppLocale locale = m_viewModel ? m_viewModel->selectedLocale() : AppLocale::en;
    m_microphone = m_probes.hasMicrophone && m_probes.hasMicrophone();
    m_speech = m_probes.hasSpeechModel && m_probes.hasSpeechModel(locale);
    emit permissionsChanged();
    // While a capture runs, its own state says whether system audio arrives.
    const MeetingCaptureControl* capture = m_control ? m_control() : nullptr;
    if (capture && capture->isCapturing()) {
        m_screen = capture->roomCaptureActive();
        emit permissionsChanged();
        return;
    }
    if (!m_probes.canRecordScreen)
        return;
    const int probe = ++m_screenProbe;
    QPointer<MeetingSettingsModel> self(this);
    m_probes.canRecordScreen([self, probe](bool ok) {
        if (!self || probe != self->m_screenProbe)
            return;
        self->m_screen = ok;
        emit self->permissionsChanged();
    });
}

} // namespace velmo
