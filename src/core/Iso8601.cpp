#include "core/Iso8601.h"

#include <tuple>

namespace velmo {

namespace {

char16_t unitOf(QChar c) { return c.unicode(); }
char16_t unitOf(char c) { return uchar(c); }

// The value of `count` decimal digits at `at`, or -1 when one is not a digit.
template <typename Text>
int digitsAt(Text text, qsizetype at, int count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = unitOf(text[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The first three digits of a fraction as milliseconds (".5" is 500, ".1234"
// is 123), and where the digits end; nothing when no digit follows the dot.
std::optional<std::pair<int, qsizetype>> readFraction(QStringView text, qsizetype at)
{
    int ms = 0;
    int digits = 0;
    qsizetype end = at;
    for (; end < text.size() && text[end].unicode() >= u'0' && text[end].unicode() <= u'9'; ++end, ++digits) {
        if (digits < 3)
            ms = ms * 10 + (text[end].unicode() - u'0');
    }
    if (digits == 0)
        return std::nullopt;
    for (; digits < 3; ++digits)
        ms *= 10;
    return std::make_pair(ms, end);
}

// Seconds east of UTC of the zone filling the rest of the text ("Z" or
// "+hh:mm"), or nothing for any other text or an offset no zone has.
std::optional<int> readZoneOffset(QStringView zone)
{
    if (zone == u"Z")
        return 0;
    if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || zone[3] != u':')
        return std::nullopt;
    const int hours = digitsAt(zone, 1, 2);
    const int minutes = digitsAt(zone, 4, 2);
    if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
        return std::nullopt;
    const int sign = zone[0] == u'-' ? -1 : 1;
    return sign * (hours * 3600 + minutes * 60);
}

} // namespace

// Read by hand rather than by a regular expression: files and stores read
// thousands of these at a time.
std::optional<QDateTime> readIsoDateTime(QStringView text, IsoFraction fraction)
{
    // yyyy-MM-ddTHH:mm:ss, then the fraction and the zone
    if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    int ms = 0;
    qsizetype zoneAt = 19;
    if (text[19] == u'.') {
        if (fraction == IsoFraction::refused)
            return std::nullopt;
        const auto read = readFraction(text, 20);
        if (!read)
            return std::nullopt;
        std::tie(ms, zoneAt) = *read;
    }
    const std::optional<int> offset = readZoneOffset(text.mid(zoneAt));
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!offset || !date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime utc(date, time, Qt::UTC);
    return *offset == 0 ? utc : utc.addSecs(-*offset);
}

namespace {

template <typename Char>
void writeDigits(Char* out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = Char(char16_t(u'0' + value % 10));
}

} // namespace

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a date of the (proleptic) Gregorian calendar: the
// walk utcParts takes, run forwards.
qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// yyyy-MM-ddTHH:mm:ss.zzzZ, in UTF-16 or in UTF-8 bytes. The instant is
// worked out from the fields by hand rather than through QDate and QTime,
// whose calendar costs more than reading the text.
template <typename Text>
std::optional<QDateTime> storedDateTime(Text text)
{
    const auto at = [&](qsizetype i) { return unitOf(text[i]); };
    if (text.size() != 24 || at(4) != u'-' || at(7) != u'-' || at(10) != u'T' || at(13) != u':' || at(16) != u':'
        || at(19) != u'.' || at(23) != u'Z')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    const int ms = digitsAt(text, 20, 3);
    // A letter among the digits reads as -1; Qt's calendar has no year 0.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0)
        return std::nullopt;
    const qint64 msecOfDay = ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
    return QDateTime::fromMSecsSinceEpoch(daysFromCivil(year, month, day) * kMsecsPerDay + msecOfDay, Qt::UTC);
}

} // namespace

std::optional<QDateTime> readStoredDateTime(QStringView text)
{
    return storedDateTime(text);
}

std::optional<QDateTime> readStoredDateTime(QByteArrayView utf8)
{
    return storedDateTime(utf8);
}

namespace {

// The UTC calendar fields of an instant.
struct UtcParts {
    qint64 year;
    int month;
    int day;
    qint64 msecOfDay;

    // Four-digit years are written here; others go through Qt's formatter.
    bool hasFourDigitYear() const { return year >= 0 && year <= 9999; }
};

// The calendar date of the day count, computed from the milliseconds since
// the epoch (days from civil dates, run backwards) rather than through Qt's
// calendar, which costs more than the rest of the text.
UtcParts utcParts(const QDateTime& date)
{
    const qint64 msecs = date.toMSecsSinceEpoch();
    const qint64 days = msecs >= 0 ? msecs / kMsecsPerDay : (msecs - kMsecsPerDay + 1) / kMsecsPerDay;
    const qint64 shifted = days + 719468;
    const qint64 era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const qint64 dayOfEra = shifted - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day, msecs - days * kMsecsPerDay};
}

// yyyy-MM-ddTHH:mm:ss, then .zzz when asked, then Z: 20 or 24 characters.
template <typename Char>
void writeUtcText(Char* out, const UtcParts& parts, bool withMilliseconds)
{
    writeDigits(out, int(parts.year), 4);
    out[4] = Char(u'-');
    writeDigits(out + 5, parts.month, 2);
    out[7] = Char(u'-');
    writeDigits(out + 8, parts.day, 2);
    out[10] = Char(u'T');
    writeDigits(out + 11, int(parts.msecOfDay / 3600000), 2);
    out[13] = Char(u':');
    writeDigits(out + 14, int(parts.msecOfDay / 60000 % 60), 2);
    out[16] = Char(u':');
    writeDigits(out + 17, int(parts.msecOfDay / 1000 % 60), 2);
    if (withMilliseconds) {
        out[19] = Char(u'.');
        writeDigits(out + 20, int(parts.msecOfDay % 1000), 3);
    }
    out[withMilliseconds ? 23 : 19] = Char(u'Z');
}

QString utcText(const QDateTime& date, bool withMilliseconds)
{
    if (!date.isValid())
        return {};
    const UtcParts parts = utcParts(date);
    if (!parts.hasFourDigitYear())
        return date.toUTC().toString(withMilliseconds ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")
                                                      : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    QString text(withMilliseconds ? 24 : 20, Qt::Uninitialized);
    writeUtcText(text.data(), parts, withMilliseconds);
    return text;
}

} // namespace

QString isoDateTimeText(const QDateTime& date)
{
    return utcText(date, true);
}

QString isoDateTimeTextWholeSeconds(const QDateTime& date)
{
    return utcText(date, false);
}

void appendIsoDateTimeTextWholeSeconds(QByteArray& out, const QDateTime& date)
{
    if (!date.isValid())
        return;
    const UtcParts parts = utcParts(date);
    if (!parts.hasFourDigitYear()) {
        out += utcText(date, false).toUtf8();
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + 20);
    writeUtcText(out.data() + at, parts, false);
}

} // namespace velmo
