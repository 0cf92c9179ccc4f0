#include "memory/ui/MemoryTypeColors.h"

#include "memory/store/MemoryService.h"
#include "memory/store/MemoryStoreReader.h"
#include "memory/ui/MemoryTypeColor.h"
#include "ui/theme/StylePalette.h"

namespace velmo {

QColor MemoryTypePalette::color(const QString& typeName) const
{
    if (palette.isEmpty())
        return {};
    return palette.value(memoryTypeSlot(typeName, assignments) % palette.size());
}

MemoryTypePalette MemorySharedTypePalette::current() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

bool MemorySharedTypePalette::setAssignments(QHash<QString, int> assignments)
{
    QMutexLocker lock(&m_mutex);
    if (assignments == m_current.assignments)
        return false;
    m_current.assignments = std::move(assignments);
    ++m_current.revision;
    return true;
}

bool MemorySharedTypePalette::setPalette(QList<QColor> palette)
{
    QMutexLocker lock(&m_mutex);
    if (palette == m_current.palette)
        return false;
    m_current.palette = std::move(palette);
    ++m_current.revision;
    return true;
}

MemoryTypeColors::MemoryTypeColors(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<MemorySharedTypePalette>())
{
    m_shared->setPalette(stylePalette(m_style).graphPalette);
    m_announcedRevision = m_shared->current().revision;
}

void MemoryTypeColors::setService(MemoryService* service, std::shared_ptr<MemoryStoreReader> reader)
{
    m_reader = service ? std::move(reader) : nullptr;
    m_read.forget();
    reload();
}

void MemoryTypeColors::setLayoutStyle(LayoutStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    m_shared->setPalette(stylePalette(style).graphPalette);
    m_announcedRevision = m_shared->current().revision;
    emit styleChanged();
    emit colorsChanged();
}

void MemoryTypeColors::reload()
{
    if (!m_reader) {
        m_shared->setAssignments({});
        announce();
        return;
    }
    m_read.run(
        *m_reader,
        [shared = m_shared](const MemoryService& service) {
            shared->setAssignments(service.paletteAssignments(kGraphPaletteSize));
            return true;
        },
        [this](bool) { announce(); });
}

void MemoryTypeColors::announce()
{
    const int revision = m_shared->current().revision;
    if (revision == m_announcedRevision)
        return;
    m_announcedRevision = revision;
    emit colorsChanged();
}

QColor MemoryTypeColors::color(const QString& typeName) const
{
    return m_shared->current().color(typeName);
}

int MemoryTypeColors::slot(const QString& typeName) const
{
    return memoryTypeSlot(typeName, m_shared->current().assignments);
}

} // namespace velmo
