#include "recording/PostProcessor.h"

#include "core/Log.h"
#include "core/NumberText.h"
#include "platform/LoginEnvironment.h"
#include "platform/X11ScreenGrab.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <charconv>
#include <qcoro/qcoroprocess.h>

namespace velmo {
namespace {

double speedOf(const TimestampSegment& s, const PostProcessingOptions& o)
{
    switch (s.type) {
    case SegmentType::aiGenerating:
    case SegmentType::aiToolUse: return s.end - s.start >= o.minAISegment ? o.aiSpeed : 1.0;
    case SegmentType::idle: return o.idleSpeed;
    case SegmentType::userInput: return 1.0;
    }
    return 1.0;
}

QString cropText(qint64 w, qint64 h, qint64 x, qint64 y, const char* scale)
{
    return QStringLiteral("[outv]crop=%1:%2:%3:%4,scale=%5[final]").arg(w).arg(h).arg(x).arg(y).arg(QLatin1String(scale));
}

} // namespace

QString PostProcessorFailure::text() const
{
    switch (error) {
    case PostProcessorError::folderNotCreated: return QStringLiteral("Could not create the folder ") + detail;
    case PostProcessorError::ffmpegNotFound: return QStringLiteral("ffmpeg not found. Install with: sudo apt install ffmpeg");
    case PostProcessorError::ffmpegNotStarted: return QStringLiteral("ffmpeg could not be started: ") + detail;
    case PostProcessorError::ffmpegFailed: return QStringLiteral("ffmpeg failed: ") + detail;
    }
    return {};
}

PostProcessor::PostProcessor() : m_candidates(X11ScreenGrab::defaultFfmpegCandidates()) {}

QString PostProcessor::speedText(double speed)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, speed);
    QString text = QString::fromLatin1(buffer, ec == std::errc() ? end - buffer : 0);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

// ffmpeg reads "1.500000", never "1,500000", whatever the user's locale.
QString PostProcessor::secondsText(double seconds)
{
    return fixedPointText(seconds, 6);
}

QString PostProcessor::filtergraph(const QList<TimestampSegment>& segments, const PostProcessingOptions& options)
{
    if (segments.isEmpty())
        return QStringLiteral("[0:v]null[outv]");
    QStringList pieces;
    QString labels;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const TimestampSegment& s = segments[i];
        const double speed = speedOf(s, options);
        const QString pts = speed > 1.0 ? QStringLiteral("(PTS-STARTPTS)/") + speedText(speed) : QStringLiteral("PTS-STARTPTS");
        pieces << QStringLiteral("[0:v]trim=start=%1:end=%2,setpts=%3,fps=30[v%4]")
                      .arg(secondsText(s.start), secondsText(s.end), pts).arg(i);
        labels += QStringLiteral("[v%1]").arg(i);
    }
    return pieces.join(QLatin1Char(';')) + QLatin1Char(';') + labels
        + QStringLiteral("concat=n=%1:v=1:a=0[outv]").arg(segments.size());
}

// The largest box of the ratio that fits the frame, centred; a frame already
// narrower (or wider) than the ratio keeps its full width (or height).
QString PostProcessor::cropFilter(const QString& aspectRatio, qint64 w, qint64 h)
{
    if (aspectRatio == QLatin1String("16:9")) {
        const qint64 c = w * 9 / 16;
        if (c <= h)
            return cropText(w, c, 0, (h - c) / 2, "1920:1080");
        const qint64 cw = h * 16 / 9;
        return cropText(cw, h, (w - cw) / 2, 0, "1920:1080");
    }
    if (aspectRatio == QLatin1String("9:16")) {
        const qint64 c = h * 9 / 16;
        if (c <= w)
            return cropText(c, h, (w - c) / 2, 0, "1080:1920");
        const qint64 ch = w * 16 / 9;
        return cropText(w, ch, 0, (h - ch) / 2, "1080:1920");
    }
    if (aspectRatio == QLatin1String("1:1")) {
        const qint64 m = std::min(w, h);
        return cropText(m, m, (w - m) / 2, (h - m) / 2, "1080:1080");
    }
    return {};
}

QStringList PostProcessor::arguments(const QString& input, const TimestampLog& log, const QString& output,
    const PostProcessingOptions& options)
{
    QString graph = filtergraph(log.segments, options);
    QString map = QStringLiteral("[outv]");
    if (options.aspectRatio != QLatin1String("source") && log.display) {
        const QString crop = cropFilter(options.aspectRatio, log.display->width, log.display->height);
        if (!crop.isEmpty()) {
            graph += QLatin1Char(';') + crop;
            map = QStringLiteral("[final]");
        }
    }
    return {QStringLiteral("-y"), QStringLiteral("-i"), input, QStringLiteral("-filter_complex"), graph,
        QStringLiteral("-map"), map, QStringLiteral("-an"), QStringLiteral("-r"), QStringLiteral("30"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("medium"),
        QStringLiteral("-crf"), QStringLiteral("18"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), output};
}

QCoro::Task<std::optional<ShellResult>> PostProcessor::shell(QString program, QStringList arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(LoginEnvironment::forChild(QProcessEnvironment::systemEnvironment()));
    // QProcess reads both pipes as data arrives, so a chatty child never stalls.
    process.start();
    const bool started = co_await qCoro(process).waitForStarted();
    if (!started)
        co_return std::nullopt;
    co_await qCoro(process).waitForFinished(-1);
    const auto text = [](const QByteArray& bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder(bytes);
        return decoder.hasError() ? QString() : decoded;
    };
    co_return ShellResult{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        text(process.readAllStandardOutput()), text(process.readAllStandardError())};
}

QCoro::Task<std::variant<QString, PostProcessorFailure>> PostProcessor::process(QString input, TimestampLog log,
    QString output, PostProcessingOptions options) const
{
    const QString folder = QFileInfo(output).absolutePath();
    if (!QDir().mkpath(folder))
        co_return PostProcessorFailure{PostProcessorError::folderNotCreated, folder};
    const auto ffmpeg = X11ScreenGrab::findProgram(m_candidates);
    if (!ffmpeg)
        co_return PostProcessorFailure{PostProcessorError::ffmpegNotFound, {}};
    const QStringList args = arguments(input, log, output, options);
    logDebug(zen) << QStringLiteral("postProcessor: Running ffmpeg with %1 segments...").arg(log.segments.size());
    logDebug(zen) << QStringLiteral("postProcessor: filtergraph: ") + filtergraph(log.segments, options);
    const auto result = co_await shell(*ffmpeg, args);
    if (!result)
        co_return PostProcessorFailure{PostProcessorError::ffmpegNotStarted, *ffmpeg};
    if (result->exitCode != 0) {
        const QString tail = result->stderrText.right(kErrorTail);
        logError(zen) << QStringLiteral("postProcessor: ffmpeg failed (exit %1): %2").arg(result->exitCode).arg(tail);
        co_return PostProcessorFailure{PostProcessorError::ffmpegFailed, tail};
    }
    const QFileInfo info(output);
    logDebug(zen) << QStringLiteral("postProcessor: Done → %1 (%2)").arg(info.fileName(), megabytesText(info.size()));
    co_return output;
}

} // namespace velmo
