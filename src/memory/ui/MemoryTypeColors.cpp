#include "memory/ui/MemoryTypeColors.h"

#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryTypeColor.h"
#include "ui/theme/StylePalette.h"

namespace velmo {

MemoryTypeColors::MemoryTypeColors(QObject* parent)
    : QObject(parent), m_palette(stylePalette(m_style).graphPalette)
{
}

void MemoryTypeColors::setService(MemoryService* service)
{
    m_service = service;
    reload();
}

void MemoryTypeColors::setLayoutStyle(LayoutStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    m_palette = stylePalette(style).graphPalette;
    ++m_revision;
    emit styleChanged();
    emit colorsChanged();
}

void MemoryTypeColors::reload()
{
    auto assignments = m_service ? m_service->paletteAssignments(kGraphPaletteSize) : QHash<QString, int>();
    if (assignments == m_assignments)
        return;
    m_assignments = std::move(assignments);
    ++m_revision;
    emit colorsChanged();
}

QColor MemoryTypeColors::color(const QString& typeName) const
{
    if (m_palette.isEmpty())
        return {};
    return m_palette.value(memoryTypeSlot(typeName, m_assignments) % m_palette.size());
}

int MemoryTypeColors::slot(const QString& typeName) const
{
    return memoryTypeSlot(typeName, m_assignments);
}

} // namespace velmo
