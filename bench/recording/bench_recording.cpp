// The demo recorder's costs, each against plain ffmpeg doing the same work:
// - capture: 20 s of a 1080p X11 screen repainted at 60 Hz, ffmpeg held to two
//   cores. Frames written ÷ 600 (goal ≥ 0.95), ffmpeg's CPU time against the
//   same command writing to "-f null" (goal ≤ 1.3×), and the offset between
//   the movie's first frame and the logger's start, read off the movie: the
//   window turns white the moment the capture reports it is running.
// - re-rendering: 120 s at 1920×1080 and at 3024×1964, logged as 24 pieces
//   of typing, agent work and idle time, against a plain
//   "-preset medium -crf 18" re-encode: wall time and ffmpeg's peak RSS
//   (goal ≤ 1.2× for both).
// Runs on a private X display (tests/support/run-x11) and needs ffmpeg,
// ffprobe and GNU time (/usr/bin/time), which measures each ffmpeg.
#include "support/BenchmarkRun.h"
#include "support/MachineLoad.h"
#include "support/PrivateDisplay.h"
#include "platform/X11ScreenGrab.h"
#include "recording/DisplayCaptureEngine.h"
#include "recording/PostProcessor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace velmo;

namespace {

constexpr int kCaptureSeconds = 20;

// ffmpeg's user+system seconds and peak RSS, as GNU time wrote them.
struct Usage {
    double cpuSeconds = 0;
    double peakMiB = 0;
};

// A wrapper that runs the real ffmpeg under GNU time (and, when asked, on two
// cores), so every ffmpeg the recorder starts is measured.
QString measuredFfmpeg(const QTemporaryDir& dir, const QString& name, bool twoCores)
{
    const QString path = dir.filePath(name);
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    const QString pin = twoCores && !QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty()
        ? QStringLiteral("taskset -c 0,1 ") : QString();
    script.write(QStringLiteral("#!/bin/sh\nexec /usr/bin/time -f '%U %S %M' -o '%1.usage' %2/usr/bin/ffmpeg \"$@\"\n")
                     .arg(path, pin).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(path + QStringLiteral(".usage"));
    return path;
}

Usage usageOf(const QString& wrapper)
{
    QFile file(wrapper + QStringLiteral(".usage"));
    file.open(QIODevice::ReadOnly);
    const QStringList fields = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0)
                                   .split(QLatin1Char(' '));
    if (fields.size() < 3)
        return {};
    return {fields[0].toDouble() + fields[1].toDouble(), fields[2].toDouble() / 1024.0};
}

QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

// A full-screen window that redraws at 60 Hz: a bar sweeps across it and a
// square in the middle turns from black to white when `mark` is set.
class SweepWindow : public QRasterWindow {
public:
    bool mark = false;
    int tick = 0;
    QTimer timer;
    SweepWindow()
    {
        timer.setInterval(16);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { update(); });
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), size()), QColor::fromHsv((tick * 3) % 360, 120, 120));
        p.fillRect(QRect((tick * 17) % width(), 0, 80, height()), Qt::yellow);
        p.fillRect(QRect(width() / 2 - 100, height() / 2 - 100, 200, 200), mark ? Qt::white : Qt::black);
        ++tick;
    }
};

// Seconds from the movie's first frame to the first frame whose middle is white.
double markOffset(const QString& movie, const QSize& size)
{
    const QByteArray csv = runTool(QStringLiteral("ffprobe"), {"-v", "error", "-f", "lavfi", "-i",
        QStringLiteral("movie=%1,crop=100:100:%2:%3,signalstats").arg(movie).arg(size.width() / 2 - 50).arg(size.height() / 2 - 50),
        "-show_entries", "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"});
    double first = -1;
    for (const QByteArray& line : csv.split('\n')) {
        const QList<QByteArray> f = line.split(',');
        if (f.size() < 2)
            continue;
        const double t = f[0].toDouble();
        if (first < 0)
            first = t;
        if (f[1].toDouble() > 128)
            return t - first;
    }
    return -1;
}

void BM_Capture1080p(benchmark::State& state)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display: run under tests/support/run-x11");
        return;
    }
    QTemporaryDir dir;
    SweepWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    window.timer.start();
    for (auto _ : state) {
        window.mark = false;
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();

        DisplayCaptureEngine engine;
        const QString ours = measuredFfmpeg(dir, QStringLiteral("ffmpeg-mov"), true);
        engine.setFfmpegCandidates({ours});
        auto start = engine.startCapture(dir.filePath(QStringLiteral("movies")), false);
        const CaptureStart started = QCoro::waitFor(start);
        window.mark = true; // the logger starts here
        window.update();
        if (const auto* failure = std::get_if<CaptureFailure>(&started)) {
            state.SkipWithError(failure->text().toStdString().c_str());
            return;
        }
        QEventLoop wait;
        QTimer::singleShot(kCaptureSeconds * 1000, &wait, &QEventLoop::quit);
        wait.exec();
        auto stop = engine.stopCapture();
        const QString movie = QCoro::waitFor(stop).value_or(QString());
        const Usage oursUsage = usageOf(ours);
        const int frames = runTool(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-count_packets",
            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", movie}).trimmed().toInt();
        const QSize size(int(engine.displayInfo().width), int(engine.displayInfo().height));

        // The same command, its output thrown away.
        const QString reference = measuredFfmpeg(dir, QStringLiteral("ffmpeg-null"), true);
        QStringList arguments = X11ScreenGrab::arguments({reference, qEnvironmentVariable("DISPLAY"), size, QPoint(),
            std::nullopt, QStringLiteral("unused")});
        arguments = arguments.mid(0, arguments.size() - 3) + QStringList{"-f", "null", "-"};
        QProcess null;
        null.start(reference, arguments);
        null.waitForStarted();
        QEventLoop nullWait;
        QTimer::singleShot(kCaptureSeconds * 1000, &nullWait, &QEventLoop::quit);
        nullWait.exec();
        null.write("q");
        null.closeWriteChannel();
        null.waitForFinished(30000);
        const Usage referenceUsage = usageOf(reference);

        state.counters["frames"] = frames;
        state.counters["frames_per_600"] = frames / 600.0;
        state.counters["cpu_s"] = oursUsage.cpuSeconds;
        state.counters["null_cpu_s"] = referenceUsage.cpuSeconds;
        state.counters["cpu_vs_null"] = referenceUsage.cpuSeconds > 0 ? oursUsage.cpuSeconds / referenceUsage.cpuSeconds : 0;
        state.counters["logger_offset_ms"] = markOffset(movie, size) * 1000.0;
    }
}
BENCHMARK(BM_Capture1080p)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// 24 pieces of 5 s: typing at 1×, agent work at 8×, idle time at 4×.
TimestampLog benchLog(qint64 width, qint64 height)
{
    TimestampLog log;
    log.recordingId = QStringLiteral("bench");
    log.startedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    log.endedAt = log.startedAt.addSecs(120);
    log.display = DisplayInfo{width, height, 1};
    const SegmentType kinds[] = {SegmentType::userInput, SegmentType::aiGenerating, SegmentType::idle};
    for (int i = 0; i < 24; ++i)
        log.segments.append({kinds[i % 3], i * 5.0, (i + 1) * 5.0, {}, {}, {}});
    return log;
}

void BM_PostProcess(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.mov"));
    runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i",
        QStringLiteral("testsrc2=size=%1x%2:rate=30:duration=120").arg(width).arg(height), "-c:v", "libx264",
        "-preset", "ultrafast", "-pix_fmt", "yuv420p", input});
    for (auto _ : state) {
        PostProcessor processor;
        const QString ours = measuredFfmpeg(dir, QStringLiteral("ffmpeg-processed"), false);
        processor.setFfmpegCandidates({ours});
        PostProcessingOptions options;
        options.aspectRatio = QStringLiteral("16:9");
        QElapsedTimer oursTime;
        oursTime.start();
        auto task = processor.process(input, benchLog(width, height), dir.filePath(QStringLiteral("processed.mp4")), options);
        const auto result = QCoro::waitFor(task);
        const double oursSeconds = oursTime.elapsed() / 1000.0;
        if (const auto* failure = std::get_if<PostProcessorFailure>(&result)) {
            state.SkipWithError(failure->text().toStdString().c_str());
            return;
        }
        const Usage oursUsage = usageOf(ours);

        const QString reference = measuredFfmpeg(dir, QStringLiteral("ffmpeg-plain"), false);
        QElapsedTimer referenceTime;
        referenceTime.start();
        runTool(reference, {"-y", "-v", "error", "-i", input, "-an", "-c:v", "libx264", "-preset", "medium", "-crf", "18",
            "-pix_fmt", "yuv420p", dir.filePath(QStringLiteral("plain.mp4"))});
        const double referenceSeconds = referenceTime.elapsed() / 1000.0;
        const Usage referenceUsage = usageOf(reference);

        state.counters["ours_s"] = oursSeconds;
        state.counters["plain_s"] = referenceSeconds;
        state.counters["time_vs_plain"] = oursSeconds / referenceSeconds;
        state.counters["ours_rss_mib"] = oursUsage.peakMiB;
        state.counters["plain_rss_mib"] = referenceUsage.peakMiB;
        state.counters["rss_vs_plain"] = referenceUsage.peakMiB > 0 ? oursUsage.peakMiB / referenceUsage.peakMiB : 0;
    }
}
BENCHMARK(BM_PostProcess)->Args({1920, 1080})->Args({3024, 1964})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    runOnPrivateDisplay(argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.*=false"));
    addMachineLoadContext();
    benchmark::Initialize(&argc, argv);
    const int status = runRegisteredBenchmarks();
    benchmark::Shutdown();
    return status;
}
