#pragma once
// Networks (see peerNetwork) whose waiting connections went without ever
// showing the connection token: displaced, turned away, timed out or closed.
// The first time only marks the network; each later time makes it wait before
// its next connection is let in, 1 s and twice as long each time, up to a
// minute. Connections that come during a wait are closed at once and count
// for nothing. Until it first waits, a network has a claim on a seat in the
// waiting room (WaitingRoom): a phone displaced once gets in on its next try.
// A network is forgotten when a phone signs in from it, or five minutes after
// its last mark. The table holds a fixed number of networks; once it is full,
// every network without an entry of its own shares one, marked by each of
// them, so that drawing a new network for each connection starts nothing
// fresh: the crowd past the table waits, longer each time, as one network.
// A network a phone signed in from (the last few) never shares it: it keeps
// a record of its own, so such a crowd never makes a phone that signed in
// this run wait for the crowd's sake, and its own idle connections still do.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

class PeerCooldowns {
public:
    static constexpr int kFirstWaitMs = 1000;
    static constexpr int kLongestWaitMs = 60 * 1000;
    static constexpr qint64 kForgetAfterMs = 5 * 60 * 1000;
    static constexpr int kMaxNetworks = 4096;
    static constexpr int kSignedInNetworks = 16;

    explicit PeerCooldowns(int firstWaitMs = kFirstWaitMs) : m_firstWaitMs(firstWaitMs) {}
    void setFirstWaitMs(int ms) { m_firstWaitMs = ms; }
    // One more connection of the network went without trying a token.
    void mark(const QString& network, qint64 nowMs);
    // A phone signed in from the network.
    void forget(const QString& network);
    bool isWaiting(const QString& network, qint64 nowMs) const;
    // Whether the network has not had to wait lately, as far as the table can tell.
    bool hasSeatClaim(const QString& network, qint64 nowMs) const;
    // Whether one of the network's connections went without the token lately.
    bool wentIdleBefore(const QString& network, qint64 nowMs) const { return current(network, nowMs) != nullptr; }
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        qint64 markedMs = 0;
        qint64 untilMs = 0;
        int nextMs = 0; // 0: marked once, no wait yet
    };

    const Entry* current(const QString& network, qint64 nowMs) const;
    void forgetStale(qint64 nowMs);
    void markEntry(Entry& entry, qint64 nowMs) const;

    int m_firstWaitMs;
    QHash<QString, Entry> m_entries;
    // Every network that found the table full.
    std::optional<Entry> m_shared;
    // Networks a phone signed in from, the latest last.
    QStringList m_signedIn;
};

} // namespace velmo
