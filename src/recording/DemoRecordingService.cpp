#include "recording/DemoRecordingService.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "recording/DemoRecordingConfig.h"
#include "recording/DisplayCaptureEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QPointer>
#include <cmath>

namespace velmo {

QString formattedDuration(double seconds)
{
    const qint64 whole = seconds > 0 ? qint64(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

namespace {

// Clears a flag when the flow that set it ends, however it ends.
struct FlagGuard {
    explicit FlagGuard(bool& flag) : flag(flag) { flag = true; }
    ~FlagGuard() { flag = false; }
    bool& flag;
};

PostProcessingOptions optionsFrom(const SettingsStore& settings)
{
    PostProcessingOptions o;
    o.aiSpeed = DemoRecordingConfig::stored(settings).aiSpeed;
    o.idleSpeed = DemoRecordingConfig::stored(settings).idleSpeed;
    o.minAISegment = DemoRecordingConfig::stored(settings).minAISegment;
    const MusicPreset preset = DemoRecordingConfig::stored(settings).musicPreset;
    o.musicPreset = preset == MusicPreset::none ? std::nullopt : std::optional<QString>(rawValue(preset));
    o.musicVolume = DemoRecordingConfig::stored(settings).musicVolume;
    o.aspectRatio = rawValue(DemoRecordingConfig::stored(settings).aspectRatio);
    o.burnCaptions = DemoRecordingConfig::stored(settings).burnCaptions;
    return o;
}

} // namespace

DemoRecordingService::DemoRecordingService(SettingsStore& settings, Parts parts, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engine(parts.engine ? std::move(parts.engine) : std::make_unique<DisplayCaptureEngine>())
    , m_postProcess(parts.postProcess)
    , m_clock(parts.clock ? std::move(parts.clock) : std::function<QDateTime()>([] { return QDateTime::currentDateTimeUtc(); }))
    , m_tracker(std::make_unique<UIStateTracker>(std::move(parts.windows)))
    , m_logger(std::make_unique<TimestampLogger>(*m_tracker, m_clock, std::move(parts.idleTimer)))
{
    if (!m_postProcess) {
        m_postProcess = [](QString input, TimestampLog log, QString output, PostProcessingOptions options) {
            return PostProcessor().process(std::move(input), std::move(log), std::move(output), std::move(options));
        };
    }
    m_engine->setFailureHandler([this](const CaptureFailure& failure) { captureFailed(failure); });
    m_durationTimer.setInterval(1000);
    connect(&m_durationTimer, &QTimer::timeout, this, &DemoRecordingService::tick);
}

DemoRecordingService::~DemoRecordingService() = default;

QString DemoRecordingService::processedPath(const QString& movie)
{
    const QFileInfo info(movie);
    return info.dir().filePath(QStringLiteral("processed/%1_processed.mp4").arg(info.completeBaseName()));
}

QString DemoRecordingService::logPath(const QString& movie)
{
    const QFileInfo info(movie);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".json"));
}

void DemoRecordingService::setState(const DemoRecordingState& state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void DemoRecordingService::tell(const QString& message)
{
    if (m_notifier)
        m_notifier->notify(QString::fromLatin1(kTitle), message);
}

QCoro::Task<> DemoRecordingService::toggleFromHotkey()
{
    if (!isRecording() && !isBusy() && m_state.kind != DemoRecordingState::Kind::processing
        && !DemoRecordingConfig::stored(m_settings).enabled) {
        tell(QStringLiteral("Turn on \"Enable Smart Demo Recording\" in Settings → Developer to record with %1.")
                 .arg(m_hotkeyText));
        co_return;
    }
    co_await toggleRecording();
}

QCoro::Task<> DemoRecordingService::toggleRecording()
{
    if (isBusy())
        co_return; // the start or stop under way decides the outcome
    switch (m_state.kind) {
    case DemoRecordingState::Kind::recording: co_await stopRecording(); break;
    case DemoRecordingState::Kind::processing: break;
    default: co_await startRecording(); break;
    }
}

QCoro::Task<> DemoRecordingService::startRecording()
{
    if (isRecording() || isBusy())
        co_return;
    QPointer<DemoRecordingService> self(this);
    FlagGuard starting(m_starting);
    const QString folder = DemoRecordingConfig::stored(m_settings).outputDirectory;
    const bool audio = DemoRecordingConfig::stored(m_settings).includeAudio;
    const CaptureStart started = co_await m_engine->startCapture(folder, audio);
    if (!self)
        co_return;
    if (const auto* failure = std::get_if<CaptureFailure>(&started)) {
        setState(DemoRecordingState::error(failure->text()));
        logError(zen) << QStringLiteral("demoRecording: Start failed: ") + failure->text();
        tell(failure->text());
        co_return;
    }
    const QString movie = std::get<QString>(started);
    m_movPath = movie;
    m_logger->startLogging();
    setState(DemoRecordingState::recording(m_clock()));
    m_duration = 0;
    emit recordingDurationChanged();
    m_durationTimer.start();
    logDebug(zen) << QStringLiteral("demoRecording: Started → ") + QFileInfo(movie).fileName();
}

void DemoRecordingService::requestStop() { stopRecording(); }

QCoro::Task<> DemoRecordingService::stopRecording() { return finishRecording(true); }

void DemoRecordingService::finishBeforeQuit(std::chrono::milliseconds limit)
{
    if (!isRecording() || isBusy())
        return;
    logInfo(zen) << QStringLiteral("demoRecording: stopping the recording before quitting");
    QEventLoop loop;
    QObject waiting; // a stop that ends after the limit finds no one to tell
    QCoro::connect(finishRecording(false), &waiting, [&loop] { loop.quit(); });
    if (!m_stopping)
        return; // it finished without waiting
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    if (m_stopping)
        logWarning(zen) << QStringLiteral("demoRecording: the capture did not stop in time; quitting anyway");
}

// The writer died under a running recording: the recording ends in an error
// that says why, its log is kept beside what was written, and nothing waits
// for a stop that can no longer finish the movie.
void DemoRecordingService::captureFailed(const CaptureFailure& failure)
{
    if (!isRecording() || isBusy())
        return;
    m_durationTimer.stop();
    const TimestampLog log = m_logger->finalize(m_engine->displayInfo());
    m_log = log;
    if (m_movPath && QFileInfo::exists(*m_movPath))
        writeLog(*m_movPath, log);
    setState(DemoRecordingState::error(QStringLiteral("Recording stopped: ") + failure.text()));
    logError(zen) << QStringLiteral("demoRecording: ") + m_state.message;
    tell(m_state.message);
}

QCoro::Task<> DemoRecordingService::finishRecording(bool mayPostProcess)
{
    if (!isRecording() || isBusy())
        co_return;
    QPointer<DemoRecordingService> self(this);
    std::optional<QString> movie;
    TimestampLog log;
    {
        FlagGuard stopping(m_stopping);
        m_durationTimer.stop();
        log = m_logger->finalize(m_engine->displayInfo());
        m_log = log;
        movie = co_await m_engine->stopCapture();
        if (!self)
            co_return;
    }
    if (!movie || !QFileInfo::exists(*movie)) {
        setState(DemoRecordingState::error(QStringLiteral("Capture returned no output file")));
        logError(zen) << QStringLiteral("demoRecording: Capture returned no output file");
        tell(m_state.message);
        co_return;
    }
    writeLog(*movie, log);
    if (QFileInfo(*movie).size() == 0) {
        setState(DemoRecordingState::error(QStringLiteral("Capture wrote an empty movie: ") + QFileInfo(*movie).fileName()));
        logError(zen) << QStringLiteral("demoRecording: ") + m_state.message;
        tell(m_state.message);
        co_return;
    }
    if (mayPostProcess && DemoRecordingConfig::stored(m_settings).autoProcess) {
        co_await postProcess(*movie, log);
        co_return;
    }
    setState(DemoRecordingState::done(*movie));
    tell(QStringLiteral("Saved ") + QFileInfo(*movie).fileName());
}

void DemoRecordingService::writeLog(const QString& movie, const TimestampLog& log)
{
    const QString path = logPath(movie);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(log.toFileBytes()) < 0) {
        logError(zen) << QStringLiteral("demoRecording: Failed to write timestamps: ") + file.errorString();
        return;
    }
    logDebug(zen) << QStringLiteral("demoRecording: Timestamps saved → %1 (%2 segments)")
                         .arg(QFileInfo(path).fileName()).arg(log.segments.size());
}

QCoro::Task<> DemoRecordingService::postProcess(QString movie, TimestampLog log)
{
    QPointer<DemoRecordingService> self(this);
    setState(DemoRecordingState::processing(0));
    const auto result = co_await m_postProcess(movie, log, processedPath(movie), optionsFrom(m_settings));
    if (!self)
        co_return;
    if (const auto* failure = std::get_if<PostProcessorFailure>(&result)) {
        const QString text = QStringLiteral("Post-processing failed: ") + failure->text();
        setState(DemoRecordingState::error(text));
        logError(zen) << QStringLiteral("demoRecording: ") + text;
        tell(text);
        co_return;
    }
    const QString output = std::get<QString>(result);
    setState(DemoRecordingState::done(output));
    logDebug(zen) << QStringLiteral("demoRecording: Post-processing complete → ") + QFileInfo(output).fileName();
    tell(QStringLiteral("Saved ") + QFileInfo(output).fileName());
}

void DemoRecordingService::tick()
{
    if (!isRecording())
        return;
    m_duration = m_state.startedAt.msecsTo(m_clock()) / 1000.0;
    emit recordingDurationChanged();
}

void DemoRecordingService::recordAIGenerating(const QString& agentId)
{
    if (isRecording())
        m_logger->beginSegment(SegmentType::aiGenerating, agentId);
}

void DemoRecordingService::recordAIToolUse(const QString& agentId)
{
    if (isRecording())
        m_logger->beginSegment(SegmentType::aiToolUse, agentId);
}

void DemoRecordingService::recordAIFinished(std::optional<qint64> tokens)
{
    if (!isRecording())
        return;
    m_logger->endCurrentSegment(tokens);
    m_logger->beginSegment(SegmentType::userInput);
}

void DemoRecordingService::noteAgentGenerating(const QString& agentId) { recordAIGenerating(agentId); }

void DemoRecordingService::noteUserInput()
{
    if (isRecording())
        m_logger->recordUserInput();
}

} // namespace velmo
