#pragma once
// The chips above the chat input, in order: one per attached file, one per
// pasted text clip, then the voice transcript while there is one.
#include "core/KeyedRows.h"

namespace velmo {

struct InputChip {
    QString key;   // the file path, the clip's id or "voice"
    QString kind;  // "file", "clip" or "voice"
    QString label;
    friend bool operator==(const InputChip&, const InputChip&) = default;
};

class InputChipModel : public KeyedRows<InputChip> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { KeyRole = Qt::UserRole + 1, KindRole, LabelRole, ImageUrlRole };
    using KeyedRows::KeyedRows;

    int count() const { return int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setChips(const QList<InputChip>& chips);

signals:
    void countChanged();
};

} // namespace velmo
