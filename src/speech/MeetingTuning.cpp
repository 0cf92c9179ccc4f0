#include "speech/MeetingTuning.h"

#include "core/SettingsStore.h"

#include <algorithm>

namespace velmo {

MeetingTuning MeetingTuning::clamped() const
{
    MeetingTuning tuning = *this;
    tuning.silenceDuration = std::clamp(silenceDuration, 0.5, 5.0);
    tuning.silenceThreshold = std::clamp(silenceThreshold, 0.005f, 0.05f);
    tuning.roomFlushInterval = std::clamp(roomFlushInterval, 5.0, 30.0);
    return tuning;
}

MeetingTuning MeetingTuning::fromSettings(const SettingsStore& settings)
{
    MeetingTuning tuning;
    tuning.silenceDuration = settings.doubleValue(QStringLiteral("meeting.silenceDuration"), tuning.silenceDuration);
    tuning.silenceThreshold = float(settings.doubleValue(QStringLiteral("meeting.silenceThreshold"), tuning.silenceThreshold));
    tuning.roomFlushInterval = settings.doubleValue(QStringLiteral("meeting.roomFlushInterval"), tuning.roomFlushInterval);
    tuning.forceBuiltInMic = settings.boolValue(QStringLiteral("meeting.forceBuiltInMic"), tuning.forceBuiltInMic);
    return tuning.clamped();
}

} // namespace velmo
