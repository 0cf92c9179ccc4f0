#pragma once
// Cuts a stream of mono float samples into blocks of a fixed frame count, so
// that every consumer sees blocks as long as the capture tap asks for.
#include "platform/audio/AudioBlock.h"

#include <functional>

namespace velmo {

class BlockCollector {
public:
    BlockCollector(int sampleRate, int blockFrames) : m_sampleRate(sampleRate), m_blockFrames(blockFrames) {}
    void addInt16(const std::int16_t* samples, std::size_t count, const std::function<void(AudioBlock)>& out);
    void addFloat(const float* samples, std::size_t count, const std::function<void(AudioBlock)>& out);
    void reset() { m_pending.clear(); }

private:
    void flushFull(const std::function<void(AudioBlock)>& out);

    int m_sampleRate;
    int m_blockFrames;
    std::vector<float> m_pending;
};

} // namespace velmo
