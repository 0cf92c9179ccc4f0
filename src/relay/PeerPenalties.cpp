#include "relay/PeerPenalties.h"

#include <algorithm>
#include <iterator>

namespace velmo {

QString peerNetwork(const QHostAddress& address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QHostAddress(ipv4).toString();
    Q_IPV6ADDR bytes = address.toIPv6Address();
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

QString penaltyKey(const QHostAddress& address)
{
    return address.isLoopback() ? QStringLiteral("loopback") : peerNetwork(address);
}

PeerPenalties::Entry& PeerPenalties::entryFor(const QString& address, const QDateTime& now)
{
    forgetEnded(now);
    const auto found = m_entries.find(address);
    if (found != m_entries.end())
        return *found;
    const Entry fresh{now, std::min(m_startMs, kLongestMs), 0};
    if (m_entries.size() < kMaxAddresses)
        return *m_entries.insert(address, fresh);
    if (!m_shared)
        m_shared = fresh;
    return *m_shared;
}

const PeerPenalties::Entry* PeerPenalties::findEntry(const QString& address) const
{
    const auto found = m_entries.constFind(address);
    if (found != m_entries.constEnd())
        return &*found;
    return m_shared ? &*m_shared : nullptr;
}

std::optional<int> PeerPenalties::strike(const QString& address, const QDateTime& now, int strikeLimit)
{
    Entry& entry = entryFor(address, now);
    // Past the table, each wrong token is one of many networks': they all wait at once.
    const bool shared = m_shared && &entry == &*m_shared;
    if (++entry.strikes < (shared ? 1 : strikeLimit)) {
        entry.until = std::max(entry.until, now);
        return std::nullopt;
    }
    return penalize(address, now);
}

int PeerPenalties::penalize(const QString& address, const QDateTime& now)
{
    Entry& entry = entryFor(address, now);
    const int penalty = entry.nextMs;
    entry = {now.addMSecs(penalty), penalty > kLongestMs / 2 ? kLongestMs : penalty * 2, 0};
    return penalty;
}

bool PeerPenalties::isPenalized(const QString& address, const QDateTime& now) const
{
    const Entry* entry = findEntry(address);
    return entry && now < entry->until;
}

void PeerPenalties::forgetEnded(const QDateTime& now)
{
    const QDateTime cutoff = now.addMSecs(-qint64(kForgetAfterMs));
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->until <= cutoff ? m_entries.erase(it) : std::next(it);
    if (m_shared && m_shared->until <= cutoff)
        m_shared.reset();
}

} // namespace velmo
