#include "support/AppOutput.h"

#include "support/TestWatchdog.h"

#include <QFile>
#include <QProcess>

namespace velmo::test {

AppOutput::AppOutput(QProcess& process)
    : m_path(m_folder.filePath(QStringLiteral("output")))
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(m_path);
}

QByteArray AppOutput::text() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool AppOutput::waitFor(const QString& step, const QByteArray& line, int timeoutMs) const
{
    return waitForStep(step, [&] { return contains(line); }, timeoutMs);
}

} // namespace velmo::test
