#pragma once
// Runs the real ffmpeg and ffprobe for the recorder's tests.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace velmo::test {

inline bool hasFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

inline int runTool(const QString& program, const QStringList& arguments, QByteArray* out = nullptr)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForFinished(240'000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

// ffprobe's streams and format as JSON.
inline QJsonObject probe(const QString& file)
{
    QByteArray out;
    runTool(QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_streams", "-show_format", file}, &out);
    return QJsonDocument::fromJson(out).object();
}

} // namespace velmo::test
