#include "platform/X11ScreenGrab.h"

#include <QFileInfo>
#include <QTimer>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

namespace velmo {
namespace {
constexpr qsizetype kErrorKeep = 64 * 1024; // the tail is all failure texts use
}

X11ScreenGrab::X11ScreenGrab(QObject* parent) : QObject(parent) {}

X11ScreenGrab::~X11ScreenGrab()
{
    if (isRunning()) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QStringList X11ScreenGrab::arguments(const ScreenGrabSettings& s)
{
    QStringList a{QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-progress"),
        QStringLiteral("pipe:1"), QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-framerate"),
        QStringLiteral("30"), QStringLiteral("-draw_mouse"), QStringLiteral("1"), QStringLiteral("-video_size"),
        QStringLiteral("%1x%2").arg(s.size.width()).arg(s.size.height()), QStringLiteral("-i"),
        QStringLiteral("%1+%2,%3").arg(s.display).arg(s.origin.x()).arg(s.origin.y())};
    if (s.audioSource)
        a << QStringLiteral("-f") << QStringLiteral("pulse") << QStringLiteral("-i") << *s.audioSource;
    a << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("veryfast")
      << QStringLiteral("-profile:v") << QStringLiteral("high") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
      << QStringLiteral("-b:v") << QStringLiteral("8M") << QStringLiteral("-maxrate") << QStringLiteral("8M")
      << QStringLiteral("-bufsize") << QStringLiteral("16M");
    if (s.audioSource)
        a << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("128k")
          << QStringLiteral("-ar") << QStringLiteral("48000") << QStringLiteral("-ac") << QStringLiteral("2");
    // Fragments of one second behind an empty header, flushed packet by packet:
    // no index is left to write at the end, so a killed ffmpeg loses at most
    // the last second.
    a << QStringLiteral("-frag_duration") << QStringLiteral("1000000") << QStringLiteral("-movflags")
      << QStringLiteral("+empty_moov+default_base_moof") << QStringLiteral("-flush_packets") << QStringLiteral("1");
    a << QStringLiteral("-n") << QStringLiteral("-f") << QStringLiteral("mov") << s.outputPath;
    return a;
}

std::optional<QString> X11ScreenGrab::findProgram(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return std::nullopt;
}

QStringList X11ScreenGrab::defaultFfmpegCandidates()
{
    return {QStringLiteral("/usr/local/bin/ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")};
}

QCoro::Task<std::optional<QString>> X11ScreenGrab::start(ScreenGrabSettings settings, QProcessEnvironment environment,
    std::chrono::milliseconds limit)
{
    if (m_process)
        m_process->deleteLater();
    m_progressBuffer.clear();
    m_errors.clear();
    m_frames = 0;
    m_capturing = false;
    auto* process = new QProcess(this);
    m_process = process;
    process->setProgram(settings.ffmpeg);
    process->setArguments(arguments(settings));
    process->setProcessEnvironment(environment);
    connect(process, &QProcess::readyReadStandardOutput, this, &X11ScreenGrab::readProgress);
    connect(process, &QProcess::readyReadStandardError, this, [this, process] {
        m_errors += process->readAllStandardError();
        if (m_errors.size() > kErrorKeep)
            m_errors = m_errors.right(kErrorKeep);
    });
    connect(process, &QProcess::finished, this, &X11ScreenGrab::settled);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (!m_capturing || process != m_process)
            return;
        m_capturing = false;
        m_errors += process->readAllStandardError();
        const QString how = status == QProcess::CrashExit ? QStringLiteral("ffmpeg stopped by a signal")
                                                          : QStringLiteral("ffmpeg exited (%1)").arg(code);
        const QString tail = errorTail();
        emit failedWhileCapturing(tail.isEmpty() ? how : how + QStringLiteral(": ") + tail);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            emit settled();
    });
    QPointer<X11ScreenGrab> self(this);
    process->start(); // stdin stays open: "q" on it ends the capture cleanly
    if (process->state() != QProcess::NotRunning && m_frames == 0)
        co_await qCoro(this, &X11ScreenGrab::settled, limit);
    if (!self)
        co_return QStringLiteral("The capture was abandoned");
    if (m_frames > 0 && isRunning()) {
        m_capturing = true;
        co_return std::nullopt;
    }
    QString failure;
    if (process->error() == QProcess::FailedToStart)
        failure = QStringLiteral("ffmpeg could not be started: ") + process->errorString();
    else if (process->state() == QProcess::NotRunning)
        failure = QStringLiteral("ffmpeg exited (%1): %2").arg(process->exitCode()).arg(errorTail());
    else
        failure = QStringLiteral("ffmpeg wrote no frame within %1 s").arg(limit.count() / 1000);
    co_await stop();
    co_return failure;
}

QCoro::Task<> X11ScreenGrab::stop()
{
    m_capturing = false;
    QPointer<QProcess> process = m_process;
    if (!process || process->state() == QProcess::NotRunning)
        co_return;
    if (process->state() == QProcess::Running) {
        process->write("q");
        process->closeWriteChannel();
    }
    const bool quit = co_await qCoro(process.data()).waitForFinished(kQuitWait);
    if (!quit && process) {
        process->terminate();
        const bool terminated = co_await qCoro(process.data()).waitForFinished(kTerminateWait);
        if (!terminated && process) {
            process->kill();
            co_await qCoro(process.data()).waitForFinished(kTerminateWait);
        }
    }
}

QString X11ScreenGrab::errorTail(int characters) const
{
    return QString::fromUtf8(m_errors).trimmed().right(characters);
}

// Progress arrives as key=value lines in blocks ending with "progress=...".
void X11ScreenGrab::readProgress()
{
    if (!m_process)
        return;
    m_progressBuffer += m_process->readAllStandardOutput();
    qsizetype newline;
    const qint64 before = m_frames;
    while ((newline = m_progressBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_progressBuffer.left(newline).trimmed();
        m_progressBuffer.remove(0, newline + 1);
        if (line.startsWith("frame="))
            m_frames = line.mid(6).toLongLong();
    }
    if (before == 0 && m_frames > 0)
        emit settled();
}

} // namespace velmo
