#pragma once
// The environment's voice services, made once and kept for the app's life:
// meeting capture (its tunings read from the settings, its segments sent into
// the thread that asked for listening) and push-to-talk dictation. It is also
// what the Meetings tab tunes.
#include "settings/MeetingCaptureControl.h"
#include "speech/MeetingCaptureService.h"
#include "speech/MeetingThreadLink.h"
#include "speech/PushToTalkController.h"
#include "speech/SpeechCaptureService.h"

#include <QObject>

namespace velmo {

class SettingsStore;

class AppSpeech : public QObject, public MeetingCaptureControl {
    Q_OBJECT
public:
    // Without meeting parts, meeting capture records from the sound server.
    // `sendTurn` stores each meeting transcript line in its thread and sends it to its agent.
    AppSpeech(const SettingsStore& settings, std::function<QString()> locale, std::function<bool()> hasActiveThread,
        MeetingThreadLink::TurnPort sendTurn, std::function<MeetingCaptureParts()> makeMeetingParts = {},
        QObject* parent = nullptr);
    ~AppSpeech() override;

    MeetingCaptureService& meeting() { return *m_meeting; }
    SpeechCaptureService& dictation() { return *m_dictation; }
    MeetingThreadLink& meetingLink() { return *m_link; }
    PushToTalkController& pushToTalk() { return *m_pushToTalk; }

    void updateSettings(double silenceDuration, float silenceThreshold, double roomFlushInterval,
        bool forceBuiltInMic) override;
    bool isCapturing() const override { return m_meeting->isCapturing(); }
    bool roomCaptureActive() const override { return m_meeting->roomCaptureActive(); }

private:
    std::unique_ptr<MeetingCaptureService> m_meeting;
    std::unique_ptr<SpeechCaptureService> m_dictation;
    std::unique_ptr<MeetingThreadLink> m_link;
    std::unique_ptr<PushToTalkController> m_pushToTalk;
};

} // namespace velmo
