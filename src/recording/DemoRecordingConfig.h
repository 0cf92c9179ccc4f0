#pragma once
// The demo recorder's settings, stored as one JSON record under
// "demoRecordingConfig". Reading is all-or-nothing: a missing key, a null, a
// wrong type or an unknown enumeration text gives the whole default record
// (by design there is no per-key default); keys it does not know are ignored.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmo {

class SettingsStore;

enum class RecordingAspectRatio { source, landscape, portrait, square };
enum class MusicPreset { none, lofi, ambient, minimal, custom };

QString rawValue(RecordingAspectRatio ratio);
std::optional<RecordingAspectRatio> aspectRatioFromRaw(const QString& raw);
QString rawValue(MusicPreset preset);
std::optional<MusicPreset> musicPresetFromRaw(const QString& raw);

struct DemoRecordingConfig {
    static constexpr const char* kSettingsKey = "demoRecordingConfig";

    bool enabled = false;
    // Absolute folder path ("<Desktop>/Velmo Recordings" by default).
    QString outputDirectory = defaultOutputDirectory();
    double aiSpeed = 8.0;
    double idleSpeed = 4.0;
    double minAISegment = 2.0;
    bool showIndicator = true;
    bool includeAudio = false;
    MusicPreset musicPreset = MusicPreset::none;
    double musicVolume = 0.3;
    RecordingAspectRatio aspectRatio = RecordingAspectRatio::source;
    bool autoReposition = true;
    bool burnCaptions = false;
    bool autoProcess = true;

    static QString defaultOutputDirectory();

    QJsonObject toJson() const;
    static std::optional<DemoRecordingConfig> fromJson(const QJsonObject& object);

    // The stored record, or the defaults when there is none or it does not decode.
    static DemoRecordingConfig stored(const SettingsStore& settings);
    // Compact JSON bytes under the settings key.
    void store(SettingsStore& settings) const;

    bool operator==(const DemoRecordingConfig&) const = default;
};

} // namespace velmo
