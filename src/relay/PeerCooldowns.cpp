#include "relay/PeerCooldowns.h"

#include <algorithm>
#include <iterator>

namespace velmo {

const PeerCooldowns::Entry* PeerCooldowns::current(const QString& network, qint64 nowMs) const
{
    const auto found = m_entries.constFind(network);
    if (found == m_entries.constEnd() || nowMs - found->markedMs >= kForgetAfterMs)
        return nullptr;
    return &*found;
}

void PeerCooldowns::mark(const QString& network, qint64 nowMs)
{
    auto found = m_entries.find(network);
    if (found != m_entries.end() && nowMs - found->markedMs >= kForgetAfterMs) {
        m_entries.erase(found);
        found = m_entries.end();
    }
    if (found == m_entries.end()) {
        if (m_entries.size() >= kMaxNetworks)
            forgetStale(nowMs);
        if (m_entries.size() < kMaxNetworks)
            m_entries.insert(network, Entry{nowMs, nowMs, 0});
        return;
    }
    const int waitMs = found->nextMs == 0 ? std::min(m_firstWaitMs, kLongestWaitMs) : found->nextMs;
    *found = Entry{nowMs, nowMs + waitMs, std::min(waitMs * 2, kLongestWaitMs)};
}

bool PeerCooldowns::isWaiting(const QString& network, qint64 nowMs) const
{
    const Entry* entry = current(network, nowMs);
    return entry && nowMs < entry->untilMs;
}

bool PeerCooldowns::hasSeatClaim(const QString& network, qint64 nowMs) const
{
    const Entry* entry = current(network, nowMs);
    return entry ? entry->nextMs == 0 : m_entries.size() < kMaxNetworks;
}

void PeerCooldowns::forgetStale(qint64 nowMs)
{
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = nowMs - it->markedMs >= kForgetAfterMs ? m_entries.erase(it) : std::next(it);
}

} // namespace velmo
