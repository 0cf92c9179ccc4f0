#include "organization/ui/TodayEventCounter.h"

#include "calendar/CalendarCodec.h"

#include <QFile>

namespace velmo {

TodayEventCounter::TodayEventCounter(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, [this] {
        invalidate();
        armMidnight();
    });
    armMidnight();
}

void TodayEventCounter::setProjectPath(const QString& path)
{
    if (path == m_projectPath)
        return;
    m_projectPath = path;
    invalidate();
}

int TodayEventCounter::count()
{
    if (!m_cached) {
        m_cached = m_projectPath.isEmpty()
                       ? 0
                       : readEventCount(dayFilePath(m_projectPath, m_clock().date())).value_or(0);
    }
    return *m_cached;
}

void TodayEventCounter::invalidate()
{
    m_cached.reset();
    emit countChanged();
}

void TodayEventCounter::armMidnight()
{
    const QDateTime now = m_clock();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    m_midnight.start(int(std::clamp<qint64>(now.msecsTo(next) + 50, 1000, 24 * 3600 * 1000)));
}

QString TodayEventCounter::dayFilePath(const QString& projectPath, const QDate& day)
{
    return projectPath + QStringLiteral("/coordination/knowledge/calendar/events/")
           + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json");
}

std::optional<int> TodayEventCounter::readEventCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 8 * 1024 * 1024)
        return std::nullopt;
    // Read as the calendar reads it: a file it cannot decode counts nothing.
    const auto day = CalendarCodec::decodeDayFile(file.readAll());
    if (!day)
        return std::nullopt;
    return int(day.value().events.size());
}

} // namespace velmo
