#pragma once
// How long a peer address that sent wrong connection tokens is refused: each
// penalty doubles the one before, up to an hour, and an address whose wait
// ended an hour ago or more starts over, its entry dropped.
#include <QDateTime>
#include <QHash>
#include <QString>

namespace velmo {

class PeerPenalties {
public:
    static constexpr int kStartMs = 5000;
    static constexpr int kLongestMs = 60 * 60 * 1000;
    // After a wait has ended this long, the address is forgotten.
    static constexpr int kForgetAfterMs = kLongestMs;

    explicit PeerPenalties(int startMs = kStartMs) : m_startMs(startMs) {}

    void setStartMs(int ms) { m_startMs = ms; }
    // Penalizes the address from `now`; answers how long it waits, in ms.
    int penalize(const QString& address, const QDateTime& now);
    bool isPenalized(const QString& address, const QDateTime& now) const;
    int size() const { return int(m_entries.size()); }

private:
    void forgetEnded(const QDateTime& now);

    struct Entry {
        QDateTime until;
        int nextMs = 0;
    };
    int m_startMs;
    QHash<QString, Entry> m_entries;
};

} // namespace velmo
