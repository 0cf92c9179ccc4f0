#include "relay/PeerPenalties.h"

#include <algorithm>
#include <iterator>

namespace velmo {

std::optional<int> PeerPenalties::strike(const QString& address, const QDateTime& now, int strikeLimit)
{
    forgetEnded(now);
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

} // namespace velmo
