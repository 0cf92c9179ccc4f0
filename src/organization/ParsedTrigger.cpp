#include "organization/ParsedTrigger.h"

#include "organization/MarkdownLines.h"

#include <QRegularExpression>

namespace velmo {

namespace {

// Splits at the first separator, drops empty parts and trims the others.
QStringList splitOnce(const QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    const QStringList raw = at < 0 ? QStringList{text} : QStringList{text.left(at), text.mid(at + 1)};
    QStringList parts;
    for (const QString& part : raw) {
        if (!part.isEmpty())
            parts.append(trimBlanks(part));
    }
    return parts;
}

std::optional<ParsedTrigger> refused(trigger::Refusal* why, trigger::Refusal reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

// An AM or PM at `at`, right after the minutes: "PM", "pm", "p.m." or " P.M",
// after any run of horizontal blanks (locales print a no-break or a narrow
// no-break space there), ended by the text's end or by anything but a letter
// or digit ("9:30 Pacific" has none). The answer is the hours it adds: 12 for
// PM, 0 for AM.
std::optional<int> twelveHourOffset(const QString& text, qsizetype at)
{
    static const QRegularExpression marker(QStringLiteral("\\h*([ap])\\.?m\\.?(?![\\p{L}\\p{N}])"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = marker.match(text, at, QRegularExpression::NormalMatch,
                                                       QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).compare(QLatin1String("p"), Qt::CaseInsensitive) == 0 ? 12 : 0;
}

} // namespace

bool TriggerWindow::contains(int minuteOfDay) const
{
    if (!end)
        return minuteOfDay >= start;
    if (*end >= start)
        return minuteOfDay >= start && minuteOfDay < *end;
    return minuteOfDay >= start || minuteOfDay < *end;
}

ParsedTrigger ParsedTrigger::makeTimeOfDay(int hour, int minute)
{
    ParsedTrigger trigger;
    trigger.kind = Kind::timeOfDay;
    trigger.hour = hour;
    trigger.minute = minute;
    return trigger;
}

ParsedTrigger ParsedTrigger::makeInterval(double seconds, std::optional<TriggerWindow> window)
{
    ParsedTrigger trigger;
    trigger.kind = Kind::interval;
    trigger.intervalSeconds = seconds;
    trigger.window = window;
    return trigger;
}

namespace trigger {

std::optional<ParsedTrigger> parse(const std::optional<QString>& text, RoutineCadence cadence, Refusal* why)
{
    if (!text)
        return refused(why, Refusal::unreadable);
    const QString trimmed = trimBlanks(*text);
    if (trimmed.isEmpty())
        return refused(why, Refusal::unreadable);
    switch (cadence) {
    case RoutineCadence::daily:
    case RoutineCadence::weekly:
    case RoutineCadence::monthly:
        return parseTimeOfDay(trimmed, why);
    case RoutineCadence::continuous:
        return parseIntervalTrigger(trimmed.toLower(), why);
    case RoutineCadence::onDemand:
        return refused(why, Refusal::unreadable);
    }
    return refused(why, Refusal::unreadable);
}

std::optional<ParsedTrigger> parseTimeOfDay(const QString& text, Refusal* why)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return refused(why, Refusal::unreadable);
    bool hourOk = false;
    bool minuteOk = false;
    int hour = match.captured(1).toInt(&hourOk);
    const int minute = match.captured(2).toInt(&minuteOk);
    if (!hourOk || !minuteOk || minute < 0 || minute > 59)
        return refused(why, Refusal::unreadable);
    if (const std::optional<int> offset = twelveHourOffset(text, match.capturedEnd())) {
        if (hour < 1 || hour > 12)
            return refused(why, Refusal::twelveHourHourOutOfRange);
        hour = hour % 12 + *offset;
    }
    if (hour < 0 || hour > 23)
        return refused(why, Refusal::unreadable);
    return ParsedTrigger::makeTimeOfDay(hour, minute);
}

std::optional<double> parseInterval(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+\\.?\\d*)\\s*(m|min|h|hr|hour)s?$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    // "$" would also accept a final line feed; the whole text must match.
    if (!match.hasMatch() || match.capturedEnd() != text.size())
        return std::nullopt;
    bool ok = false;
    const double amount = match.captured(1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString unit = match.captured(2);
    const bool minutes = unit == QLatin1String("m") || unit == QLatin1String("min");
    return amount * (minutes ? 60.0 : 3600.0);
}

std::optional<ParsedTrigger> parseIntervalTrigger(const QString& lowerTrimmed, Refusal* why)
{
    QString text = lowerTrimmed;
    if (text.startsWith(QLatin1String("every ")))
        text = trimBlanks(text.mid(6));
    const QStringList parts = splitOnce(text, QLatin1Char('@'));
    if (parts.isEmpty())
        return refused(why, Refusal::unreadable);
    const auto seconds = parseInterval(parts.first());
    if (!seconds)
        return refused(why, Refusal::unreadable);
    if (parts.size() == 1)
        return ParsedTrigger::makeInterval(*seconds, std::nullopt);
    const auto window = parseWindow(parts.at(1), why);
    if (!window)
        return std::nullopt;
    return ParsedTrigger::makeInterval(*seconds, window);
}

std::optional<TriggerWindow> parseWindow(const QString& text, Refusal* why)
{
    const QStringList parts = splitOnce(text, QLatin1Char('-'));
    if (parts.isEmpty()) {
        if (why)
            *why = Refusal::unreadable;
        return std::nullopt;
    }
    const auto start = parseTimeOfDay(parts.first(), why);
    if (!start)
        return std::nullopt;
    TriggerWindow window{start->hour * 60 + start->minute, std::nullopt};
    if (parts.size() == 2) {
        const auto end = parseTimeOfDay(parts.at(1), why);
        if (!end)
            return std::nullopt;
        window.end = end->hour * 60 + end->minute;
    }
    return window;
}

} // namespace trigger
} // namespace velmo
