#include "relay/ReplayCache.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace velmo {

bool ReplayCache::admit(const QString& deviceId, const QString& requestId, const QDateTime& now)
{
    prune(now);
    // The device id's length prefix keeps ("a", "bc") and ("ab", "c") apart.
    const QString key = QString::number(deviceId.size()) + QLatin1Char(':') + deviceId + requestId;
    if (m_seen.contains(key) || m_order.size() >= m_capacity)
        return false;
    m_seen.insert(key, now);
    m_order.append({key, now});
    return true;
}

void ReplayCache::prune(const QDateTime& now)
{
    const QDateTime cutoff = now.addSecs(-kWindowSeconds);
    qsizetype drop = 0;
    while (drop < m_order.size() && m_order.at(drop).at < cutoff) {
        m_seen.remove(m_order.at(drop).key);
        ++drop;
    }
    m_order.remove(0, drop);
}

std::optional<QDateTime> parseRelayTimestamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|([+-])(\\d{2}):(\\d{2}))$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (match.captured(7) != QLatin1String("Z")) {
        const int hours = match.captured(9).toInt();
        const int minutes = match.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offset)).toUTC();
}

bool isFreshTimestamp(const QDateTime& at, const QDateTime& now)
{
    return qAbs(at.msecsTo(now)) < 60 * 1000;
}

} // namespace velmo
