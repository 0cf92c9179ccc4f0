#pragma once
// Re-renders a finished recording with ffmpeg: every logged segment becomes a
// trimmed piece played at the speed its kind asks for, the pieces are joined
// in log order, and the result is optionally cropped to 16:9, 9:16 or 1:1 and
// scaled, as silent H.264 in an MP4 file.
#include "recording/TimestampLog.h"

#include <QStringList>
#include <optional>
#include <variant>
#include <qcoro/qcorotask.h>

namespace velmo {

struct PostProcessingOptions {
    double aiSpeed = 8.0;
    double idleSpeed = 4.0;
    double minAISegment = 2.0;
    std::optional<QString> musicPreset; // carried, not rendered
    double musicVolume = 0.3;           // carried, not rendered
    QString aspectRatio = QStringLiteral("source");
    bool burnCaptions = false;          // carried, not rendered
};

enum class PostProcessorError { folderNotCreated, ffmpegNotFound, ffmpegNotStarted, ffmpegFailed };

struct PostProcessorFailure {
    PostProcessorError error = PostProcessorError::ffmpegFailed;
    QString detail;
    QString text() const;
};

struct ShellResult {
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
};

class PostProcessor {
public:
    static constexpr int kErrorTail = 500;

    PostProcessor();
    // ffmpeg's places, in the order tried.
    void setFfmpegCandidates(const QStringList& candidates) { m_candidates = candidates; }

    // The output path once ffmpeg has written it.
    QCoro::Task<std::variant<QString, PostProcessorFailure>> process(QString input, TimestampLog log, QString output,
        PostProcessingOptions options) const;

    static QString filtergraph(const QList<TimestampSegment>& segments, const PostProcessingOptions& options);
    // Empty for "source" and unknown ratios.
    static QString cropFilter(const QString& aspectRatio, qint64 width, qint64 height);
    static QStringList arguments(const QString& input, const TimestampLog& log, const QString& output,
        const PostProcessingOptions& options);
    // "8.0", "2.5": the shortest text that reads back as the same number.
    static QString speedText(double speed);
    static QString secondsText(double seconds);

    // Runs a program with null input and both outputs collected; none when it cannot start.
    static QCoro::Task<std::optional<ShellResult>> shell(QString program, QStringList arguments);

private:
    QStringList m_candidates;
};

} // namespace velmo
