#pragma once
// The one highlighter of the app: highlight.js with the atom-one-dark colours,
// run off the GUI thread (a Node worker process, or a script engine when Node
// is missing or keeps failing), with the latest 128 results kept in memory.
#include "rendering/highlight/CodeHighlighter.h"
#include "rendering/highlight/HighlighterSetup.h"

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <memory>

namespace velmo {

class HighlightWorker;

// Code and normalised language; equal keys have equal texts, not just equal hashes.
struct HighlightKey {
    QString language;
    QString code;

    bool operator==(const HighlightKey&) const = default;
};
size_t qHash(const HighlightKey& key, size_t seed = 0) noexcept;

// One request in flight; every caller asking for the same key waits on it.
class PendingHighlight : public QObject {
    Q_OBJECT
public:
    HighlightedCode result;
signals:
    void done();
};

class SyntaxHighlighterService final : public QObject, public CodeHighlighter {
    Q_OBJECT
public:
    static constexpr int kCacheLimit = 128;

    explicit SyntaxHighlighterService(const HighlighterSetup& setup = HighlighterSetup::installed(),
                                      QObject* parent = nullptr);
    ~SyntaxHighlighterService() override;

    // Call on the service's thread; the answer arrives there. The work itself
    // runs on the highlighter thread, one request at a time, in order.
    QCoro::Task<HighlightedCode> highlight(QString code, QString language) override;
    // Safe from any thread.
    std::optional<HighlightedCode> cached(const QString& code, const QString& language) const override;

private:
    std::optional<HighlightedCode> lookup(const HighlightKey& key) const;
    void dispatch(const HighlightKey& key);
    void deliver(const HighlightKey& key, const HighlightedCode& result, bool cacheable);

    std::unique_ptr<HighlightWorker> m_worker;
    QThread m_thread;
    QObject* m_threadContext = nullptr; // lives on m_thread; requests are posted to it
    mutable QMutex m_cacheMutex;
    mutable QCache<HighlightKey, HighlightedCode> m_cache{kCacheLimit};
    QHash<HighlightKey, std::shared_ptr<PendingHighlight>> m_pending;
};

} // namespace velmo
