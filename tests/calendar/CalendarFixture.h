#pragma once
// Small calendar records and files for the tests.
#include "calendar/CalendarCodec.h"
#include <QFile>
#include <QDir>

namespace velmo::test {

inline QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

inline CalendarEvent makeEvent(const QString& id, const QDateTime& start, int minutes = 30)
{
    CalendarEvent e;
    e.id = id;
    e.title = QStringLiteral("Event ") + id;
    e.start = start;
    e.end = start.addSecs(minutes * 60);
    e.durationMinutes = minutes;
    e.source = CalendarEventSource::agent;
    e.status = CalendarEventStatus::proposed;
    e.createdAt = utc("2025-03-01T08:00:00.000Z");
    e.updatedAt = e.createdAt;
    return e;
}

inline QByteArray eventJson(const QString& id, const QString& start, const QString& extra = {})
{
    return QStringLiteral(R"({"id":"%1","title":"T","start":"%2","end":"%2","duration_minutes":0,
"participants":[],"tags":[],"source":"agent","status":"proposed",
"created_at":"2025-03-01T08:00:00Z","updated_at":"2025-03-01T08:00:00Z"%3})")
        .arg(id, start, extra)
        .toUtf8();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace velmo::test
