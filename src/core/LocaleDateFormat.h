#pragma once
// Date and time formats taken from the locale's own, so that word order and
// month names agree: the abbreviated date is the long date without its
// weekday and with its month shortened ("MMM d, yyyy" in US English,
// "d. MMM yyyy" in German), and times never show seconds.
#include <QLocale>
#include <QString>

namespace velmo {

QString abbreviatedDateFormat(const QLocale& locale);
// The abbreviated date without its year: "MMM d", "d. MMM".
QString dayMonthFormat(const QLocale& locale);
QString shortTimeFormat(const QLocale& locale);

} // namespace velmo
