#pragma once
// Finds a Qt Quick item by its objectName below `item` (itself included),
// walking the visual children as a person sees them.
#include <QQuickItem>

namespace velmo::test {

inline QQuickItem* findQuickItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findQuickItem(child, name))
            return found;
    return nullptr;
}

} // namespace velmo::test
