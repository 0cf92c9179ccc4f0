#pragma once
// Meeting capture's four tunings, as stored under "meeting.*" and clamped to
// their ranges wherever they come from.
namespace velmo {

class SettingsStore;

struct MeetingTuning {
    double silenceDuration = 2.0;   // 0.5 to 5.0 s
    float silenceThreshold = 0.01f; // 0.005 to 0.05
    double roomFlushInterval = 10.0; // 5.0 to 30.0 s
    bool forceBuiltInMic = true;

    MeetingTuning clamped() const;
    // Only keys the store holds replace the defaults.
    static MeetingTuning fromSettings(const SettingsStore& settings);
};

} // namespace velmo
