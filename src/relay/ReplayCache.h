#pragma once
// Signed cloud requests accepted in the last 120 s, keyed by (device, id), so
// one phone's id never blocks another's. Bounded: when full, a new request is
// refused as a replay rather than letting the cache grow.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

class ReplayCache {
public:
    static constexpr qint64 kWindowSeconds = 120;
    static constexpr int kCapacity = 10000;

    explicit ReplayCache(int capacity = kCapacity) : m_capacity(capacity) {}

    // True when the request may run (and records it); false for a replay or a full cache.
    bool admit(const QString& deviceId, const QString& requestId, const QDateTime& now);
    int size() const { return int(m_order.size()); }

private:
    void prune(const QDateTime& now);

    struct Entry {
        QString key;
        QDateTime at;
    };
    int m_capacity;
    QHash<QString, QDateTime> m_seen;
    QList<Entry> m_order;
};

// The request time of a signed request: a date, "T", a time to the second and a
// zone (Z or ±hh:mm); a fraction or a missing zone fails.
std::optional<QDateTime> parseRelayTimestamp(const QString& text);
// Strictly less than 60 s from `now`, either way.
bool isFreshTimestamp(const QDateTime& at, const QDateTime& now);

} // namespace velmo
