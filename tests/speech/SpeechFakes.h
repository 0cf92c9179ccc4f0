#pragma once
// Stand-ins for the microphone, system audio, the recogniser and the clock,
// and synthetic audio blocks.
#include "platform/audio/AudioInput.h"
#include "speech/CaptureClock.h"
#include "speech/SpeechRecognizer.h"

#include <QPointer>
#include <cmath>
#include <map>
#include <mutex>
#include <qcoro/qcorosignal.h>
#include <random>

namespace velmo::test {

// A block whose level (RMS) is exactly `level`: alternating +level and -level.
inline AudioBlock levelBlock(float level, int frames = 1365, int rate = 16000)
{
    AudioBlock block;
    block.sampleRate = rate;
    block.samples.resize(std::size_t(frames));
    for (std::size_t i = 0; i < block.samples.size(); ++i)
        block.samples[i] = (i % 2 == 0) ? level : -level;
    return block;
}

// Low white noise: never digital zeros.
inline AudioBlock noiseBlock(float amplitude, int frames = 1365, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> spread(-amplitude, amplitude);
    AudioBlock block;
    block.samples.resize(std::size_t(frames));
    for (float& sample : block.samples)
        sample = spread(random);
    return block;
}

class FakeAudioInput : public QObject, public AudioInput {
    Q_OBJECT
public:
    std::optional<AudioInputError> startError;
    bool holdStart = false; // the start resolves only at releaseStart()
    bool running = false;
    bool opening = false; // a start awaits its release
    int starts = 0;
    std::optional<QString> device;

    QCoro::Task<std::optional<AudioInputError>> start(BlockHandler blocks, ErrorHandler errors) override
    {
        ++starts;
        m_stopped = false;
        opening = true;
        m_blocks = std::move(blocks);
        m_errors = std::move(errors);
        if (holdStart)
            co_await qCoro(this, &FakeAudioInput::released);
        opening = false;
        running = !startError && !m_stopped; // a stop during the open wins
        co_return startError;
    }
    void stop() override
    {
        m_stopped = true;
        running = false;
        m_blocks = nullptr;
        m_errors = nullptr;
    }
    // Whether anything can still reach the stream's owner.
    bool hasHandlers() const { return m_blocks || m_errors; }
    void push(const AudioBlock& block)
    {
        if (m_blocks)
            m_blocks(block);
    }
    void fail(AudioInputError error)
    {
        if (m_errors)
            m_errors(error);
    }
    void releaseStart() { emit released(); }

signals:
    void released();

private:
    BlockHandler m_blocks;
    ErrorHandler m_errors;
    bool m_stopped = false;
};

class FakeRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    struct Call {
        QString what; // "begin", "end", "cancel"
        quint64 generation;
    };
    bool available = true;
    QList<Call> calls;
    std::map<quint64, int> fedBlocks;
    quint64 last = 0;

    bool isAvailable() const override { return available; }
    QString localeName() const override { return QStringLiteral("en-US"); }
    quint64 begin(bool) override
    {
        calls.append({QStringLiteral("begin"), ++last});
        return last;
    }
    void feed(quint64 generation, const AudioBlock&) override
    {
        std::lock_guard lock(m_lock);
        ++fedBlocks[generation];
    }
    void end(quint64 generation) override { calls.append({QStringLiteral("end"), generation}); }
    void cancel(quint64 generation) override { calls.append({QStringLiteral("cancel"), generation}); }
    int fed(quint64 generation)
    {
        std::lock_guard lock(m_lock);
        return fedBlocks[generation];
    }
    bool ended(quint64 generation) const
    {
        for (const Call& call : calls)
            if (call.what == QStringLiteral("end") && call.generation == generation)
                return true;
        return false;
    }

private:
    std::mutex m_lock;
};

class FakeClock : public CaptureClock {
public:
    struct Entry {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    qint64 now = 0;
    QList<Entry> entries;

    void after(int ms, QObject* context, std::function<void()> work) override
    {
        entries.append({now + ms, context, std::move(work)});
    }
    void advance(qint64 ms)
    {
        const qint64 target = now + ms;
        for (;;) {
            int next = -1;
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i].due <= target && (next < 0 || entries[i].due < entries[next].due))
                    next = i;
            if (next < 0)
                break;
            Entry entry = entries.takeAt(next);
            now = entry.due;
            if (entry.context)
                entry.work();
        }
        now = target;
    }
};

} // namespace velmo::test
