#include "memory/ui/MemoryRowModel.h"

namespace velmo {

MemoryRowModel::MemoryRowModel(const QStringList& roles, QObject* parent)
    : KeyedRows<MemoryRow>(parent), m_roles(roles)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &MemoryRowModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &MemoryRowModel::countChanged);
}

QVariant MemoryRowModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MemoryRow& row = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::UserRole)
        return row.key;
    const int at = role - Qt::UserRole - 1;
    return at >= 0 && at < row.values.size() ? row.values[at] : QVariant();
}

QHash<int, QByteArray> MemoryRowModel::roleNames() const
{
    QHash<int, QByteArray> names{{Qt::UserRole, QByteArrayLiteral("key")}};
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i].toUtf8());
    return names;
}

void MemoryRowModel::setRows(QList<MemoryRow> rows)
{
    applyRows(std::move(rows));
}

QVariant MemoryRowModel::value(int row, const QString& role) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    if (role == QLatin1String("key"))
        return m_rows[row].key;
    return m_rows[row].values.value(m_roles.indexOf(role));
}

QStringList MemoryRowModel::keys() const
{
    QStringList keys;
    keys.reserve(m_rows.size());
    for (const auto& row : m_rows)
        keys.append(row.key);
    return keys;
}

} // namespace velmo
