#pragma once
// The number of events in today's calendar day file of a project, read once and
// kept until the calendar reports a write or the day changes at midnight.
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace velmo {

class TodayEventCounter : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit TodayEventCounter(Clock clock = {}, QObject* parent = nullptr);

    // The folder whose "coordination/knowledge/calendar/events" holds the day files.
    void setProjectPath(const QString& path);
    int count();
    // The calendar storage wrote a day file.
    void invalidate();

    // "<project>/coordination/knowledge/calendar/events/<yyyy-MM-dd>.json"
    static QString dayFilePath(const QString& projectPath, const QDate& day);
    // The events of a day file; none when it is missing or does not decode.
    static std::optional<int> readEventCount(const QString& path);

signals:
    void countChanged();

private:
    void armMidnight();

    Clock m_clock;
    QString m_projectPath;
    std::optional<int> m_cached;
    QTimer m_midnight;
};

} // namespace velmo
