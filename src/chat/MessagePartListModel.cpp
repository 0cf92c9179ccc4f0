#include "chat/MessagePartListModel.h"

#include "chat/ChatMessageListModel.h"

#include <algorithm>

namespace velmo {

namespace {

// The piece with `id` among `parts`, looked for at `hint` first.
qsizetype indexOfPart(const auto& parts, const QString& id, qsizetype hint)
{
    if (hint >= 0 && hint < parts.size() && parts[hint].id == id)
        return hint;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].id == id)
            return i;
    return -1;
}

} // namespace

QVariant MessagePartListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MessagePartRow& part = m_rows.at(index.row());
    switch (role) {
    case PartIdRole: return part.id;
    case MessageIdRole: return part.messageId;
    case PartKindRole: return partKindName(part.kind);
    case IsUserRole: return part.isUser;
    case PartRole: return partData(part, index.row());
    default: return {};
    }
}

QHash<int, QByteArray> MessagePartListModel::roleNames() const
{
    return {{PartIdRole, "partId"}, {MessageIdRole, "messageId"}, {PartKindRole, "partKind"},
        {IsUserRole, "isUser"}, {PartRole, "part"}};
}

void MessagePartListModel::setSource(ChatMessageListModel* source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            rebuild(from.row(), to.row());
            apply();
        });
        connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            m_partsByMessage.insert(first, last - first + 1, {});
            rebuild(first, last);
            apply();
        });
        connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            m_partsByMessage.remove(first, last - first + 1);
            apply();
        });
        connect(source, &QAbstractItemModel::rowsMoved, this, &MessagePartListModel::resetFromSource);
        connect(source, &QAbstractItemModel::modelReset, this, &MessagePartListModel::resetFromSource);
        connect(source, &QAbstractItemModel::layoutChanged, this, &MessagePartListModel::resetFromSource);
        connect(source, &QObject::destroyed, this, [this] { setSource(nullptr); });
    }
    resetFromSource();
    emit sourceChanged();
}

void MessagePartListModel::resetFromSource()
{
    const int messages = m_source ? m_source->rowCount() : 0;
    m_kept.clear();
    m_partsByMessage = QList<QList<MessagePartRow>>(messages);
    rebuild(0, messages - 1);
    apply();
}

// A piece keeps its revision while its data stays what it was: only pieces
// that changed are redrawn. Where the data shown before is no longer kept,
// the piece is taken as changed.
void MessagePartListModel::rebuild(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QModelIndex messageRow = m_source->index(row);
        KeptParts made{messageParts(messageRow), {}};
        const QList<MessagePartRow>& before = m_partsByMessage[row];
        const KeptParts* shown = before.isEmpty() ? nullptr : m_kept.object(before.first().messageId);
        QList<MessagePartRow> rows;
        rows.reserve(made.parts.size());
        for (qsizetype i = 0; i < made.parts.size(); ++i) {
            const MessagePart& part = made.parts[i];
            quint64 revision = 0;
            if (const qsizetype old = indexOfPart(before, part.id, i); old >= 0 && shown) {
                const qsizetype kept = indexOfPart(shown->parts, part.id, old);
                if (kept >= 0 && shown->revisions[kept] == before[old].revision && shown->parts[kept] == part)
                    revision = before[old].revision;
            }
            if (revision == 0)
                revision = ++m_lastRevision;
            made.revisions.append(revision);
            rows.append({part.id, part.messageId, part.kind, part.isUser, revision});
        }
        const QString messageId = messageRow.data(ChatMessageListModel::IdRole).toString();
        m_partsByMessage[row] = std::move(rows);
        keep(messageId, std::move(made));
    }
}

void MessagePartListModel::apply()
{
    QList<MessagePartRow> parts;
    QList<int> messageOfPart;
    for (int message = 0; message < m_partsByMessage.size(); ++message) {
        parts.append(m_partsByMessage[message]);
        messageOfPart.insert(messageOfPart.size(), m_partsByMessage[message].size(), message);
    }
    m_messageOfPart = std::move(messageOfPart);
    const int before = count();
    applyRows(parts);
    if (count() != before)
        emit countChanged();
}

const MessagePartListModel::KeptParts* MessagePartListModel::keep(const QString& messageId, KeptParts parts) const
{
    m_kept.remove(messageId);
    // A message of more pieces than are kept at all is kept alone: its
    // delegates would each make all its pieces again.
    const qsizetype cost = std::clamp<qsizetype>(parts.parts.size(), 1, kKeptPieces);
    auto* kept = new KeptParts(std::move(parts));
    return m_kept.insert(messageId, kept, cost) ? kept : nullptr;
}

int MessagePartListModel::sourceRowOf(const MessagePartRow& row, int partRow) const
{
    const auto holds = [&](int message) {
        const QList<MessagePartRow>& parts = m_partsByMessage[message];
        const qsizetype at = indexOfPart(parts, row.id, -1);
        return at >= 0 && parts[at].revision == row.revision;
    };
    // The last change's map, unless a change is under way.
    if (const int hint = partRow < m_messageOfPart.size() ? m_messageOfPart[partRow] : -1;
        hint >= 0 && hint < m_partsByMessage.size() && holds(hint))
        return hint;
    for (int message = 0; message < m_partsByMessage.size(); ++message)
        if (holds(message))
            return message;
    return -1;
}

QVariantMap MessagePartListModel::partData(const MessagePartRow& row, int partRow) const
{
    if (const KeptParts* kept = m_kept.object(row.messageId)) {
        const qsizetype at = indexOfPart(kept->parts, row.id, -1);
        if (at >= 0 && kept->revisions[at] == row.revision)
            return kept->parts[at].data;
    }
    const int message = sourceRowOf(row, partRow);
    if (message < 0 || !m_source || message >= m_source->rowCount())
        return {};
    const QList<MessagePartRow>& rows = m_partsByMessage[message];
    KeptParts made{messageParts(m_source->index(message)), {}};
    for (qsizetype i = 0; i < made.parts.size(); ++i) {
        const qsizetype at = indexOfPart(rows, made.parts[i].id, i);
        made.revisions.append(at >= 0 ? rows[at].revision : 0);
    }
    const qsizetype at = indexOfPart(made.parts, row.id, -1);
    const QVariantMap data = at >= 0 ? made.parts[at].data : QVariantMap();
    keep(row.messageId, std::move(made));
    return data;
}

} // namespace velmo
