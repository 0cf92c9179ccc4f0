#include "sidebar/ArchivedChatsModel.h"

#include "agents/sessions/AgentSessionManager.h"
#include "persistence/ModelContext.h"
#include "platform/TextMetrics.h"

#include <QLocale>

namespace velmo {

ArchivedChatsModel::ArchivedChatsModel(const SidebarServices* services, QObject* parent)
    : QAbstractListModel(parent)
    , m_services(services)
{
}

void ArchivedChatsModel::setContext(ModelContext* context)
{
    if (m_context == context)
        return;
    if (m_context)
        disconnect(m_context, nullptr, this, nullptr);
    m_context = context;
    if (m_context)
        connect(m_context, &ModelContext::didSave, this, [this](const QStringList& classes) {
            if (classes.contains(PersistedSession::modelSchema().className))
                reload();
        });
    reload();
}

void ArchivedChatsModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    reload();
}

QString ArchivedChatsModel::emptyText() const
{
    return m_projectCount > 0 ? QStringLiteral("No matches found.") : QStringLiteral("No archived chats yet.");
}

QList<ArchivedChatsModel::Record> ArchivedChatsModel::fetchArchived() const
{
    if (!m_context)
        return {};
    const AgentSessionManager* manager = m_services->manager;
    const Predicate candidates = manager ? manager->threadPaths().offered() : Predicate::equals("isArchived", true);
    auto found = m_context->fetch<PersistedSession>(FetchDescriptor{candidates, {SortDescriptor{"lastActivityAt", false}}, {}});
    return found ? found.value() : QList<Record>{};
}

// The records the workspace offers, as /resume lists them, not every other workspace's.
QList<ArchivedChatsModel::Record> ArchivedChatsModel::projectRecords(const QList<Record>& all) const
{
    const AgentSessionManager* manager = m_services->manager;
    if (!manager)
        return all;
    QList<Record> mine;
    for (const Record& record : all)
        if (manager->offers(*record))
            mine.append(record);
    return mine;
}

bool ArchivedChatsModel::matchesSearch(const PersistedSession& session) const
{
    if (m_searchText.isEmpty())
        return true;
    const auto holds = [this](const std::optional<QString>& field) {
        return field && field->contains(m_searchText, Qt::CaseInsensitive);
    };
    return holds(session.title()) || holds(session.topic()) || holds(session.agentId());
}

void ArchivedChatsModel::reload()
{
    const QList<Record> project = projectRecords(fetchArchived());
    QList<Record> shown;
    for (const Record& record : project)
        if (matchesSearch(*record))
            shown.append(record);
    const bool countsMoved = m_projectCount != project.size() || count() != shown.size();
    m_projectCount = static_cast<int>(project.size());
    applyRows(shown);
    if (countsMoved)
        emit countsChanged();
}

// Row removes, moves and inserts keyed by record id, then every kept row redrawn.
void ArchivedChatsModel::applyRows(const QList<Record>& records)
{
    const auto listed = [&records](const QString& id) {
        return std::any_of(records.cbegin(), records.cend(), [&id](const Record& r) { return r->id() == id; });
    };
    for (int i = count() - 1; i >= 0; --i) {
        if (listed(m_rows[i]->id()))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }
    for (int i = 0; i < records.size(); ++i) {
        if (i < count() && m_rows[i]->id() == records[i]->id()) {
            m_rows[i] = records[i];
            continue;
        }
        const int from = rowOf(records[i]->id());
        if (from > i) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, records[i]);
            endMoveRows();
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(m_rows.begin() + i, records[i]);
            endInsertRows();
        }
    }
    if (!m_rows.empty())
        emit dataChanged(index(0), index(count() - 1));
}

int ArchivedChatsModel::rowOf(const QString& sessionId) const
{
    for (int i = 0; i < count(); ++i)
        if (m_rows[i]->id() == sessionId)
            return i;
    return -1;
}

ArchivedChatsModel::Record ArchivedChatsModel::recordOf(const QString& sessionId) const
{
    const int row = rowOf(sessionId);
    return row >= 0 ? m_rows[row] : nullptr;
}

bool ArchivedChatsModel::isAgentMissing(const PersistedSession& session) const
{
    const AgentSessionManager* manager = m_services->manager;
    if (!manager)
        return false;
    const std::optional<QString> agentId = session.agentId();
    // The app's own Assistant, of a workspace that had no organization yet (a
    // thread made before any folder), is no agent that went: its thread goes
    // on with the organization's default agent.
    if (agentId == AgentSessionManager::defaultAssistantId())
        return false;
    return !agentId || !manager->agent(*agentId);
}

void ArchivedChatsModel::restore(const QString& sessionId)
{
    AgentSessionManager* manager = m_services->manager;
    const Record record = recordOf(sessionId);
    if (!manager || !record)
        return;
    manager->restoreArchivedSession(record);
    reload();
}

void ArchivedChatsModel::deletePermanently(const QString& sessionId)
{
    AgentSessionManager* manager = m_services->manager;
    const Record record = recordOf(sessionId);
    if (!manager || !record)
        return;
    manager->deleteArchivedSession(record);
    reload();
}

QString ArchivedChatsModel::titleOf(const PersistedSession& session)
{
    // Shown on one line, whatever a stored text holds.
    if (const auto topic = session.topic())
        return oneLine(*topic);
    if (const auto title = session.title())
        return oneLine(*title);
    return QStringLiteral("Untitled Thread");
}

QString ArchivedChatsModel::agentLabel(const std::optional<QString>& agentId)
{
    if (!agentId)
        return {};
    return agentId->section(QLatin1Char('/'), -1).toUpper();
}

int ArchivedChatsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ArchivedChatsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PersistedSession& session = *m_rows[index.row()];
    switch (role) {
    case SessionIdRole:
        return session.id();
    case TitleRole:
        return titleOf(session);
    case DateTextRole:
        return QLocale().toString(session.lastActivityAt().toLocalTime().date(), QStringLiteral("MMM d"));
    case AgentLabelRole:
        return agentLabel(session.agentId());
    case HasSummaryRole:
        return session.summary().has_value();
    case SummaryRole:
        return session.summary().value_or(QString());
    case IsAgentMissingRole:
        return isAgentMissing(session);
    default:
        return {};
    }
}

QHash<int, QByteArray> ArchivedChatsModel::roleNames() const
{
    return {
        {SessionIdRole, "sessionId"},
        {TitleRole, "title"},
        {DateTextRole, "dateText"},
        {AgentLabelRole, "agentLabel"},
        {HasSummaryRole, "hasSummary"},
        {SummaryRole, "summary"},
        {IsAgentMissingRole, "isAgentMissing"},
    };
}

} // namespace velmo
