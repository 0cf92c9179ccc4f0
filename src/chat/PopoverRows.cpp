#include "chat/PopoverRows.h"

#include "core/RelativeDate.h"
#include "platform/TextMetrics.h"

namespace velmo {

QVariant PopoverRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PopoverRow& row = m_rows[index.row()];
    switch (role) {
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case SectionRole: return row.section;
    case BadgeRole: return row.badge;
    case KeyRole: return row.key;
    case TagRole: return row.tag;
    default: return {};
    }
}

QHash<int, QByteArray> PopoverRowModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {SectionRole, "section"}, {BadgeRole, "badge"}, {KeyRole, "key"},
            {TagRole, "tag"}};
}

void PopoverRowModel::setRows(const QList<PopoverRow>& rows)
{
    if (rows == m_rows)
        return;
    const int before = count();
    applyRows(rows);
    if (before != count())
        emit countChanged();
}

QList<PopoverRow> PopoverRowModel::slashRows(const QList<SlashCommand>& commands)
{
    QList<PopoverRow> rows;
    for (const SlashCommand& command : commands) {
        rows.append({command.id, QStringLiteral("/") + command.name, command.description, rawValue(command.category),
                     command.category == SlashCommandCategory::routine ? QStringLiteral("routine") : QString()});
    }
    return rows;
}

QString PopoverRowModel::threadTitle(const PersistedSession& session)
{
    if (session.title() && !session.title()->isEmpty())
        return oneLine(*session.title());
    if (session.topic() && !session.topic()->isEmpty())
        return oneLine(*session.topic());
    return QStringLiteral("Untitled Thread");
}

QString PopoverRowModel::agentSlug(const QString& agentId)
{
    return agentId.section('/', -1);
}

QList<PopoverRow> PopoverRowModel::resumeRows(const QList<std::shared_ptr<PersistedSession>>& sessions, const QDateTime& now)
{
    QList<PopoverRow> rows;
    for (const auto& session : sessions) {
        const QString agent = session->agentId() && !session->agentId()->isEmpty() ? agentSlug(*session->agentId()) : QString();
        const qint64 messages = session->messageCount();
        rows.append({session->id(), threadTitle(*session),
                     relativeDateText(session->lastActivityAt(), now, RelativeDateStyle::abbreviated),
                     QStringLiteral("Past Threads"), messages >= 1 ? QString::number(messages) : QString(), agent});
    }
    return rows;
}

} // namespace velmo
