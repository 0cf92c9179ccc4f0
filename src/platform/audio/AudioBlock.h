#pragma once
// A block of captured audio: float samples in [-1, 1], interleaved when there
// is more than one channel. The block owns its samples.
#include <cstdint>
#include <vector>

namespace velmo {

struct AudioBlock {
    std::vector<float> samples;
    int sampleRate = 16000;
    int channels = 1;

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    double duration() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

} // namespace velmo
