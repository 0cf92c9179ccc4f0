#include "support/LogCapture.h"

#include <QMutex>

#include <algorithm>

namespace velmo::test {

namespace {

QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_passOnTo = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler passOnTo = nullptr;
    {
        const QMutexLocker lock(&g_mutex);
        g_lines.append(message);
        passOnTo = g_passOnTo;
    }
    if (passOnTo)
        passOnTo(type, context, message);
}

} // namespace

LogCapture::LogCapture(Output output)
{
    const QMutexLocker lock(&g_mutex);
    g_lines.clear();
    m_previous = qInstallMessageHandler(collect);
    g_passOnTo = output == Output::passedOn ? m_previous : nullptr;
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    const QMutexLocker lock(&g_mutex);
    g_passOnTo = nullptr;
}

QStringList LogCapture::lines() const
{
    const QMutexLocker lock(&g_mutex);
    return g_lines;
}

bool LogCapture::contains(const QString& text) const { return indexOf(text) >= 0; }

int LogCapture::count(const QString& text) const
{
    const QStringList all = lines();
    return int(std::count_if(all.begin(), all.end(), [&](const QString& line) { return line.contains(text); }));
}

int LogCapture::indexOf(const QString& text) const
{
    const QStringList all = lines();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].contains(text))
            return i;
    }
    return -1;
}

} // namespace velmo::test
