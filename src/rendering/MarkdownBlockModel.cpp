#include "rendering/MarkdownBlockModel.h"

#include "rendering/RenderCaches.h"

namespace velmo {

void MarkdownBlockModel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    applyBlocks(cachedMarkdownBlocks(text));
    emit textChanged();
}

void MarkdownBlockModel::applyBlocks(QList<MarkdownBlock> blocks)
{
    const int oldCount = count();
    const int newCount = int(blocks.size());
    const int shared = std::min(oldCount, newCount);
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_blocks.resize(newCount);
        endRemoveRows();
    }
    for (int row = 0; row < shared; ++row) {
        if (m_blocks[row].id == blocks[row].id)
            continue;
        m_blocks[row] = blocks[row];
        emit dataChanged(index(row), index(row));
    }
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_blocks = std::move(blocks);
        endInsertRows();
    }
    if (newCount != oldCount)
        emit countChanged();
}

int MarkdownBlockModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MarkdownBlockModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MarkdownBlock& block = m_blocks[index.row()];
    switch (role) {
    case BlockIdRole:
        return block.id;
    case KindRole:
        return kindName(block.kind);
    case ContentRole:
        return block.content;
    case LevelRole:
        return block.level;
    case LanguageRole:
        return block.language.value_or(QString());
    case MarkerRole:
        return listMarker(block);
    case TableRole:
        return tableData(block.table);
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownBlockModel::roleNames() const
{
    return {
        {BlockIdRole, "blockId"}, {KindRole, "kind"}, {ContentRole, "content"}, {LevelRole, "level"},
        {LanguageRole, "language"}, {MarkerRole, "marker"}, {TableRole, "table"},
    };
}

QString MarkdownBlockModel::kindName(MarkdownBlockKind kind)
{
    switch (kind) {
    case MarkdownBlockKind::heading: return QStringLiteral("heading");
    case MarkdownBlockKind::codeBlock: return QStringLiteral("codeBlock");
    case MarkdownBlockKind::listItem: return QStringLiteral("listItem");
    case MarkdownBlockKind::table: return QStringLiteral("table");
    case MarkdownBlockKind::paragraph: return QStringLiteral("paragraph");
    case MarkdownBlockKind::codeInline: return QStringLiteral("codeInline");
    case MarkdownBlockKind::blockquote: return QStringLiteral("blockquote");
    case MarkdownBlockKind::horizontalRule: return QStringLiteral("horizontalRule");
    case MarkdownBlockKind::bold: return QStringLiteral("bold");
    case MarkdownBlockKind::italic: return QStringLiteral("italic");
    }
    return {};
}

QString MarkdownBlockModel::listMarker(const MarkdownBlock& block)
{
    return block.ordered ? QString::number(block.index) + u'.' : QStringLiteral("\u2022");
}

QVariantMap MarkdownBlockModel::tableData(const MarkdownTable& table)
{
    QVariantList rows;
    for (const QStringList& row : table.rows)
        rows.append(row);
    QVariantList alignments;
    for (MarkdownTableAlignment alignment : table.alignments)
        alignments.append(int(alignment));
    return {{QStringLiteral("headers"), table.headers}, {QStringLiteral("rows"), rows},
            {QStringLiteral("alignments"), alignments}};
}

} // namespace velmo
