#pragma once
// Rendered diagrams for the life of the process, by source and layout style, so
// a diagram drawn once under a style is never rendered again.
#include "core/PanelLayout.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <optional>

namespace velmo {

struct CachedDiagram {
    QString svg;
    double height = 0; // display height in points, at least the minimum
    bool operator==(const CachedDiagram&) const = default;
};

class MermaidSvgCache {
public:
    static MermaidSvgCache& shared();

    std::optional<CachedDiagram> lookup(const QString& code, LayoutStyle style) const;
    void store(const QString& code, LayoutStyle style, const CachedDiagram& diagram);
    void clear(); // for tests
    int size() const { return int(m_entries.size()); }

private:
    // Keyed by the text itself, so two sources can never show each other's diagram.
    QHash<QPair<QString, int>, CachedDiagram> m_entries;
};

} // namespace velmo
