#pragma once
// Wrong connection tokens counted per peer address, over all its connections:
// every `strikeLimit` of them refuse the address for a while, each penalty
// doubling the one before, up to an hour; an address whose last wrong token
// or wait ended an hour ago or more starts over, its entry dropped. A peer
// that draws a new address for each guess is held to a fixed number of
// entries: the one whose wait ended first makes way.
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace velmo {

// Whom a peer's wrong tokens count against: its address, except that every
// loopback address (127.0.0.0/8, ::1) is this one machine, whose users could
// otherwise draw a fresh source address for each guess.
QString penaltyKey(const QHostAddress& address);

class PeerPenalties {
public:
    static constexpr int kStartMs = 5000;
    static constexpr int kLongestMs = 60 * 60 * 1000;
    // After a wait has ended this long, the address is forgotten.
    static constexpr int kForgetAfterMs = kLongestMs;
    static constexpr int kMaxAddresses = 4096;

    explicit PeerPenalties(int startMs = kStartMs) : m_startMs(startMs) {}

    void setStartMs(int ms) { m_startMs = ms; }
    // Counts one wrong token from the address; at the limit, penalizes it from
    // `now` and answers how long it waits, in ms.
    std::optional<int> strike(const QString& address, const QDateTime& now, int strikeLimit);
    // Penalizes the address from `now`; answers how long it waits, in ms.
    int penalize(const QString& address, const QDateTime& now);
    bool isPenalized(const QString& address, const QDateTime& now) const;
    int size() const { return int(m_entries.size()); }

private:
    void forgetEnded(const QDateTime& now);
    void makeRoomFor(const QString& address);

    struct Entry {
        QDateTime until; // the last wrong token while not waiting
        int nextMs = 0;
        int strikes = 0;
    };
    int m_startMs;
    QHash<QString, Entry> m_entries;
};

} // namespace velmo
