#include "calendar/ui/CalendarEventEditor.h"

#include "calendar/CalendarWallClock.h"
#include "calendar/ui/CalendarPeriod.h"

namespace velmo {

namespace {
std::optional<QString> absentWhenEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

CalendarEventEditor::CalendarEventEditor(const CalendarEvent& event, Mode mode, QObject* parent)
    : QObject(parent)
    , m_original(event)
    , m_event(event)
    , m_mode(mode)
    , m_participantsText(event.participants.join(QStringLiteral(", ")))
    , m_tagsText(event.tags.join(QStringLiteral(", ")))
{
}

QString CalendarEventEditor::heading() const
{
    return m_mode == Create ? QStringLiteral("New Event") : m_event.title;
}

void CalendarEventEditor::setTitle(const QString& title)
{
    m_event.title = title;
    emit changed();
}

void CalendarEventEditor::setStart(const QDateTime& start)
{
    m_event.start = start;
    emit changed();
}

void CalendarEventEditor::setEnd(const QDateTime& end)
{
    m_event.end = end;
    emit changed();
}

void CalendarEventEditor::setStartAt(int year, int month, int day, int hour, int minute)
{
    if (QDate::isValid(year, month, day) && QTime::isValid(hour, minute, 0))
        setStart(wallClockTime(QDate(year, month, day), QTime(hour, minute)));
}

void CalendarEventEditor::setEndAt(int year, int month, int day, int hour, int minute)
{
    if (QDate::isValid(year, month, day) && QTime::isValid(hour, minute, 0))
        setEnd(wallClockTime(QDate(year, month, day), QTime(hour, minute)));
}

void CalendarEventEditor::setTopic(const QString& topic)
{
    m_event.topic = absentWhenEmpty(topic);
    emit changed();
}

void CalendarEventEditor::setNotes(const QString& notes)
{
    m_event.notes = absentWhenEmpty(notes);
    emit changed();
}

QString CalendarEventEditor::validationMessage() const
{
    if (m_mode == ReadOnly)
        return QStringLiteral("This event cannot be edited");
    if (m_event.title.isEmpty())
        return QStringLiteral("Give the event a title");
    if (m_event.end < m_event.start)
        return QStringLiteral("The end is before the start");
    return {};
}

QString CalendarEventEditor::timeText() const
{
    return CalendarPeriod::dayTimeText(m_event.start) + QStringLiteral(" - ") + CalendarPeriod::dayTimeText(m_event.end);
}

QString CalendarEventEditor::startText() const
{
    return CalendarPeriod::fieldText(m_event.start);
}

QString CalendarEventEditor::endText() const
{
    return CalendarPeriod::fieldText(m_event.end);
}

CalendarEvent CalendarEventEditor::finished(const QDateTime& now) const
{
    CalendarEvent event = m_event;
    event.participants = splitCommaList(m_participantsText);
    event.tags = splitCommaList(m_tagsText);
    event.durationMinutes = event.start.secsTo(event.end) / 60;
    event.updatedAt = now;
    return event;
}

QStringList CalendarEventEditor::splitCommaList(const QString& text)
{
    QStringList pieces;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        qsizetype from = 0;
        qsizetype to = piece.size();
        while (from < to && (piece[from] == QLatin1Char(' ') || piece[from] == QLatin1Char('\t')))
            ++from;
        while (to > from && (piece[to - 1] == QLatin1Char(' ') || piece[to - 1] == QLatin1Char('\t')))
            --to;
        if (to > from)
            pieces.append(piece.mid(from, to - from));
    }
    return pieces;
}

} // namespace velmo
