#pragma once
// What the Meetings tab hands to, and reads of, meeting capture: its tuning,
// applied at once to a running capture, and whether a capture runs now.
namespace velmo {

class MeetingCaptureControl {
public:
    virtual ~MeetingCaptureControl() = default;
    virtual void updateSettings(double silenceDuration, float silenceThreshold, double roomFlushInterval,
        bool forceBuiltInMic) = 0;
    virtual bool isCapturing() const = 0;
    // Whether the running capture receives the system ("room") audio.
    virtual bool roomCaptureActive() const = 0;
};

} // namespace velmo
