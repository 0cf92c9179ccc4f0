#include "core/Iso8601.h"

#include <QRegularExpression>

namespace velmo {

namespace {

// The capture groups of the form below, in order.
enum class IsoPart { year = 1, month, day, hour, minute, second, fraction, zone, offsetSign, offsetHours, offsetMinutes };

QStringView isoPart(const QRegularExpressionMatch& match, IsoPart part)
{
    return match.capturedView(int(part));
}

const QRegularExpression& internetDateTimeForm()
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?"
        "(Z|([+-])([0-9]{2}):([0-9]{2}))")));
    return form;
}

// The first three fraction digits as milliseconds: ".5" is 500, ".1234" is 123.
int isoFractionMilliseconds(QStringView digits)
{
    return digits.left(3).toString().leftJustified(3, QLatin1Char('0')).toInt();
}

// Seconds east of UTC, or nothing for an offset no zone has.
std::optional<int> isoOffsetSeconds(const QRegularExpressionMatch& match)
{
    if (isoPart(match, IsoPart::zone) == u"Z")
        return 0;
    const int hours = isoPart(match, IsoPart::offsetHours).toInt();
    const int minutes = isoPart(match, IsoPart::offsetMinutes).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int sign = isoPart(match, IsoPart::offsetSign) == u"-" ? -1 : 1;
    return sign * (hours * 3600 + minutes * 60);
}

} // namespace

std::optional<QDateTime> readIsoDateTime(QStringView text, IsoFraction fraction)
{
    const QRegularExpressionMatch match = internetDateTimeForm().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QStringView fractionDigits = isoPart(match, IsoPart::fraction);
    if (!fractionDigits.isEmpty() && fraction == IsoFraction::refused)
        return std::nullopt;
    const auto number = [&](IsoPart part) { return isoPart(match, part).toInt(); };
    const QDate date(number(IsoPart::year), number(IsoPart::month), number(IsoPart::day));
    const int ms = fractionDigits.isEmpty() ? 0 : isoFractionMilliseconds(fractionDigits);
    const QTime time(number(IsoPart::hour), number(IsoPart::minute), number(IsoPart::second), ms);
    const std::optional<int> offset = isoOffsetSeconds(match);
    if (!date.isValid() || !time.isValid() || !offset)
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).addSecs(-*offset);
}

QString isoDateTimeText(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString isoDateTimeTextWholeSeconds(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace velmo
