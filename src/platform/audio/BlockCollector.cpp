#include "platform/audio/BlockCollector.h"

namespace velmo {

void BlockCollector::addInt16(const std::int16_t* samples, std::size_t count, const std::function<void(AudioBlock)>& out)
{
    m_pending.reserve(m_pending.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        m_pending.push_back(float(samples[i]) / 32768.0f);
    flushFull(out);
}

void BlockCollector::addFloat(const float* samples, std::size_t count, const std::function<void(AudioBlock)>& out)
{
    m_pending.insert(m_pending.end(), samples, samples + count);
    flushFull(out);
}

void BlockCollector::flushFull(const std::function<void(AudioBlock)>& out)
{
    const std::size_t size = std::size_t(m_blockFrames);
    std::size_t offset = 0;
    while (m_pending.size() - offset >= size) {
        AudioBlock block;
        block.sampleRate = m_sampleRate;
        block.samples.assign(m_pending.begin() + std::ptrdiff_t(offset), m_pending.begin() + std::ptrdiff_t(offset + size));
        offset += size;
        if (out)
            out(std::move(block));
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(offset));
}

} // namespace velmo
