#pragma once
// System audio: a libpulse record stream on the default sink's monitor
// ("@DEFAULT_MONITOR@") on libpulse's own thread, 16 kHz mono float, handed
// on in fixed-length blocks. A stream or server failure while running is
// reported once through the error handler. Everything the computer plays is
// heard, this application's own sound included.
#include "platform/audio/AudioInput.h"
#include "platform/audio/BlockCollector.h"

#include <QFuture>
#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace velmo {

class MonitorInput : public AudioInput {
public:
    explicit MonitorInput(int blockFrames, QString sourceName = QStringLiteral("@DEFAULT_MONITOR@"));
    ~MonitorInput() override;

    QCoro::Task<std::optional<AudioInputError>> start(BlockHandler blocks, ErrorHandler errors) override;
    void stop() override;

    // Called by libpulse on its thread.
    void onContextState();
    void onStreamState();
    void onRead(std::size_t bytes);

private:
    std::optional<AudioInputError> openBlocking();
    std::optional<AudioInputError> connectBlocking();
    // Frees the stream, its context and its loop; m_openLock held.
    void closeLocked();
    void failOnce(AudioInputError error);

    QString m_sourceName;
    BlockCollector m_collector;
    std::mutex m_handlerLock;
    BlockHandler m_blocks;
    ErrorHandler m_errors;
    // The open runs on a pool thread and waits on the loop: a stop meanwhile
    // only asks the opener to close the stream once it is done.
    std::mutex m_openLock;
    bool m_opening = false;
    bool m_stopWhenOpened = false;
    QFuture<std::optional<AudioInputError>> m_open;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_running = false;
    bool m_failed = false;
};

} // namespace velmo
