#include "memory/ui/MemoryTimeTexts.h"

#include "memory/ui/MemoryDateText.h"

#include <QLocale>
#include <QTimeZone>

namespace velmo {
namespace {

int localOffsetAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
}

// Every time of the span reads as the same local minute or second.
bool isOneLocalSpan(qint64 span, qint64 spanMs)
{
    const qint64 start = span * spanMs;
    const int offset = localOffsetAt(start);
    return offset % (spanMs / 1000) == 0 && localOffsetAt(start + spanMs - 1) == offset;
}

} // namespace

MemoryTimeTexts::MemoryTimeTexts()
{
    const QLocale locale;
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    m_conventions = (locale.name() + u' ' + format + u' ').toUtf8() + QTimeZone::systemTimeZoneId();
    if (!format.contains(u'z') && !format.contains(u't'))
        m_spanMs = format.contains(u's') ? 1000 : 60 * 1000;
}

QString MemoryTimeTexts::text(const QDateTime& time)
{
    if (m_spanMs == 0 || !time.isValid())
        return abbreviatedDateTimeText(time);
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 span = ms / m_spanMs - (ms % m_spanMs < 0 ? 1 : 0);
    if (m_span == span)
        return m_text;
    QString text = abbreviatedDateTimeText(time);
    if (isOneLocalSpan(span, m_spanMs)) {
        m_span = span;
        m_text = text;
    } else {
        m_span.reset();
    }
    return text;
}

} // namespace velmo
