#include "JourneyLog.h"

#include <QElapsedTimer>
#include <QMutex>

#include <cstdio>

namespace velmo::journey {

namespace {

QMutex g_mutex;
QStringList g_kept;
QElapsedTimer g_clock;
QtMessageHandler g_passOnTo = nullptr;

void keepOrPassOn(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
        const QMutexLocker lock(&g_mutex);
        g_kept.append(QStringLiteral("%1 %2 %3")
                          .arg(double(g_clock.elapsed()) / 1000.0, 8, 'f', 3)
                          .arg(type == QtDebugMsg ? QLatin1Char('D') : QLatin1Char('I'))
                          .arg(message));
        return;
    }
    if (g_passOnTo)
        g_passOnTo(type, context, message);
}

} // namespace

JourneyLog::JourneyLog()
{
    const QMutexLocker lock(&g_mutex);
    g_kept.clear();
    g_clock.start();
    g_passOnTo = qInstallMessageHandler(keepOrPassOn);
}

JourneyLog::~JourneyLog()
{
    qInstallMessageHandler(g_passOnTo);
    const QMutexLocker lock(&g_mutex);
    g_passOnTo = nullptr;
    g_kept.clear();
}

QStringList JourneyLog::keptLines() const
{
    const QMutexLocker lock(&g_mutex);
    return g_kept;
}

void JourneyLog::print() const
{
    const QStringList lines = keptLines();
    std::fflush(stdout);
    std::fprintf(stdout, "journey: the app's debug and info lines (%lld):\n", static_cast<long long>(lines.size()));
    for (const QString& line : lines)
        std::fprintf(stdout, "  %s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace velmo::journey
