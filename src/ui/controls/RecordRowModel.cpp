#include "ui/controls/RecordRowModel.h"

namespace velmo {

RecordRowModel::RecordRowModel(const QStringList& roles, QObject* parent)
    : KeyedRows<RecordRow>(parent), m_roles(roles)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &RecordRowModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RecordRowModel::countChanged);
}

QVariant RecordRowModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecordRow& row = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::UserRole)
        return row.key;
    const int at = role - Qt::UserRole - 1;
    return at >= 0 && at < row.values.size() ? row.values[at] : QVariant();
}

QHash<int, QByteArray> RecordRowModel::roleNames() const
{
    QHash<int, QByteArray> names{{Qt::UserRole, QByteArrayLiteral("key")}};
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i].toUtf8());
    return names;
}

void RecordRowModel::setRows(QList<RecordRow> rows)
{
    applyRows(std::move(rows));
}

QVariant RecordRowModel::value(int row, const QString& role) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    if (role == QLatin1String("key"))
        return m_rows[row].key;
    return m_rows[row].values.value(m_roles.indexOf(role));
}

QStringList RecordRowModel::keys() const
{
    QStringList keys;
    keys.reserve(m_rows.size());
    for (const auto& row : m_rows)
        keys.append(row.key);
    return keys;
}

} // namespace velmo
