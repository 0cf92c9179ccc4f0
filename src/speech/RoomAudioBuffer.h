#pragma once
// The last 60 seconds of system audio and whether any of it was loud enough
// to hold speech. Appended on the audio thread, read and emptied on the main
// thread; every operation takes the lock once.
#include "platform/audio/AudioBlock.h"

#include <deque>
#include <mutex>
#include <vector>

namespace velmo {

class RoomAudioBuffer {
public:
    static constexpr double kMaxDuration = 60.0;

    void append(AudioBlock block, float level);
    bool hasPendingSpeech() const;
    int bufferCount() const;
    double bufferedDuration() const;
    std::vector<AudioBlock> takeAll();
    void clear();
    void setSilenceThreshold(float threshold);

private:
    mutable std::mutex m_lock;
    std::deque<AudioBlock> m_buffers;
    double m_duration = 0.0;
    bool m_pending = false;
    float m_threshold = 0.01f;
};

} // namespace velmo
