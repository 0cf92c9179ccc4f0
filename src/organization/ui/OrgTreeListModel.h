#pragma once
// The visible rows of the organization tree as a list. A new row list is
// applied as row removes, inserts, moves and changes, so delegates survive.
#include "organization/ui/OrgTreeRow.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class OrgTreeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the organization overview")
public:
    enum Role { KeyRole = Qt::UserRole + 1, KindRole, RowRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<OrgTreeRow>& rows() const { return m_rows; }
    void applyRows(const QList<OrgTreeRow>& rows);
    // The index of the row with this key, -1 when absent.
    Q_INVOKABLE int indexOfKey(const QString& key) const;

private:
    QList<OrgTreeRow> m_rows;
};

} // namespace velmo
