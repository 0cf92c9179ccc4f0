#include "platform/audio/MicInput.h"

#include "core/Log.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace velmo {

MicInput::MicInput(int blockFrames, QString deviceId)
    : m_deviceId(std::move(deviceId)), m_collector(kSampleRate, blockFrames)
{
    m_thread.setObjectName(QStringLiteral("velmo-mic"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

MicInput::~MicInput()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

QCoro::Task<std::optional<AudioInputError>> MicInput::start(BlockHandler blocks, ErrorHandler errors)
{
    {
        std::lock_guard lock(m_handlerLock);
        m_blocks = std::move(blocks);
        m_errors = std::move(errors);
    }
    QPointer<MicInput> self(this);
    QMetaObject::invokeMethod(m_worker, [this] { openOnWorker(); }, Qt::QueuedConnection);
    const std::optional<int> result = co_await qCoro(this, &MicInput::opened, std::chrono::seconds(5));
    if (!self)
        co_return AudioInputError::streamFailed;
    if (!result || *result >= 0) {
        stop();
        co_return AudioInputError(result.value_or(int(AudioInputError::streamFailed)));
    }
    co_return std::nullopt;
}

void MicInput::openOnWorker()
{
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (!m_deviceId.isEmpty()) {
        for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
            if (input.id() == m_deviceId.toUtf8())
                device = input;
        }
    }
    if (device.isNull()) {
        emit opened(int(AudioInputError::noInputDevice));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_source = new QAudioSource(device, format, m_worker);
    m_collector.reset();
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        delete m_source;
        m_source = nullptr;
        m_device = nullptr;
        emit opened(int(AudioInputError::serverRefused));
        return;
    }
    m_running = true;
    connect(m_device, &QIODevice::readyRead, m_worker, [this] { readOnWorker(); });
    connect(m_source, &QAudioSource::stateChanged, m_worker, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_running && m_source && m_source->error() != QAudio::NoError) {
            m_running = false;
            std::lock_guard lock(m_handlerLock);
            if (m_errors)
                m_errors(AudioInputError::streamFailed);
        }
    });
    emit opened(-1);
}

void MicInput::readOnWorker()
{
    if (!m_device)
        return;
    const QByteArray bytes = m_device->readAll();
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
    m_collector.addInt16(samples, std::size_t(bytes.size()) / sizeof(std::int16_t),
        [this](AudioBlock block) { deliver(std::move(block)); });
}

void MicInput::deliver(AudioBlock block)
{
    std::lock_guard lock(m_handlerLock);
    if (m_blocks)
        m_blocks(std::move(block));
}

void MicInput::closeOnWorker()
{
    m_running = false;
    if (m_source) {
        m_source->disconnect(m_worker);
        m_source->stop();
        delete m_source;
    }
    m_source = nullptr;
    m_device = nullptr;
}

void MicInput::stop()
{
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(m_worker, [this] { closeOnWorker(); }, Qt::BlockingQueuedConnection);
    std::lock_guard lock(m_handlerLock);
    m_blocks = nullptr;
    m_errors = nullptr;
}

} // namespace velmo
