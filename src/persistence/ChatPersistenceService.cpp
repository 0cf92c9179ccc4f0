#include "persistence/ChatPersistenceService.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "persistence/PersistedMessage.h"

#include <QTextBoundaryFinder>

namespace velmo {

namespace {

constexpr int kTopicLength = 40;

QString firstGraphemes(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    while (taken < count && finder.toNextBoundary() >= 0)
        ++taken;
    return taken < count ? text : text.left(finder.position());
}

} // namespace

ChatPersistenceSettings ChatPersistenceSettings::read(const SettingsStore& settings)
{
    ChatPersistenceSettings s;
    s.persistChats = settings.boolValue(QStringLiteral("persistChats"), true);
    const qint64 limit = settings.intValue(QStringLiteral("chatCutoffLimit"), 0);
    s.chatCutoffLimit = limit == 0 ? 10 : limit;
    s.enableAutoSummarization = settings.boolValue(QStringLiteral("enableAutoSummarization"), true);
    s.selectedProvider = settings.stringValue(QStringLiteral("selectedAIProvider")) == QLatin1String("codex")
        ? AIProvider::codex : AIProvider::claude;
    return s;
}

ChatPersistenceService::ChatPersistenceService(ModelContext& context, std::function<ChatPersistenceSettings()> settings,
                                               ConversationSummarizer summarizer)
    : m_context(context), m_settings(std::move(settings)), m_summarizer(std::move(summarizer))
{
}

QCoro::Task<> ChatPersistenceService::pruneSessionsIfNeeded(PrunedThreadsOwner& owner, QStringList inUse)
{
    if (!m_settings().persistChats)
        co_return;
    const QList<std::shared_ptr<PersistedSession>> sessions = owner.liveThreads();
    const qint64 count = sessions.size();
    const qint64 limit = m_settings().chatCutoffLimit;
    if (count <= limit)
        co_return;
    logDebug(chat) << QStringLiteral("persistence: Pruning required: %1 active sessions (limit: %2)").arg(count).arg(limit);
    // A thread in use or at work stays, counted within the limit: a prune
    // ends its thread for good, and the user's own would end under the text
    // just written, a running turn would be cut off, a report lost.
    QList<std::shared_ptr<PersistedSession>> candidates;
    for (const auto& session : sessions)
        if (!inUse.contains(session->id()) && owner.isIdle(session->id()))
            candidates.append(session);
    // A negative limit archives every other thread, as 0 does. Each is archived
    // at once, so an overlapping prune neither counts nor summarises it again.
    const qint64 keep = std::max<qint64>(0, limit - (count - candidates.size()));
    const QList<std::shared_ptr<PersistedSession>> pruned = candidates.mid(keep);
    for (const auto& session : pruned) {
        logDebug(chat) << QStringLiteral("persistence: Archiving session: ") + session->title().value_or(session->id());
        owner.archivePruned(session->id());
    }
    if (!m_settings().enableAutoSummarization)
        co_return;
    const QPointer<QObject> alive = owner.asObject();
    for (const auto& session : pruned) {
        const std::optional<QString> summary = co_await generateSummary(session);
        if (!alive)
            co_return;
        // A run that made no summary stores none: the thread is listed by its title.
        if (summary)
            owner.noteSummary(session->id(), *summary, extractTopic(*summary));
    }
}

QString ChatPersistenceService::conversationText(const PersistedSession& session) const
{
    auto messages = m_context.fetch<PersistedMessage>(FetchDescriptor{
        Predicate::equals(QStringLiteral("sessionId"), session.id()), {{QStringLiteral("timestamp"), true}}, std::nullopt});
    QStringList lines;
    for (const auto& stored : messages ? messages.value() : QList<std::shared_ptr<PersistedMessage>>{}) {
        const auto message = stored->toRichMessage();
        if (!message)
            continue;
        const QString speaker = message->role == MessageRole::user ? QStringLiteral("User: ") : QStringLiteral("Agent: ");
        lines.append(speaker + message->textContent());
    }
    return lines.join(QLatin1Char('\n'));
}

QString ChatPersistenceService::summaryPrompt(const QString& conversation)
{
    return QStringLiteral("Please summarize the following conversation in 3 bullet points. Focus on the main topic, "
                          "key decisions, and any unresolved tasks. Respond ONLY with the Markdown bullet points."
                          "\n\nCONVERSATION:\n")
        + conversation;
}

QCoro::Task<std::optional<QString>> ChatPersistenceService::generateSummary(std::shared_ptr<PersistedSession> session)
{
    logDebug(chat) << QStringLiteral("persistence: Generating summary for %1...").arg(session->id());
    const QString conversation = conversationText(*session);
    if (conversation.isEmpty()) {
        std::optional<QString> empty = QStringLiteral("Empty conversation");
        co_return empty;
    }
    if (!m_summarizer) {
        logError(chat) << QStringLiteral("persistence: Summarization failed: no agent tool runner");
        co_return std::nullopt;
    }
    const SummaryRun run = co_await m_summarizer(m_settings().selectedProvider, summaryPrompt(conversation));
    if (!run.started) {
        logError(chat) << QStringLiteral("persistence: Summarization failed: ") + run.errorMessage;
        co_return std::nullopt;
    }
    if (run.answer.isEmpty()) {
        logWarning(chat) << QStringLiteral("persistence: Summarization failed: the agent tool answered nothing");
        co_return std::nullopt;
    }
    std::optional<QString> summary = run.answer;
    co_return summary;
}

QString ChatPersistenceService::extractTopic(const QString& summary)
{
    for (const QString& piece : summary.split(QLatin1Char('\n'))) {
        if (piece.trimmed().isEmpty())
            continue;
        QString topic = piece;
        topic.remove(QLatin1Char('*'));
        topic.remove(QLatin1Char('-'));
        return firstGraphemes(topic.trimmed(), kTopicLength);
    }
    return QStringLiteral("General Conversation");
}

} // namespace velmo
