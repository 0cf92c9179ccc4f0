#pragma once
// Where the demo recorder stands. Payloads belong to one case each: the start
// of a recording, the processing progress, the finished file or the failure.
#include <QDateTime>
#include <QString>

namespace velmo {

struct DemoRecordingState {
    enum class Kind { idle, recording, processing, done, error };

    Kind kind = Kind::idle;
    QDateTime startedAt;  // recording
    double progress = 0;  // processing
    QString outputPath;   // done: the movie, or the processed clip
    QString message;      // error

    static DemoRecordingState recording(const QDateTime& at) { return {Kind::recording, at, 0, {}, {}}; }
    static DemoRecordingState processing(double progress) { return {Kind::processing, {}, progress, {}, {}}; }
    static DemoRecordingState done(const QString& path) { return {Kind::done, {}, 0, path, {}}; }
    static DemoRecordingState error(const QString& text) { return {Kind::error, {}, 0, {}, text}; }

    bool operator==(const DemoRecordingState&) const = default;
};

// "m:ss" of the whole seconds: 0:00, 1:15, 62:05.
QString formattedDuration(double seconds);

} // namespace velmo
