#include "rendering/mermaid/MermaidSvgCache.h"

namespace velmo {

MermaidSvgCache& MermaidSvgCache::shared()
{
    static MermaidSvgCache cache;
    return cache;
}

std::optional<CachedDiagram> MermaidSvgCache::lookup(const QString& code, LayoutStyle style) const
{
    const auto it = m_entries.constFind({code, int(style)});
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

void MermaidSvgCache::store(const QString& code, LayoutStyle style, const CachedDiagram& diagram)
{
    m_entries.insert({code, int(style)}, diagram);
}

void MermaidSvgCache::clear()
{
    m_entries.clear();
}

} // namespace velmo
