#pragma once
// The one colour rule of the memory views: the graph's palette assignments of
// the live types, refreshed on each debounced write, with the djb2 slot for a
// type that has no live entity. The graph, every list and the ontology views
// ask this object, so one type has one colour everywhere.
//
// The assignments are read on the store reader's worker. A tab's read queued
// after a refresh runs after the colours' read on that same worker and takes
// the new assignments from the shared palette, so every row of one refresh
// shows them.
#include "core/PanelLayout.h"
#include "memory/ui/MemoryLatestRead.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MemoryService;
class MemoryStoreReader;

// The colours at one moment: a plain value any thread may use.
struct MemoryTypePalette {
    QHash<QString, int> assignments;
    QList<QColor> palette; // the style's graph palette
    int revision = 0;      // changes whenever a colour may have changed
    QColor color(const QString& typeName) const;
};

// The palette the GUI thread and the reader's worker share.
class MemorySharedTypePalette {
public:
    MemoryTypePalette current() const;
    // Both true when a colour may have changed.
    bool setAssignments(QHash<QString, int> assignments);
    bool setPalette(QList<QColor> palette);

private:
    mutable QMutex m_mutex;
    MemoryTypePalette m_current;
};

class MemoryTypeColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host")
    Q_PROPERTY(velmo::LayoutStyle layoutStyle READ layoutStyle WRITE setLayoutStyle NOTIFY colorsChanged)
    Q_PROPERTY(int revision READ revision NOTIFY colorsChanged)

public:
    explicit MemoryTypeColors(QObject* parent = nullptr);

    void setService(MemoryService* service, std::shared_ptr<MemoryStoreReader> reader);
    LayoutStyle layoutStyle() const { return m_style; }
    void setLayoutStyle(LayoutStyle style);
    int revision() const { return m_shared->current().revision; }
    QHash<QString, int> assignments() const { return m_shared->current().assignments; }
    // For reads on the worker: the palette as it is when the read runs.
    std::shared_ptr<const MemorySharedTypePalette> shared() const { return m_shared; }

    // One palette query on the worker; announces a change only when a slot moved.
    void reload();
    bool busy() const { return m_read.busy(); }
    Q_INVOKABLE QColor color(const QString& typeName) const;
    int slot(const QString& typeName) const;

signals:
    void colorsChanged();
    // The style alone changed: rows recolour without a new store read.
    void styleChanged();

private:
    void announce();

    std::shared_ptr<MemoryStoreReader> m_reader;
    LayoutStyle m_style = LayoutStyle::deepOcean;
    std::shared_ptr<MemorySharedTypePalette> m_shared;
    int m_announcedRevision = 0;
    MemoryLatestRead m_read{this};
};

} // namespace velmo
