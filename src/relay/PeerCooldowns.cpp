#include "relay/PeerCooldowns.h"

#include <algorithm>
#include <iterator>

namespace velmo {

const PeerCooldowns::Entry* PeerCooldowns::current(const QString& network, qint64 nowMs) const
{
    const auto found = m_entries.constFind(network);
    const Entry* entry = found != m_entries.constEnd() ? &*found
                         : m_shared && !m_signedIn.contains(network) ? &*m_shared
                                                                     : nullptr;
    if (!entry || nowMs - entry->markedMs >= kForgetAfterMs)
        return nullptr;
    return entry;
}

void PeerCooldowns::mark(const QString& network, qint64 nowMs)
{
    auto found = m_entries.find(network);
    if (found != m_entries.end() && nowMs - found->markedMs >= kForgetAfterMs) {
        m_entries.erase(found);
        found = m_entries.end();
    }
    if (found != m_entries.end()) {
        markEntry(*found, nowMs);
        return;
    }
    if (m_entries.size() >= kMaxNetworks)
        forgetStale(nowMs);
    if (m_entries.size() < kMaxNetworks || m_signedIn.contains(network)) {
        m_entries.insert(network, Entry{nowMs, nowMs, 0});
        return;
    }
    if (m_shared && nowMs - m_shared->markedMs >= kForgetAfterMs)
        m_shared.reset();
    if (!m_shared)
        m_shared = Entry{nowMs, nowMs, 0};
    else
        markEntry(*m_shared, nowMs);
}

void PeerCooldowns::forget(const QString& network)
{
    m_entries.remove(network);
    m_signedIn.removeAll(network);
    m_signedIn.append(network);
    while (m_signedIn.size() > kSignedInNetworks)
        m_signedIn.removeFirst();
}

void PeerCooldowns::markEntry(Entry& entry, qint64 nowMs) const
{
    const int waitMs = entry.nextMs == 0 ? std::min(m_firstWaitMs, kLongestWaitMs) : entry.nextMs;
    entry = Entry{nowMs, nowMs + waitMs, std::min(waitMs * 2, kLongestWaitMs)};
}

bool PeerCooldowns::isWaiting(const QString& network, qint64 nowMs) const
{
    const Entry* entry = current(network, nowMs);
    return entry && nowMs < entry->untilMs;
}

bool PeerCooldowns::hasSeatClaim(const QString& network, qint64 nowMs) const
{
    const Entry* entry = current(network, nowMs);
    return !entry || entry->nextMs == 0;
}

void PeerCooldowns::forgetStale(qint64 nowMs)
{
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = nowMs - it->markedMs >= kForgetAfterMs ? m_entries.erase(it) : std::next(it);
}

} // namespace velmo
