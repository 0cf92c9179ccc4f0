#include "core/LocaleDateFormat.h"

#include <QRegularExpression>

namespace velmo {

QString abbreviatedDateFormat(const QLocale& locale)
{
    static const QRegularExpression weekday(QStringLiteral("d{3,4}[,.\\s]*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

QString dayMonthFormat(const QLocale& locale)
{
    static const QRegularExpression year(QStringLiteral("[,.\\s]*y+(\\s*'[^']*')?[^dMy']*"));
    return abbreviatedDateFormat(locale).remove(year).trimmed();
}

QString shortTimeFormat(const QLocale& locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

} // namespace velmo
