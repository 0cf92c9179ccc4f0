#include "organization/ui/OrgTreeListModel.h"

#include <QSet>

namespace velmo {

int OrgTreeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OrgTreeListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OrgTreeRow& row = m_rows.at(index.row());
    switch (role) {
    case KeyRole: return row.key;
    case KindRole: return row.kind;
    case RowRole: return row.toMap();
    default: return {};
    }
}

QHash<int, QByteArray> OrgTreeListModel::roleNames() const
{
    return {{KeyRole, "key"}, {KindRole, "kind"}, {RowRole, "row"}};
}

int OrgTreeListModel::indexOfKey(const QString& key) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key)
            return i;
    }
    return -1;
}

void OrgTreeListModel::applyRows(const QList<OrgTreeRow>& rows)
{
    QSet<QString> wanted;
    for (const OrgTreeRow& row : rows)
        wanted.insert(row.key);
    int i = 0;
    while (i < rows.size() || i < m_rows.size()) {
        if (i >= rows.size()) {
            beginRemoveRows({}, i, int(m_rows.size()) - 1);
            m_rows.resize(i);
            endRemoveRows();
            break;
        }
        if (i < m_rows.size() && m_rows.at(i).key == rows.at(i).key) {
            if (!(m_rows.at(i) == rows.at(i))) {
                m_rows[i] = rows.at(i);
                emit dataChanged(index(i), index(i));
            }
            ++i;
            continue;
        }
        if (i < m_rows.size() && !wanted.contains(m_rows.at(i).key)) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j).key == rows.at(i).key) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            continue; // compared again on the next pass
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, rows.at(i));
        endInsertRows();
        ++i;
    }
}

} // namespace velmo
