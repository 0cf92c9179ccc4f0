#include "agents/sessions/ThreadStore.h"

#include <QSet>
#include <algorithm>

namespace velmo {

namespace {

Predicate agentSessionMatch(const QString& agentId, const QString& provider, const QString& projectPath)
{
    return Predicate::equals("agentId", agentId) && Predicate::equals("provider", provider)
        && Predicate::equals("projectPath", projectPath);
}

Predicate filedUnderAny(const QStringList& projectPaths)
{
    QVariantList values;
    for (const QString& path : projectPaths)
        values.append(path);
    return Predicate::in("projectPath", values);
}

using StoredRows = QHash<QString, std::shared_ptr<PersistedMessage>>;

// The stored rows of those messages' ids, whichever thread holds them, asked
// in batches that stay within SQLite's bound on one statement's values.
Result<StoredRows, StoreFailure> storedRows(ModelContext* context, const QList<const RichMessage*>& messages)
{
    constexpr qsizetype kBatch = 500;
    StoredRows rows;
    for (qsizetype first = 0; first < messages.size(); first += kBatch) {
        QVariantList ids;
        for (qsizetype i = first; i < std::min(messages.size(), first + kBatch); ++i)
            ids.append(messages[i]->id);
        auto found = context->fetch<PersistedMessage>(FetchDescriptor{Predicate::in("id", ids), {}, {}});
        if (!found)
            return found.error();
        for (const auto& row : found.value())
            rows.insert(row->id(), row);
    }
    return rows;
}

} // namespace

std::shared_ptr<PersistedSession> ThreadStore::session(const QString& persistedId) const
{
    if (!m_context)
        return {};
    auto found = m_context->fetchFirst<PersistedSession>(Predicate::equals("id", persistedId));
    return found ? found.value() : nullptr;
}

std::optional<StoreFailure> ThreadStore::saveThread(const ThreadSnapshot& thread, bool reopen,
                                                    ThreadSaveReport* report, qsizetype rowLimit)
{
    if (!m_context)
        return std::nullopt;
    ThreadSaveReport done;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto record = session(thread.persistedId);
    if (!record) {
        done.created = true;
        record = PersistedSession::create(thread.persistedId, now, thread.title, 0, std::nullopt, std::nullopt, {},
                                          thread.projectPath);
        m_context->insert(record);
    }
    record->setLastActivityAt(now);
    record->setTitle(thread.title);
    record->setAgentId(thread.agentId);
    record->setProjectPath(thread.projectPath);
    if (thread.toolSessionId) {
        record->setToolSessionId(thread.toolSessionId);
        record->setToolSessionProvider(thread.toolSessionProvider);
    }
    if (thread.waitingCallerId)
        record->setWaitingCallerId(thread.waitingCallerId);
    if (thread.isDispatched)
        record->setIsDispatched(true);
    record->setTurnOpen(thread.turnOpen);
    if (reopen && record->isArchived())
        record->setIsArchived(false);

    // The record counts its messages as every save and append leaves it, so a
    // save counts only the rows it adds and removes, never the whole thread.
    qint64 count = record->messageCount();
    // The instant of the first message the last compaction kept: the parts of
    // one answer share theirs, so a cut may fall among messages of that instant.
    std::optional<QDateTime> compactedUpTo;
    bool compactionWritten = false;
    // The messages as this store last read or wrote them, where it keeps them.
    const auto written = m_written.find(thread.persistedId);
    // Only what changed since the rows were last written is looked up and
    // written: a save costs what changed, not what the thread holds. The
    // start the thread's log says is unchanged since the last save's mark is
    // stored as it shows.
    qsizetype unchanged = 0;
    if (const StoredAsShown mark = m_storedAsShown.take(thread.persistedId);
        mark.edits && mark.edits == thread.edits && thread.revision >= mark.revision)
        unchanged = std::min({mark.stored, mark.edits->firstChangeSince(mark.revision), thread.messages.size()});
    // Where this save stops: past it the messages wait for the next save.
    qsizetype storedUpTo = thread.messages.size();
    QList<const RichMessage*> changed;
    for (qsizetype i = unchanged; i < thread.messages.size(); ++i) {
        const RichMessage& message = thread.messages[i];
        const bool notice = message.isCompactionNotice();
        if (notice)
            compactedUpTo = i + 1 < thread.messages.size() ? thread.messages[i + 1].timestamp : message.timestamp;
        if (written != m_written.end())
            if (const auto last = written->constFind(message.id); last != written->cend() && *last == message)
                continue;
        // Past the limit the rest waits for the next save: what this one
        // writes is the thread's oldest changes, in order.
        if (changed.size() == rowLimit) {
            done.complete = false;
            storedUpTo = i;
            break;
        }
        changed.append(&message);
        compactionWritten = compactionWritten || notice;
    }
    auto rows = storedRows(m_context, changed);
    if (!rows)
        return rows.error();
    StoredRows& stored = rows.value();
    QList<const RichMessage*> writing;
    for (const RichMessage* message : std::as_const(changed)) {
        // A stored message takes what the thread shows of it now.
        if (const auto row = stored.constFind(message->id); row != stored.cend()) {
            // Message ids are unique store-wide; one known elsewhere is left alone.
            if (row.value()->sessionId() != thread.persistedId)
                continue;
            row.value()->takeShownValues(*message);
        } else {
            auto persisted = PersistedMessage::fromRichMessage(*message);
            persisted->setSessionId(thread.persistedId);
            m_context->insert(persisted);
            stored.insert(message->id, persisted);
            ++count;
            ++done.insertedMessages;
        }
        writing.append(message);
    }
    // What a compaction removed goes from the store when its notice is
    // written: every message of the thread it no longer shows from before the
    // cut, also those a restart never loaded; what it kept stays, whatever its instant.
    if (compactedUpTo && compactionWritten) {
        auto before = m_context->fetch<PersistedMessage>(FetchDescriptor{
            Predicate::equals("sessionId", thread.persistedId) && Predicate::lessOrEqual("timestamp", *compactedUpTo), {}, {}});
        if (!before)
            return before.error();
        QSet<QString> shown;
        for (const RichMessage& message : thread.messages)
            shown.insert(message.id);
        for (const auto& row : before.value())
            if (!shown.contains(row->id())) {
                m_context->remove(row);
                if (written != m_written.end())
                    written->remove(row->id());
                --count;
            }
    }
    record->setMessageCount(count);
    if (report)
        *report = done;
    if (auto failure = m_context->save()) {
        m_written.remove(thread.persistedId); // unknown what the rows hold now: the next save writes them all
        return failure;
    }
    if (thread.edits) {
        // The mark stands for every message up to where this save stopped.
        m_storedAsShown.insert(thread.persistedId, StoredAsShown{thread.edits, thread.revision, storedUpTo});
        m_written.remove(thread.persistedId);
    } else {
        QHash<QString, RichMessage>& kept = m_written[thread.persistedId];
        for (const RichMessage* message : std::as_const(writing))
            kept.insert(message->id, *message);
    }
    return std::nullopt;
}

std::optional<StoreFailure> ThreadStore::archive(const QString& persistedId)
{
    auto record = session(persistedId);
    if (!record)
        return std::nullopt;
    // An archived thread is rarely saved again: its next save compares every message.
    m_written.remove(persistedId);
    m_storedAsShown.remove(persistedId);
    record->setIsArchived(true);
    return m_context->save();
}

std::optional<StoreFailure> ThreadStore::unarchive(const QString& persistedId)
{
    auto record = session(persistedId);
    if (!record)
        return std::nullopt;
    record->setIsArchived(false);
    return m_context->save();
}

std::optional<StoreFailure> ThreadStore::setSummary(const QString& persistedId, const QString& summary,
                                                    const QString& topic)
{
    auto record = session(persistedId);
    if (!record)
        return std::nullopt;
    record->setSummary(summary);
    record->setTopic(topic);
    return m_context->save();
}

std::optional<StoreFailure> ThreadStore::remove(const QString& persistedId)
{
    if (!m_context)
        return std::nullopt;
    m_written.remove(persistedId);
    m_storedAsShown.remove(persistedId);
    // The messages are tied by sessionId alone, so they go explicitly.
    auto messages = m_context->removeAll(PersistedMessage::modelSchema().className, Predicate::equals("sessionId", persistedId));
    if (!messages)
        return messages.error();
    auto sessions = m_context->removeAll(PersistedSession::modelSchema().className, Predicate::equals("id", persistedId));
    if (!sessions)
        return sessions.error();
    return m_context->save();
}

namespace {

ThreadWait waitFrom(const PersistedWait& row)
{
    return ThreadWait{row.childId(), row.callerId(), row.childName()};
}

const QList<SortDescriptor> kGivenOrder{SortDescriptor{"givenOrder", true}};

std::optional<StoreFailure> removeWaits(ModelContext* context, const Predicate& which)
{
    if (!context)
        return std::nullopt;
    auto removed = context->removeAll(PersistedWait::modelSchema().className, which);
    if (!removed)
        return removed.error();
    return removed.value() > 0 ? context->save() : std::nullopt;
}

} // namespace

std::optional<StoreFailure> ThreadStore::recordWait(const QString& childId, const QString& callerId,
                                                    const QString& childName)
{
    if (!m_context)
        return std::nullopt;
    auto last = m_context->fetchFirst<PersistedWait>(Predicate(), {SortDescriptor{"givenOrder", false}});
    if (!last)
        return last.error();
    const qint64 order = last.value() ? last.value()->givenOrder() + 1 : 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto stored = m_context->fetchFirst<PersistedWait>(Predicate::equals("childId", childId));
    if (!stored)
        return stored.error();
    if (auto row = stored.value()) {
        row->setCallerId(callerId);
        row->setChildName(childName);
        row->setGivenAt(now);
        row->setGivenOrder(order);
    } else {
        m_context->insert(PersistedWait::create(childId, callerId, childName, now, order));
    }
    return m_context->save();
}

std::optional<StoreFailure> ThreadStore::endWait(const QString& childId)
{
    return removeWaits(m_context, Predicate::equals("childId", childId));
}

std::optional<StoreFailure> ThreadStore::endWaitsFor(const QString& callerId)
{
    return removeWaits(m_context, Predicate::equals("callerId", callerId));
}

std::optional<ThreadWait> ThreadStore::waitOf(const QString& childId) const
{
    if (!m_context)
        return std::nullopt;
    auto found = m_context->fetchFirst<PersistedWait>(Predicate::equals("childId", childId));
    if (!found || !found.value())
        return std::nullopt;
    return waitFrom(*found.value());
}

QList<ThreadWait> ThreadStore::waitsFor(const QString& callerId) const
{
    QList<ThreadWait> waits;
    if (!m_context)
        return waits;
    auto found = m_context->fetch<PersistedWait>(FetchDescriptor{Predicate::equals("callerId", callerId), kGivenOrder, {}});
    if (found)
        for (const auto& row : found.value())
            waits.append(waitFrom(*row));
    return waits;
}

QList<ThreadWait> ThreadStore::waits() const
{
    QList<ThreadWait> waits;
    if (!m_context)
        return waits;
    auto found = m_context->fetch<PersistedWait>(FetchDescriptor{Predicate(), kGivenOrder, {}});
    if (found)
        for (const auto& row : found.value())
            waits.append(waitFrom(*row));
    return waits;
}

std::optional<StoreFailure> ThreadStore::adoptNotedWaits()
{
    if (!m_context)
        return std::nullopt;
    auto noted = m_context->fetch<PersistedSession>(FetchDescriptor{Predicate::isNotNull("waitingCallerId"), {}, {}});
    if (!noted)
        return noted.error();
    for (const auto& record : noted.value()) {
        const QString name = record->agentId().value_or(QString()).section(QLatin1Char('/'), -1);
        if (auto failure = recordWait(record->id(), *record->waitingCallerId(), name))
            return failure;
        record->setWaitingCallerId(std::nullopt);
    }
    return m_context->save();
}

std::optional<StoreFailure> ThreadStore::appendMessage(const QString& persistedId, const RichMessage& message)
{
    auto record = session(persistedId);
    if (!record)
        return std::nullopt;
    auto persisted = PersistedMessage::fromRichMessage(message);
    persisted->setSessionId(persistedId);
    m_context->insert(persisted);
    record->setMessageCount(record->messageCount() + 1);
    return m_context->save();
}

std::optional<StoreFailure> ThreadStore::markSent(const QStringList& messageIds)
{
    if (!m_context || messageIds.isEmpty())
        return std::nullopt;
    const QString sent = rawValue(MessageStatus::completed);
    // Those messages are stored otherwise than the store last wrote them. A
    // thread that shows them marks them sent itself first, an edit its next
    // save writes.
    for (auto& written : m_written)
        for (const QString& id : messageIds)
            written.remove(id);
    for (const QString& id : messageIds) {
        auto found = m_context->fetchFirst<PersistedMessage>(Predicate::equals("id", id));
        if (!found)
            return found.error();
        if (found.value())
            found.value()->setStatus(sent);
    }
    return m_context->save();
}

QList<std::shared_ptr<PersistedSession>> ThreadStore::liveSessions(const QStringList& projectPaths) const
{
    if (!m_context)
        return {};
    auto found = m_context->fetch<PersistedSession>(FetchDescriptor{
        Predicate::equals("isArchived", false) && filedUnderAny(projectPaths),
        {SortDescriptor{"lastActivityAt", false}}, {}});
    return found ? found.value() : QList<std::shared_ptr<PersistedSession>>{};
}

QStringList ThreadStore::filedPaths() const
{
    QStringList paths;
    if (!m_context)
        return paths;
    if (auto threads = m_context->fetch<PersistedSession>(FetchDescriptor{{}, {}, {}}))
        for (const auto& record : threads.value())
            paths.append(record->projectPath());
    if (auto sessions = m_context->fetch<PersistedAgentSession>(FetchDescriptor{{}, {}, {}}))
        for (const auto& row : sessions.value())
            paths.append(row->projectPath());
    paths.removeDuplicates();
    return paths;
}

QList<std::shared_ptr<PersistedSession>> ThreadStore::archivedSessions(const QStringList& projectPaths,
                                                                      const std::optional<QString>& searchText,
                                                                      int limit) const
{
    return sessionsMatching(Predicate::equals("isArchived", true) && filedUnderAny(projectPaths), searchText, limit);
}

QList<std::shared_ptr<PersistedSession>> ThreadStore::sessionsMatching(const Predicate& selected,
                                                                      const std::optional<QString>& searchText,
                                                                      int limit) const
{
    if (!m_context || limit <= 0)
        return {};
    Predicate predicate = selected;
    const QString search = searchText.value_or(QString()).trimmed();
    if (!search.isEmpty())
        predicate = predicate
            && (Predicate::contains("title", search) || Predicate::contains("topic", search)
                || Predicate::contains("agentId", search));
    auto found = m_context->fetch<PersistedSession>(FetchDescriptor{predicate, {SortDescriptor{"lastActivityAt", false}}, limit});
    return found ? found.value() : QList<std::shared_ptr<PersistedSession>>{};
}

QList<RichMessage> ThreadStore::latestMessages(const QString& persistedId, int limit) const
{
    if (!m_context)
        return {};
    auto found = m_context->fetch<PersistedMessage>(FetchDescriptor{
        Predicate::equals("sessionId", persistedId), {SortDescriptor{"timestamp", false}}, limit});
    if (!found)
        return {};
    // The newest come first, those of one instant in the order they were
    // stored (the parts of one answer share theirs): oldest first, that order kept.
    auto rows = found.value();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->timestamp() < b->timestamp(); });
    QList<RichMessage> messages;
    QHash<QString, RichMessage>& written = m_written[persistedId];
    for (const auto& row : rows)
        if (auto message = row->toRichMessage()) {
            messages.append(*message);
            written.insert(message->id, *message);
        }
    return messages;
}

QHash<QString, QString> ThreadStore::agentSessionIds(const QString& provider, const QString& projectPath) const
{
    QHash<QString, QString> ids;
    if (!m_context)
        return ids;
    auto found = m_context->fetch<PersistedAgentSession>(FetchDescriptor{
        Predicate::equals("provider", provider) && Predicate::equals("projectPath", projectPath), {}, {}});
    if (found)
        for (const auto& row : found.value())
            ids.insert(row->agentId(), row->sessionId());
    return ids;
}

std::optional<StoreFailure> ThreadStore::recordAgentSession(const QString& agentId, const QString& sessionId,
                                                            const QString& provider, const QString& projectPath)
{
    if (!m_context)
        return std::nullopt;
    auto found = m_context->fetchFirst<PersistedAgentSession>(agentSessionMatch(agentId, provider, projectPath));
    if (!found)
        return found.error();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (auto row = found.value()) {
        row->setSessionId(sessionId);
        row->setLastActiveAt(now);
    } else {
        m_context->insert(PersistedAgentSession::create(agentId, sessionId, provider, now, 0, projectPath));
    }
    return m_context->save();
}

std::optional<StoreFailure> ThreadStore::forgetAgentSession(const QString& agentId, const QString& provider,
                                                            const QString& projectPath)
{
    if (!m_context)
        return std::nullopt;
    auto found = m_context->fetchFirst<PersistedAgentSession>(agentSessionMatch(agentId, provider, projectPath));
    if (!found)
        return found.error();
    if (!found.value())
        return std::nullopt;
    m_context->remove(found.value());
    return m_context->save();
}

std::optional<StoreFailure> ThreadStore::refile(const QStringList& from, const QString& to)
{
    if (!m_context || from.isEmpty())
        return std::nullopt;
    auto threads = m_context->fetch<PersistedSession>(FetchDescriptor{filedUnderAny(from), {}, {}});
    if (!threads)
        return threads.error();
    auto sessions = m_context->fetch<PersistedAgentSession>(FetchDescriptor{filedUnderAny(from), {}, {}});
    if (!sessions)
        return sessions.error();
    if (threads.value().isEmpty() && sessions.value().isEmpty())
        return std::nullopt;
    for (const auto& record : threads.value())
        record->setProjectPath(to);
    // Per agent and provider, the row `to` keeps: one stored there already, else the first moved.
    QHash<QPair<QString, QString>, std::shared_ptr<PersistedAgentSession>> keptRows;
    for (const auto& row : sessions.value()) {
        const QPair<QString, QString> key{row->agentId(), row->provider()};
        auto kept = keptRows.value(key);
        if (!kept) {
            auto stored = m_context->fetchFirst<PersistedAgentSession>(agentSessionMatch(key.first, key.second, to));
            if (!stored)
                return stored.error();
            if (!stored.value()) {
                row->setProjectPath(to);
                keptRows.insert(key, row);
                continue;
            }
            kept = stored.value();
            keptRows.insert(key, kept);
        }
        if (kept->lastActiveAt() < row->lastActiveAt()) {
            kept->setSessionId(row->sessionId());
            kept->setLastActiveAt(row->lastActiveAt());
        }
        m_context->remove(row);
    }
    return m_context->save();
}

} // namespace velmo
