#include "platform/audio/MonitorInput.h"

#include <QtConcurrent/QtConcurrentRun>
#include <pulse/pulseaudio.h>
#include <qcoro/qcorofuture.h>

namespace velmo {

namespace {
constexpr int kRate = 16000;

void contextState(pa_context*, void* data) { static_cast<MonitorInput*>(data)->onContextState(); }
void streamState(pa_stream*, void* data) { static_cast<MonitorInput*>(data)->onStreamState(); }
void streamRead(pa_stream*, std::size_t bytes, void* data) { static_cast<MonitorInput*>(data)->onRead(bytes); }
} // namespace

MonitorInput::MonitorInput(int blockFrames, QString sourceName)
    : m_sourceName(std::move(sourceName)), m_collector(kRate, blockFrames)
{
}

MonitorInput::~MonitorInput()
{
    stop();
    // The opener still uses this object until its open is done.
    m_open.waitForFinished();
}

QCoro::Task<std::optional<AudioInputError>> MonitorInput::start(BlockHandler blocks, ErrorHandler errors)
{
    {
        std::lock_guard lock(m_openLock);
        if (m_opening) // one open at a time
            co_return AudioInputError::streamFailed;
    }
    stop();
    {
        std::lock_guard lock(m_handlerLock);
        m_blocks = std::move(blocks);
        m_errors = std::move(errors);
    }
    {
        std::lock_guard lock(m_openLock);
        m_opening = true;
        m_stopWhenOpened = false;
    }
    // Connecting waits on the server: off the GUI thread.
    m_open = QtConcurrent::run(&MonitorInput::openBlocking, this);
    const std::optional<AudioInputError> error = co_await QFuture<std::optional<AudioInputError>>(m_open);
    if (error)
        stop();
    co_return error;
}

std::optional<AudioInputError> MonitorInput::openBlocking()
{
    std::optional<AudioInputError> error = connectBlocking();
    std::lock_guard lock(m_openLock);
    m_opening = false;
    if (!m_stopWhenOpened)
        return error;
    // Stopped while it opened: a stream that never runs.
    closeLocked();
    return error.value_or(AudioInputError::streamFailed);
}

std::optional<AudioInputError> MonitorInput::connectBlocking()
{
    m_loop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "velmo");
    pa_context_set_state_callback(m_context, contextState, this);
    pa_threaded_mainloop_lock(m_loop);
    pa_threaded_mainloop_start(m_loop);
    auto fail = [this](AudioInputError error) {
        pa_threaded_mainloop_unlock(m_loop);
        return std::optional<AudioInputError>(error);
    };
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(AudioInputError::serverRefused);
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && pa_context_get_state(m_context) != PA_CONTEXT_READY)
        pa_threaded_mainloop_wait(m_loop);
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return fail(AudioInputError::serverRefused);

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    m_stream = pa_stream_new(m_context, "velmo room audio", &spec, nullptr);
    if (!m_stream)
        return fail(AudioInputError::streamFailed);
    pa_stream_set_state_callback(m_stream, streamState, this);
    pa_stream_set_read_callback(m_stream, streamRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(kRate / 10 * sizeof(float));
    const QByteArray source = m_sourceName.toUtf8();
    // When the monitored sink goes away the server would move the stream to
    // the default source, often the microphone, and the user's own voice
    // would be taken for room audio; the stream ends instead.
    if (pa_stream_connect_record(m_stream, source.constData(), &attr, pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE)) < 0)
        return fail(AudioInputError::streamFailed);
    while (pa_stream_get_state(m_stream) == PA_STREAM_CREATING)
        pa_threaded_mainloop_wait(m_loop);
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return fail(AudioInputError::noInputDevice);
    m_running = true;
    m_failed = false;
    pa_threaded_mainloop_unlock(m_loop);
    return std::nullopt;
}

void MonitorInput::onContextState()
{
    const pa_context_state_t state = pa_context_get_state(m_context);
    if (!PA_CONTEXT_IS_GOOD(state) && m_running)
        failOnce(AudioInputError::serverRefused);
    pa_threaded_mainloop_signal(m_loop, 0);
}

void MonitorInput::onStreamState()
{
    const pa_stream_state_t state = pa_stream_get_state(m_stream);
    if (!PA_STREAM_IS_GOOD(state) && m_running)
        failOnce(AudioInputError::streamFailed);
    pa_threaded_mainloop_signal(m_loop, 0);
}

void MonitorInput::failOnce(AudioInputError error)
{
    if (m_failed)
        return;
    m_failed = true;
    m_running = false;
    std::lock_guard lock(m_handlerLock);
    if (m_errors)
        m_errors(error);
}

void MonitorInput::onRead(std::size_t)
{
    const void* data = nullptr;
    std::size_t length = 0;
    while (pa_stream_readable_size(m_stream) > 0) {
        if (pa_stream_peek(m_stream, &data, &length) < 0 || length == 0)
            return;
        std::lock_guard lock(m_handlerLock);
        if (data && m_blocks)
            m_collector.addFloat(static_cast<const float*>(data), length / sizeof(float), m_blocks);
        pa_stream_drop(m_stream);
    }
}

void MonitorInput::stop()
{
    {
        std::lock_guard lock(m_openLock);
        if (m_opening)
            m_stopWhenOpened = true;
        else
            closeLocked();
    }
    std::lock_guard lock(m_handlerLock);
    m_blocks = nullptr;
    m_errors = nullptr;
}

void MonitorInput::closeLocked()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    m_running = false;
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
    m_context = nullptr;
    m_loop = nullptr;
    std::lock_guard lock(m_handlerLock);
    m_collector.reset();
}

} // namespace velmo
