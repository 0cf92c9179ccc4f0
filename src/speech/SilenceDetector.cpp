#include "speech/SilenceDetector.h"

#include <cmath>

namespace velmo {

float SilenceDetector::rms(const AudioBlock& block)
{
    if (block.channels <= 0 || block.frames() == 0)
        return 0.0f;
    float sum = 0.0f;
    for (float sample : block.samples)
        sum += sample * sample;
    return std::sqrt(sum / float(block.samples.size()));
}

bool SilenceDetector::process(const AudioBlock& block)
{
    const double duration = block.duration();
    if (rms(block) < threshold) {
        silenceAccumulator += duration;
        return silenceAccumulator >= requiredDuration;
    }
    silenceAccumulator = 0.0;
    return false;
}

} // namespace velmo
