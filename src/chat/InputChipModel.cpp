#include "chat/InputChipModel.h"

#include "ui/controls/LocalImageProvider.h"

#include <QUrl>

namespace velmo {

QVariant InputChipModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const InputChip& chip = m_rows[index.row()];
    switch (role) {
    case KeyRole: return chip.key;
    case KindRole: return chip.kind;
    case LabelRole: return chip.label;
    // The thumbnail is the file itself, decoded as every local picture is; one
    // that is no picture shows the "doc" symbol.
    case ImageUrlRole:
        return chip.kind == QLatin1String("file") ? QUrl(LocalImageProvider::source(chip.key)) : QUrl();
    default: return {};
    }
}

QHash<int, QByteArray> InputChipModel::roleNames() const
{
    return {{KeyRole, "key"}, {KindRole, "kind"}, {LabelRole, "label"}, {ImageUrlRole, "imageUrl"}};
}

void InputChipModel::setChips(const QList<InputChip>& chips)
{
    if (chips == m_rows)
        return;
    const int before = count();
    applyRows(chips);
    if (before != count())
        emit countChanged();
}

} // namespace velmo
