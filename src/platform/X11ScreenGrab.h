#pragma once
// The screen-capture stand-in: ffmpeg grabbing an X11 display (and, on
// request, the default sink's monitor) into a QuickTime movie. ffmpeg runs as
// a program with an argument list, never through a shell; it counts as
// running once its progress reports the first written frame, and stops by
// "q" on its input, then termination, then a kill. The movie is written in
// one-second fragments, each flushed as it is made, so a capture that is
// killed or dies keeps everything up to its last fragment playable.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

struct ScreenGrabSettings {
    QString ffmpeg;          // absolute path of the program
    QString display;         // ":0"
    QSize size;              // pixels, even
    QPoint origin;
    std::optional<QString> audioSource; // a PulseAudio source name
    QString outputPath;
};

class X11ScreenGrab : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kStartLimit{10'000};
    static constexpr std::chrono::milliseconds kQuitWait{8'000};
    static constexpr std::chrono::milliseconds kTerminateWait{3'000};

    explicit X11ScreenGrab(QObject* parent = nullptr);
    ~X11ScreenGrab() override;

    static QStringList arguments(const ScreenGrabSettings& settings);
    // The first candidate that is an executable file.
    static std::optional<QString> findProgram(const QStringList& candidates);
    static QStringList defaultFfmpegCandidates();

    // Starts ffmpeg and waits for its first frame; the failure's text when it
    // exits or stays silent first (the process is then ended).
    QCoro::Task<std::optional<QString>> start(ScreenGrabSettings settings, QProcessEnvironment environment,
        std::chrono::milliseconds limit = kStartLimit);
    // Ends the capture so that the movie is finished; returns once ffmpeg is gone.
    QCoro::Task<> stop();

    bool isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }
    qint64 framesWritten() const { return m_frames; }
    // The end of what ffmpeg wrote to standard error, for failure texts.
    QString errorTail(int characters = 500) const;

signals:
    void settled();
    // ffmpeg ended by itself after the capture had started (display gone,
    // disk full): why, with the end of its output.
    void failedWhileCapturing(const QString& reason);

private:
    void readProgress();

    QPointer<QProcess> m_process;
    QByteArray m_progressBuffer;
    QByteArray m_errors;
    qint64 m_frames = 0;
    bool m_capturing = false; // started and not asked to stop
};

} // namespace velmo
