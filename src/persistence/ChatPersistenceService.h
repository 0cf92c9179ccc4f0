#pragma once
// Keeps a workspace's live (not archived) stored chat threads at or under the
// user's limit: the threads with the oldest activity, but those in use, are
// archived, each then summarised by a one-shot run of the selected agent tool
// when automatic summarization is on. It writes nothing itself: the threads' owner ends and
// archives each thread and notes its summary. Nothing is ever deleted here.
#include "model/AIProvider.h"
#include "persistence/ModelContext.h"
#include "persistence/PersistedSession.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace velmo {

class SettingsStore;

struct ChatPersistenceSettings {
    bool persistChats = true;
    qint64 chatCutoffLimit = 10;
    bool enableAutoSummarization = true;
    AIProvider selectedProvider = AIProvider::claude;

    // The user-defaults keys and defaults ("chatCutoffLimit" 0 reads as 10).
    static ChatPersistenceSettings read(const SettingsStore& settings);
};

// What a one-shot summary run answered: the agent's text, or that it could
// not start or be sent the prompt.
struct SummaryRun {
    bool started = false;
    QString answer;       // the assistant texts joined with nothing between them
    QString errorMessage; // when not started
};

// Runs one prompt through the agent tool without tools, for one turn, with
// stdin from the null device and a time-out. The app wires the agent tools'
// one-shot runner here.
using ConversationSummarizer = std::function<QCoro::Task<SummaryRun>(AIProvider provider, QString prompt)>;

// The one writer of a workspace's threads (its session manager), which the
// prune asks for every read and write of them.
class PrunedThreadsOwner {
public:
    virtual ~PrunedThreadsOwner() = default;
    // Gone with its workspace: a summary that arrives later is dropped.
    virtual QObject* asObject() = 0;
    // The workspace's live stored threads, most recent activity first.
    virtual QList<std::shared_ptr<PersistedSession>> liveThreads() const = 0;
    // Ends the thread for good, archived, with a reason a user can read; a
    // thread in use (a turn running, a report owed or awaited) stays: false.
    virtual bool archivePruned(const QString& persistedId) = 0;
    virtual void noteSummary(const QString& persistedId, const QString& summary, const QString& topic) = 0;
};

class ChatPersistenceService {
public:
    ChatPersistenceService(ModelContext& context, std::function<ChatPersistenceSettings()> settings,
                           ConversationSummarizer summarizer);

    // The threads `inUse` (by id) are never archived here; they count within the limit.
    QCoro::Task<> pruneSessionsIfNeeded(PrunedThreadsOwner& owner, QStringList inUse = {});
    // The thread's summary, or none when the run could not make one (the tool
    // did not start or answered nothing): a failure is logged, never stored
    // as the thread's summary or topic.
    QCoro::Task<std::optional<QString>> generateSummary(std::shared_ptr<PersistedSession> session);

    // "User: "/"Agent: " lines of the thread's stored messages, oldest first.
    QString conversationText(const PersistedSession& session) const;
    static QString summaryPrompt(const QString& conversation);
    static QString extractTopic(const QString& summary);

private:
    ModelContext& m_context;
    std::function<ChatPersistenceSettings()> m_settings;
    ConversationSummarizer m_summarizer;
};

} // namespace velmo
