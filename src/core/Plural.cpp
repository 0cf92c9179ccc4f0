#include "core/Plural.h"

namespace velmo {

QString countedNoun(qint64 count, const QString& singular, const QString& plural)
{
    QString noun = singular;
    if (count != 1)
        noun = plural.isEmpty() ? singular + QLatin1Char('s') : plural;
    return QString::number(count) + QLatin1Char(' ') + noun;
}

} // namespace velmo
