#pragma once
// The microphone: a QAudioSource on a worker thread, 16 kHz mono 16-bit,
// handed on as float blocks of a fixed length. Opens the given input device
// (a PulseAudio source name) or the default input; the system default is
// never changed.
#include "platform/audio/AudioInput.h"
#include "platform/audio/BlockCollector.h"

#include <QObject>
#include <QThread>
#include <memory>
#include <mutex>

class QAudioSource;
class QIODevice;

namespace velmo {

class MicInput : public QObject, public AudioInput {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 16000;
    // The capture taps' lengths at 16 kHz: 4096 and 1024 frames at 48 kHz.
    static constexpr int kMeetingBlockFrames = 1365;
    static constexpr int kDictationBlockFrames = 341;

    explicit MicInput(int blockFrames, QString deviceId = {});
    ~MicInput() override;

    QCoro::Task<std::optional<AudioInputError>> start(BlockHandler blocks, ErrorHandler errors) override;
    void stop() override;

signals:
    void opened(int error); // -1 when the stream runs

private:
    void openOnWorker();
    void readOnWorker();
    void closeOnWorker();
    void deliver(AudioBlock block);

    QString m_deviceId;
    QThread m_thread;
    QObject* m_worker = nullptr;
    QAudioSource* m_source = nullptr;
    QIODevice* m_device = nullptr;
    BlockCollector m_collector;
    std::mutex m_handlerLock;
    BlockHandler m_blocks;
    ErrorHandler m_errors;
    bool m_running = false;
};

} // namespace velmo
