#include "calendar/ui/CalendarEventEditor.h"

#include "calendar/CalendarWallClock.h"

#include <QLocale>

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

void CalendarEventEditor::setStartAt(const QDate& day, int hour, int minute)
{
    if (day.isValid() && QTime::isValid(hour, minute, 0))
        setStart(wallClockTime(day, QTime(hour, minute)));
}

void CalendarEventEditor::setEndAt(const QDate& day, int hour, int minute)
{
    if (day.isValid() && QTime::isValid(hour, minute, 0))
        setEnd(wallClockTime(day, QTime(hour, minute)));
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
    const QLocale locale;
    const QString format = QStringLiteral("MMM d, ") + locale.timeFormat(QLocale::ShortFormat);
    return locale.toString(m_event.start.toLocalTime(), format) + QStringLiteral(" - ")
        + locale.toString(m_event.end.toLocalTime(), format);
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
