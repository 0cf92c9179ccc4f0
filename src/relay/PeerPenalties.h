#pragma once
// Wrong connection tokens counted per peer network, over all its connections:
// every `strikeLimit` of them refuse the network for a while, each penalty
// doubling the one before, up to an hour; a network whose last wrong token
// or wait ended an hour ago or more starts over, its entry dropped. The table
// holds a fixed number of networks; once it is full, every network without an
// entry of its own shares one, where each wrong token starts the next wait, so
// that a guesser drawing a new network for each guess meets longer waits than
// one that keeps its address.
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace velmo {

// The network a peer belongs to: an IPv4 address (also when it comes mapped
// into IPv6) or an IPv6 address's /64, the least a single host can hold.
QString peerNetwork(const QHostAddress& address);
// Whom a peer's wrong tokens count against: its network, except that every
// loopback address (127.0.0.0/8, ::1) is this one machine, whose users could
// otherwise draw a fresh source address for each guess.
QString penaltyKey(const QHostAddress& address);

class PeerPenalties {
public:
    static constexpr int kStartMs = 5000;
    static constexpr int kLongestMs = 60 * 60 * 1000;
    // After a wait has ended this long, the network is forgotten.
    static constexpr int kForgetAfterMs = kLongestMs;
    static constexpr int kMaxAddresses = 4096;

    explicit PeerPenalties(int startMs = kStartMs) : m_startMs(startMs) {}

    void setStartMs(int ms) { m_startMs = ms; }
    // Counts one wrong token from the network; at the limit, penalizes it from
    // `now` and answers how long it waits, in ms.
    std::optional<int> strike(const QString& address, const QDateTime& now, int strikeLimit);
    // Penalizes the network from `now`; answers how long it waits, in ms.
    int penalize(const QString& address, const QDateTime& now);
    bool isPenalized(const QString& address, const QDateTime& now) const;
    // Entries of their own, the shared one not counted.
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        QDateTime until; // the last wrong token while not waiting
        int nextMs = 0;
        int strikes = 0;
    };

    void forgetEnded(const QDateTime& now);
    // The network's own entry, a new one while there is room, else the shared one.
    Entry& entryFor(const QString& address, const QDateTime& now);
    const Entry* findEntry(const QString& address) const;

    int m_startMs;
    QHash<QString, Entry> m_entries;
    // Every network that found the table full.
    std::optional<Entry> m_shared;
};

} // namespace velmo
