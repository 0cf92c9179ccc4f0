#include "relay/PeerPenalties.h"

#include <algorithm>
#include <iterator>

namespace velmo {

QString penaltyKey(const QHostAddress& address)
{
    return address.isLoopback() ? QStringLiteral("loopback") : address.toString();
}

std::optional<int> PeerPenalties::strike(const QString& address, const QDateTime& now, int strikeLimit)
{
    forgetEnded(now);
    makeRoomFor(address);
    auto found = m_entries.find(address);
    if (found == m_entries.end())
        found = m_entries.insert(address, {now, std::min(m_startMs, kLongestMs), 0});
    if (++found->strikes < strikeLimit) {
        found->until = std::max(found->until, now);
        return std::nullopt;
    }
    return penalize(address, now);
}

int PeerPenalties::penalize(const QString& address, const QDateTime& now)
{
    forgetEnded(now);
    makeRoomFor(address);
    const auto found = m_entries.constFind(address);
    const int penalty = found != m_entries.constEnd() ? found->nextMs : std::min(m_startMs, kLongestMs);
    m_entries.insert(address, {now.addMSecs(penalty), penalty > kLongestMs / 2 ? kLongestMs : penalty * 2, 0});
    return penalty;
}

bool PeerPenalties::isPenalized(const QString& address, const QDateTime& now) const
{
    const auto found = m_entries.constFind(address);
    return found != m_entries.constEnd() && now < found->until;
}

void PeerPenalties::forgetEnded(const QDateTime& now)
{
    const QDateTime cutoff = now.addMSecs(-qint64(kForgetAfterMs));
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->until <= cutoff ? m_entries.erase(it) : std::next(it);
}

void PeerPenalties::makeRoomFor(const QString& address)
{
    if (m_entries.size() < kMaxAddresses || m_entries.contains(address))
        return;
    const auto endedFirst = std::min_element(m_entries.begin(), m_entries.end(),
                                             [](const Entry& a, const Entry& b) { return a.until < b.until; });
    m_entries.erase(endedFirst);
}

} // namespace velmo
