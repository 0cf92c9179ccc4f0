#include "provisioning/VersionCompare.h"

#include <QList>

namespace velmo {
namespace {

struct ParsedVersion {
    QList<qint64> numbers;
    bool prerelease = false;
};

// A piece counts only when it is an optional "+" and decimal digits that fit in 64 bits.
std::optional<qint64> strictNumber(const QString& piece)
{
    const QString digits = piece.startsWith(QLatin1Char('+')) ? piece.mid(1) : piece;
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

ParsedVersion parse(const QString& text)
{
    ParsedVersion parsed;
    const int dash = text.indexOf(QLatin1Char('-'));
    parsed.prerelease = dash >= 0;
    const QString base = parsed.prerelease ? text.left(dash) : text;
    for (const QString& piece : base.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (const auto number = strictNumber(piece))
            parsed.numbers.append(*number);
    }
    return parsed;
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const ParsedVersion left = parse(a);
    const ParsedVersion right = parse(b);
    const qsizetype length = std::max(left.numbers.size(), right.numbers.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 l = left.numbers.value(i, 0);
        const qint64 r = right.numbers.value(i, 0);
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (left.prerelease == right.prerelease)
        return 0;
    return left.prerelease ? -1 : 1;
}

} // namespace velmo
