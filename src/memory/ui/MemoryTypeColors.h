#pragma once
// The one colour rule of the memory views: the graph's palette assignments of
// the live types, refreshed on each debounced write, with the djb2 slot for a
// type that has no live entity. The graph, every list and the ontology views
// ask this object, so one type has one colour everywhere.
#include "core/PanelLayout.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MemoryService;

class MemoryTypeColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host")
    Q_PROPERTY(velmo::LayoutStyle layoutStyle READ layoutStyle WRITE setLayoutStyle NOTIFY colorsChanged)
    Q_PROPERTY(int revision READ revision NOTIFY colorsChanged)

public:
    explicit MemoryTypeColors(QObject* parent = nullptr);

    void setService(MemoryService* service);
    LayoutStyle layoutStyle() const { return m_style; }
    void setLayoutStyle(LayoutStyle style);
    int revision() const { return m_revision; }
    const QHash<QString, int>& assignments() const { return m_assignments; }

    // One palette query; announces a change only when a slot moved.
    void reload();
    Q_INVOKABLE QColor color(const QString& typeName) const;
    int slot(const QString& typeName) const;

signals:
    void colorsChanged();
    // The style alone changed: rows recolour without a new store read.
    void styleChanged();

private:
    MemoryService* m_service = nullptr;
    LayoutStyle m_style = LayoutStyle::deepOcean;
    QHash<QString, int> m_assignments;
    QList<QColor> m_palette; // the style's graph palette, read once per style
    int m_revision = 0;
};

} // namespace velmo
