#include "memory/ui/MemoryDateText.h"

#include "core/LocaleDateFormat.h"

#include <QLocale>

namespace velmo {

QString shortDateTimeText(const QDateTime& time)
{
    const QLocale locale;
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // The short form of many locales keeps only two digits of the year.
    if (!dateFormat.contains(QLatin1String("yyyy")))
        dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), dateFormat) + QLatin1String(", ")
        + locale.toString(local.time(), shortTimeFormat(locale));
}

QString abbreviatedDateTimeText(const QDateTime& time)
{
    const QLocale locale;
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), abbreviatedDateFormat(locale)) + QLatin1Char(' ')
        + locale.toString(local.time(), shortTimeFormat(locale));
}

} // namespace velmo
