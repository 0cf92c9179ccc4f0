#include "support/AppOutput.h"

#include "support/TestWatchdog.h"

#include <QFile>
#include <QProcess>

namespace velmo::test {

AppOutput::AppOutput(QProcess& process)
    : m_process(process)
    , m_path(m_folder.filePath(QStringLiteral("output")))
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(m_path);
}

QByteArray AppOutput::text() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool AppOutput::contains(const QByteArray& line) const
{
    // Asked before the reading: a process that had ended wrote its last line whole.
    const bool running = m_process.state() != QProcess::NotRunning;
    QByteArray whole = text();
    if (running)
        whole.truncate(whole.lastIndexOf('\n') + 1);
    return whole.contains(line);
}

bool AppOutput::waitFor(const QString& step, const QByteArray& line, int timeoutMs) const
{
    return waitForStep(step, [&] { return contains(line); }, timeoutMs);
}

} // namespace velmo::test
