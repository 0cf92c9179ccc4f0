#include "recording/DemoRecordingConfig.h"

#include "core/RawValueTable.h"
#include "core/SettingsStore.h"
#include "core/StrictJsonReader.h"

#include <QDir>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUrl>
#include <array>

namespace velmo {
namespace {

constexpr std::array kRatios{std::pair{RecordingAspectRatio::source, "source"},
    std::pair{RecordingAspectRatio::landscape, "16:9"}, std::pair{RecordingAspectRatio::portrait, "9:16"},
    std::pair{RecordingAspectRatio::square, "1:1"}};
constexpr std::array kPresets{std::pair{MusicPreset::none, "none"}, std::pair{MusicPreset::lofi, "lo-fi"},
    std::pair{MusicPreset::ambient, "ambient"}, std::pair{MusicPreset::minimal, "minimal"},
    std::pair{MusicPreset::custom, "custom"}};

// The folder is stored as a file URL's text, as the record's format has it.
std::optional<QString> folderFromUrlText(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

QString rawValue(RecordingAspectRatio ratio) { return rawOf(kRatios, ratio); }
std::optional<RecordingAspectRatio> aspectRatioFromRaw(const QString& raw)
{
    return fromRaw<RecordingAspectRatio>(kRatios, raw);
}
QString rawValue(MusicPreset preset) { return rawOf(kPresets, preset); }
std::optional<MusicPreset> musicPresetFromRaw(const QString& raw) { return fromRaw<MusicPreset>(kPresets, raw); }

QString DemoRecordingConfig::defaultOutputDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath(QStringLiteral("Velmo Recordings"));
}

QJsonObject DemoRecordingConfig::toJson() const
{
    return QJsonObject{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("outputDirectory"), QUrl::fromLocalFile(outputDirectory).toString(QUrl::FullyEncoded)},
        {QStringLiteral("aiSpeed"), aiSpeed},
        {QStringLiteral("idleSpeed"), idleSpeed},
        {QStringLiteral("minAISegment"), minAISegment},
        {QStringLiteral("showIndicator"), showIndicator},
        {QStringLiteral("includeAudio"), includeAudio},
        {QStringLiteral("musicPreset"), rawValue(musicPreset)},
        {QStringLiteral("musicVolume"), musicVolume},
        {QStringLiteral("aspectRatio"), rawValue(aspectRatio)},
        {QStringLiteral("autoReposition"), autoReposition},
        {QStringLiteral("burnCaptions"), burnCaptions},
        {QStringLiteral("autoProcess"), autoProcess},
    };
}

std::optional<DemoRecordingConfig> DemoRecordingConfig::fromJson(const QJsonObject& object)
{
    StrictJsonReader r(object, QString());
    const auto enabled = r.requiredBool("enabled");
    const auto folderText = r.requiredString("outputDirectory");
    const auto aiSpeed = r.requiredNumber("aiSpeed");
    const auto idleSpeed = r.requiredNumber("idleSpeed");
    const auto minAISegment = r.requiredNumber("minAISegment");
    const auto showIndicator = r.requiredBool("showIndicator");
    const auto includeAudio = r.requiredBool("includeAudio");
    const auto preset = r.requiredString("musicPreset");
    const auto musicVolume = r.requiredNumber("musicVolume");
    const auto ratio = r.requiredString("aspectRatio");
    const auto autoReposition = r.requiredBool("autoReposition");
    const auto burnCaptions = r.requiredBool("burnCaptions");
    const auto autoProcess = r.requiredBool("autoProcess");
    if (r.failed())
        return std::nullopt;
    const auto folder = folderFromUrlText(*folderText);
    const auto presetValue = musicPresetFromRaw(*preset);
    const auto ratioValue = aspectRatioFromRaw(*ratio);
    if (!folder || !presetValue || !ratioValue)
        return std::nullopt;
    DemoRecordingConfig c;
    c.enabled = *enabled;
    c.outputDirectory = *folder;
    c.aiSpeed = *aiSpeed;
    c.idleSpeed = *idleSpeed;
    c.minAISegment = *minAISegment;
    c.showIndicator = *showIndicator;
    c.includeAudio = *includeAudio;
    c.musicPreset = *presetValue;
    c.musicVolume = *musicVolume;
    c.aspectRatio = *ratioValue;
    c.autoReposition = *autoReposition;
    c.burnCaptions = *burnCaptions;
    c.autoProcess = *autoProcess;
    return c;
}

DemoRecordingConfig DemoRecordingConfig::stored(const SettingsStore& settings)
{
    const auto bytes = settings.dataValue(QString::fromLatin1(kSettingsKey));
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return {};
    return fromJson(document.object()).value_or(DemoRecordingConfig{});
}

void DemoRecordingConfig::store(SettingsStore& settings) const
{
    settings.setValue(QString::fromLatin1(kSettingsKey), QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

} // namespace velmo
