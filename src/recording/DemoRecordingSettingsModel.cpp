#include "recording/DemoRecordingSettingsModel.h"

#include "core/SettingsStore.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace velmo {

DemoRecordingSettingsModel::DemoRecordingSettingsModel(SettingsStore& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    loadConfig();
}

// Nothing stored, or a record that does not decode, keeps the form's values;
// a different stored record replaces them and is written back once.
void DemoRecordingSettingsModel::loadConfig()
{
    const auto bytes = m_settings.dataValue(QString::fromLatin1(DemoRecordingConfig::kSettingsKey));
    if (!bytes)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    const auto stored = document.isObject() ? DemoRecordingConfig::fromJson(document.object()) : std::nullopt;
    if (!stored || *stored == m_config)
        return;
    m_config = *stored;
    save();
}

void DemoRecordingSettingsModel::save()
{
    m_config.store(m_settings);
    emit configChanged();
}

void DemoRecordingSettingsModel::chooseOutputDirectory(const QUrl& folder)
{
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty())
        return;
    change(&DemoRecordingConfig::outputDirectory, QDir::cleanPath(folder.toLocalFile()));
}

void DemoRecordingSettingsModel::setAspectRatioIndex(int index)
{
    if (index >= 0 && index <= int(RecordingAspectRatio::square))
        change(&DemoRecordingConfig::aspectRatio, RecordingAspectRatio(index));
}

void DemoRecordingSettingsModel::setMusicPresetIndex(int index)
{
    if (index >= 0 && index <= int(MusicPreset::custom))
        change(&DemoRecordingConfig::musicPreset, MusicPreset(index));
}

void DemoRecordingSettingsModel::setAiSpeed(double speed)
{
    change(&DemoRecordingConfig::aiSpeed, std::clamp(std::round(speed), 2.0, 16.0));
}

void DemoRecordingSettingsModel::setIdleSpeed(double speed)
{
    change(&DemoRecordingConfig::idleSpeed, std::clamp(std::round(speed), 2.0, 8.0));
}

void DemoRecordingSettingsModel::setMusicVolume(double volume)
{
    change(&DemoRecordingConfig::musicVolume, std::clamp(std::round(volume * 10) / 10, 0.0, 1.0));
}

QString DemoRecordingSettingsModel::minAISegmentText() const
{
    return QLocale().toString(m_config.minAISegment, 'g', QLocale::FloatingPointShortest);
}

bool DemoRecordingSettingsModel::setMinAISegmentText(const QString& text)
{
    bool ok = false;
    const double seconds = QLocale().toDouble(text.trimmed(), &ok);
    // A segment cannot last less than no time: a negative entry is refused.
    if (!ok || !std::isfinite(seconds) || seconds < 0) {
        emit configChanged(); // the field shows the kept value again
        return false;
    }
    change(&DemoRecordingConfig::minAISegment, seconds);
    return true;
}

QString DemoRecordingSettingsModel::musicVolumeText() const
{
    return QStringLiteral("%1%").arg(qint64(m_config.musicVolume * 100 + 1e-9));
}

QString DemoRecordingSettingsModel::speedText(double speed) { return QStringLiteral("%1x").arg(qint64(speed)); }

QStringList DemoRecordingSettingsModel::aspectRatioLabels()
{
    return {QStringLiteral("Source (native)"), QStringLiteral("16:9 (YouTube/Twitter)"),
        QStringLiteral("9:16 (Shorts/Reels/TikTok)"), QStringLiteral("1:1 (Instagram/LinkedIn)")};
}

QStringList DemoRecordingSettingsModel::musicPresetLabels()
{
    return {QStringLiteral("None"), QStringLiteral("Lo-fi"), QStringLiteral("Ambient"), QStringLiteral("Minimal"),
        QStringLiteral("Custom...")};
}

} // namespace velmo
