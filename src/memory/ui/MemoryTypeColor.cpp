#include "memory/ui/MemoryTypeColor.h"

#include "memory/store/PaletteAssignment.h"
#include "ui/theme/StylePalette.h"

namespace velmo {

int memoryTypeSlot(const QString& typeName, const QHash<QString, int>& assignments)
{
    const auto assigned = assignments.constFind(typeName);
    if (assigned != assignments.cend())
        return ((assigned.value() % kGraphPaletteSize) + kGraphPaletteSize) % kGraphPaletteSize;
    return int(djb2Hash(typeName) % quint64(kGraphPaletteSize));
}

QColor memoryTypeColor(const QString& typeName, LayoutStyle style, const QHash<QString, int>& assignments)
{
    const auto palette = stylePalette(style).graphPalette;
    if (palette.isEmpty())
        return {};
    return palette.value(memoryTypeSlot(typeName, assignments) % palette.size());
}

} // namespace velmo
