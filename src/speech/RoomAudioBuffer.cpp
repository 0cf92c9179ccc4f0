#include "speech/RoomAudioBuffer.h"

#include "core/Log.h"

namespace velmo {

void RoomAudioBuffer::append(AudioBlock block, float level)
{
    const double duration = block.duration();
    std::size_t count = 0;
    double total = 0.0;
    bool pending = false;
    {
        std::lock_guard lock(m_lock);
        m_buffers.push_back(std::move(block));
        m_duration += duration;
        while (m_duration > kMaxDuration && !m_buffers.empty()) {
            m_duration -= m_buffers.front().duration();
            m_buffers.pop_front();
        }
        if (level >= m_threshold)
            m_pending = true;
        count = m_buffers.size();
        total = m_duration;
        pending = m_pending;
    }
    if (count % 250 == 1) {
        logDebug(speech) << QStringLiteral("roomBuffer: %1 buffers, %2s, rms=%3, hasSpeech=%4")
                                .arg(count)
                                .arg(total, 0, 'f', 1)
                                .arg(double(level), 0, 'f', 4)
                                .arg(pending ? QStringLiteral("true") : QStringLiteral("false"));
    }
}

bool RoomAudioBuffer::hasPendingSpeech() const
{
    std::lock_guard lock(m_lock);
    return m_pending;
}

int RoomAudioBuffer::bufferCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_buffers.size());
}

double RoomAudioBuffer::bufferedDuration() const
{
    std::lock_guard lock(m_lock);
    return m_duration;
}

std::vector<AudioBlock> RoomAudioBuffer::takeAll()
{
    std::lock_guard lock(m_lock);
    std::vector<AudioBlock> taken(std::make_move_iterator(m_buffers.begin()), std::make_move_iterator(m_buffers.end()));
    m_buffers.clear();
    m_duration = 0.0;
    m_pending = false;
    return taken;
}

void RoomAudioBuffer::clear()
{
    std::lock_guard lock(m_lock);
    m_buffers.clear();
    m_duration = 0.0;
    m_pending = false;
}

void RoomAudioBuffer::setSilenceThreshold(float threshold)
{
    std::lock_guard lock(m_lock);
    m_threshold = threshold;
}

} // namespace velmo
