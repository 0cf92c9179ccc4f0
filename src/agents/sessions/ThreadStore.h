#pragma once
// The agent threads' side of the object store: a thread is one
// PersistedSession whose id is the thread's persistedId, its messages are
// PersistedMessages tied by sessionId, and each agent's last tool session is
// one PersistedAgentSession per (agent, provider, project). Every operation
// is a no-op without a context; store failures are returned to be logged.
#include "agents/providers/ConversationHistory.h"
#include "agents/sessions/thread/MessageEdits.h"
#include "persistence/ModelContext.h"
#include "persistence/PersistedAgentSession.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"
#include "persistence/PersistedWait.h"
#include <QPointer>

namespace velmo {

namespace test {
class SeedingThreadStore;
}

struct ThreadSnapshot {
    QString persistedId;
    QString title;
    QString agentId;
    QString projectPath;
    QList<RichMessage> messages;
    // The thread's own tool session ("" while it has none) and the tool that
    // named it; left as stored when absent.
    std::optional<QString> toolSessionId = std::nullopt;
    std::optional<QString> toolSessionProvider = std::nullopt;
    // The thread that waits for this one's answer; left as stored when absent.
    std::optional<QString> waitingCallerId = std::nullopt;
    // Made for a routine, a redirect or a chain step.
    bool isDispatched = false;
    // A turn is under way (sent, booting or running).
    bool turnOpen = false;
    // The thread's log of message edits and the revision `messages` stand
    // at: a save after one of the same thread looks only at the messages
    // changed since. Without it each message is compared with the store's
    // last copy of it.
    std::shared_ptr<const MessageEdits> edits = nullptr;
    quint64 revision = 0;
};

// A caller waiting for a child's report, as stored (see PersistedWait).
struct ThreadWait {
    QString childId;
    QString callerId;
    QString childName;
};

// What one save did, for its caller's log lines.
struct ThreadSaveReport {
    bool created = false;     // the thread record was new
    int insertedMessages = 0; // messages written for the first time
    bool complete = true;     // every change is written; false: a row limit left some for the next save
};

class ThreadStore {
public:
    // As many as a history text may hold: a restored thread tells its next
    // tool session what it told it before the restart.
    static constexpr int kRestoredMessageLimit = kHistoryMessageLimit;
    // A save's row limit that writes every change.
    static constexpr qsizetype kWholeSave = -1;

    explicit ThreadStore(ModelContext* context = nullptr) : m_context(context) {}
    ModelContext* context() const { return m_context; }
    void setContext(ModelContext* context)
    {
        m_context = context;
        m_written.clear();
        m_storedAsShown.clear();
    }

private:
    // Every write of a thread record, its messages and its agents' tool
    // sessions is private: only the session manager that owns the thread
    // makes them, so no other path (the chat, a title, the prune, the phone)
    // can file a thread beside its owner or under another workspace's path.
    friend class AgentSessionManager;
    // Tests lay out a store as an older build or another process left it.
    friend class test::SeedingThreadStore;

    // Upserts the thread record, inserts the messages it does not hold yet and
    // updates the stored ones to what the thread shows of them now (status,
    // blocks, cost, duration), all in one save; the stored messages a
    // compaction notice stands for (those it no longer shows, up to the first
    // it kept) are removed. `reopen` clears isArchived. With a row limit it
    // writes at most that many changed messages, the oldest first, and says
    // in the report whether any change is left: each such save is one
    // transaction, so the store holds the thread as a prefix of its changes.
    std::optional<StoreFailure> saveThread(const ThreadSnapshot& thread, bool reopen = false,
                                           ThreadSaveReport* report = nullptr, qsizetype rowLimit = kWholeSave);
    std::optional<StoreFailure> archive(const QString& persistedId);
    std::optional<StoreFailure> unarchive(const QString& persistedId);
    // Deletes the record and its messages.
    std::optional<StoreFailure> remove(const QString& persistedId);
    // ---- waits: the one stored relation between a caller and its children ----
    // The caller waits for the child's report from now on (a wait already
    // stored for the child is replaced).
    std::optional<StoreFailure> recordWait(const QString& childId, const QString& callerId, const QString& childName);
    // The child's report is in its caller's conversation, or nobody waits any more.
    std::optional<StoreFailure> endWait(const QString& childId);
    // Nobody waits for the caller's children any more: the caller was deleted.
    std::optional<StoreFailure> endWaitsFor(const QString& callerId);
    // Waits an older store noted on the child's record (waitingCallerId) become wait records.
    std::optional<StoreFailure> adoptNotedWaits();
    // Keeps a message in a stored thread that is not open (a report for a
    // caller that ended); its messages are otherwise left as they are.
    std::optional<StoreFailure> appendMessage(const QString& persistedId, const RichMessage& message);
    // The stored messages of those ids are marked sent: a held turn that went
    // to its agent.
    std::optional<StoreFailure> markSent(const QStringList& messageIds);

public:
    // ---- waits, as read: whom a child reports to, whom a caller waits for ----
    // Whom the child reports to.
    std::optional<ThreadWait> waitOf(const QString& childId) const;
    // Whose reports the caller waits for, in the order the tasks were given.
    QList<ThreadWait> waitsFor(const QString& callerId) const;
    // Every open wait, in the order the tasks were given.
    QList<ThreadWait> waits() const;
    std::shared_ptr<PersistedSession> session(const QString& persistedId) const;
    // Live records filed under any of the project paths, newest activity first.
    QList<std::shared_ptr<PersistedSession>> liveSessions(const QStringList& projectPaths) const;
    // Every path a thread record or a tool-session record is filed under.
    QStringList filedPaths() const;
    // Archived records filed under any of the project paths, newest first; a
    // search text filters by title, topic or agent id (any case).
    QList<std::shared_ptr<PersistedSession>> archivedSessions(const QStringList& projectPaths,
                                                             const std::optional<QString>& searchText,
                                                             int limit) const;
    // The records the query selects, newest first, narrowed by the search text as above.
    QList<std::shared_ptr<PersistedSession>> sessionsMatching(const Predicate& selected,
                                                             const std::optional<QString>& searchText,
                                                             int limit) const;
    // The latest stored messages of a thread, oldest first; undecodable ones
    // skipped. The store keeps what it read, as what it wrote.
    QList<RichMessage> latestMessages(const QString& persistedId, int limit = kRestoredMessageLimit) const;

    // agent id -> stored tool session id; of several rows the last met wins.
    QHash<QString, QString> agentSessionIds(const QString& provider, const QString& projectPath) const;

private:
    std::optional<StoreFailure> recordAgentSession(const QString& agentId, const QString& sessionId,
                                                   const QString& provider, const QString& projectPath);
    std::optional<StoreFailure> forgetAgentSession(const QString& agentId, const QString& provider,
                                                   const QString& projectPath);

    // Files the thread and tool-session records filed under any of `from`
    // under `to`. Of an agent's tool sessions for one provider the newest
    // stays, so that `to` holds one row per agent and provider.
    std::optional<StoreFailure> refile(const QStringList& from, const QString& to);
    // Notes a summary of the thread's conversation on its record, with its topic.
    std::optional<StoreFailure> setSummary(const QString& persistedId, const QString& summary, const QString& topic);

private:
    QPointer<ModelContext> m_context;
    // Per thread, each message as this store last read it, or wrote it for a
    // snapshot without a log of edits: a save looks up, encodes and writes
    // only the messages that differ (the first save after a restart writes
    // what changed in the messages the restart read). A thread's entries go
    // once a save of it leaves a mark below.
    mutable QHash<QString, QHash<QString, RichMessage>> m_written;
    // Per thread, how many of its first messages are stored as they showed
    // at a revision of its log of edits: the next save of that thread passes
    // over those the log says are unchanged since, without comparing them,
    // and keeps no copy of them. One save's mark; a failed save leaves none.
    struct StoredAsShown {
        std::shared_ptr<const MessageEdits> edits;
        quint64 revision = 0;
        qsizetype stored = 0;
    };
    QHash<QString, StoredAsShown> m_storedAsShown;
};

} // namespace velmo
