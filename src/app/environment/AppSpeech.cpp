#include "app/environment/AppSpeech.h"

#include "platform/audio/MicInput.h"
#include "platform/audio/MonitorInput.h"
#include "platform/audio/PulseSources.h"
#include "speech/PocketSphinxRecognizer.h"

namespace velmo {

namespace {
std::unique_ptr<SpeechRecognizer> makeRecognizer(const QString& locale)
{
    return std::make_unique<PocketSphinxRecognizer>(SpeechModelFiles::forLocale(locale));
}

MeetingCaptureParts soundServerMeetingParts()
{
    MeetingCaptureParts parts;
    parts.makeMic = [](std::optional<QString> device) -> std::unique_ptr<AudioInput> {
        return std::make_unique<MicInput>(MicInput::kMeetingBlockFrames, device.value_or(QString()));
    };
    parts.makeSystemAudio = []() -> std::unique_ptr<AudioInput> {
        return std::make_unique<MonitorInput>(MicInput::kMeetingBlockFrames);
    };
    parts.makeRecognizer = makeRecognizer;
    parts.findBuiltInMic = [] { return findBuiltInSource(); };
    return parts;
}
} // namespace

AppSpeech::AppSpeech(const SettingsStore& settings, std::function<QString()> locale, std::function<bool()> hasActiveThread,
    MeetingThreadLink::TurnPort sendTurn, std::function<MeetingCaptureParts()> makeMeetingParts,
    QObject* parent)
    : QObject(parent)
{
    MeetingCaptureParts parts = makeMeetingParts ? makeMeetingParts() : soundServerMeetingParts();
    m_meeting = std::make_unique<MeetingCaptureService>(std::move(parts), MeetingTuning::fromSettings(settings));
    m_dictation = std::make_unique<SpeechCaptureService>(
        []() -> std::unique_ptr<AudioInput> { return std::make_unique<MicInput>(MicInput::kDictationBlockFrames); },
        makeRecognizer);
    m_link = std::make_unique<MeetingThreadLink>(*m_meeting, locale, std::move(sendTurn));
    m_pushToTalk = std::make_unique<PushToTalkController>(*m_dictation, std::move(hasActiveThread), std::move(locale));
}

AppSpeech::~AppSpeech() = default;

void AppSpeech::updateSettings(double silenceDuration, float silenceThreshold, double roomFlushInterval, bool forceBuiltInMic)
{
    m_meeting->updateSettings(silenceDuration, silenceThreshold, roomFlushInterval, forceBuiltInMic);
}

} // namespace velmo
