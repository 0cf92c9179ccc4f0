#pragma once
// One list of records for a view (the memory panel's tabs, the content
// library's grids): rows keyed by a record id, each with its named values,
// brought to a new list by row diffs.
#include "core/KeyedRows.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmo {

struct RecordRow {
    QString key;
    QVariantList values; // in the order of the model's role names
    bool operator==(const RecordRow&) const = default;
};

class RecordRowModel : public KeyedRows<RecordRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // `roles` names each value of a row; the role "key" is always there too.
    explicit RecordRowModel(const QStringList& roles, QObject* parent = nullptr);

    int count() const { return int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<RecordRow> rows);
    Q_INVOKABLE int indexOf(const QString& key) const { return indexOfKey(key); }
    // One value by row and role name, for tests and simple bindings.
    Q_INVOKABLE QVariant value(int row, const QString& role) const;
    QStringList keys() const;

signals:
    void countChanged();

private:
    QStringList m_roles;
};

} // namespace velmo
