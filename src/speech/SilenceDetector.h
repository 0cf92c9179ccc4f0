#pragma once
// Ends an utterance after a stretch of quiet audio. The owner resets the count.
#include "platform/audio/AudioBlock.h"

namespace velmo {

struct SilenceDetector {
    float threshold = 0.01f;
    double requiredDuration = 2.0;
    double silenceAccumulator = 0.0;

    // Root-mean-square level of all samples; 0 for an empty block.
    static float rms(const AudioBlock& block);
    // True once the silence counted so far reaches the required duration.
    bool process(const AudioBlock& block);
};

} // namespace velmo
