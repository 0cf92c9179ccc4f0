#pragma once
// The memory inspector panel's state for one showing: a fresh view model,
// the shared type colours and the four tabs over the app's memory service.
// Store writes schedule a debounced refresh; only the shown tab reads the
// store, a hidden one catches up when it is shown again.
#include "memory/ui/MemoryEntitiesTab.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryOntologyTab.h"
#include "memory/ui/MemoryRelationsTab.h"
#include "memory/ui/MemoryTransactionsTab.h"
#include "memory/ui/MemoryTypeColors.h"

#include <QObject>

namespace velmo {

class MemoryInspectorPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel window service")
    Q_PROPERTY(velmo::MemoryInspectorViewModel* viewModel READ viewModel CONSTANT)
    Q_PROPERTY(velmo::MemoryTypeColors* colors READ colors CONSTANT)
    Q_PROPERTY(velmo::MemoryEntitiesTab* entitiesTab READ entitiesTab CONSTANT)
    Q_PROPERTY(velmo::MemoryRelationsTab* relationsTab READ relationsTab CONSTANT)
    Q_PROPERTY(velmo::MemoryTransactionsTab* transactionsTab READ transactionsTab CONSTANT)
    Q_PROPERTY(velmo::MemoryOntologyTab* ontologyTab READ ontologyTab CONSTANT)
    Q_PROPERTY(bool hasService READ hasService NOTIFY serviceChanged)

public:
    explicit MemoryInspectorPanel(MemoryRefreshTimer* timer = nullptr, QObject* parent = nullptr);

    // The service may arrive after the panel is shown; none shows the notice.
    void setService(MemoryService* service);
    bool hasService() const { return m_service != nullptr; }
    // A store read was asked for and its answer is not shown yet.
    bool busy() const;
    std::shared_ptr<MemoryStoreReader> reader() const { return m_reader; }
    void setLayoutStyle(LayoutStyle style) { m_colors->setLayoutStyle(style); }

    MemoryInspectorViewModel* viewModel() const { return m_viewModel; }
    MemoryTypeColors* colors() const { return m_colors; }
    MemoryEntitiesTab* entitiesTab() const { return m_entities; }
    MemoryRelationsTab* relationsTab() const { return m_relations; }
    MemoryTransactionsTab* transactionsTab() const { return m_transactions; }
    MemoryOntologyTab* ontologyTab() const { return m_ontology; }

    // A new showing: nothing of the last one survives, and every list is read again.
    void beginShowing();

    Q_INVOKABLE void close() { emit closeRequested(); }
    Q_INVOKABLE void openInGraph(const QString& entityId) { emit openInGraphRequested(entityId); }

signals:
    void serviceChanged();
    void closeRequested();
    void openInGraphRequested(const QString& entityId);

private:
    void followSelectedTab();

    MemoryService* m_service = nullptr;
    // Lists read the store on its worker; the ontology's few rows and its
    // merge, which the service caches, are read on the GUI thread.
    std::shared_ptr<MemoryStoreReader> m_reader;
    MemoryInspectorViewModel* m_viewModel;
    MemoryTypeColors* m_colors;
    MemoryEntitiesTab* m_entities;
    MemoryRelationsTab* m_relations;
    MemoryTransactionsTab* m_transactions;
    MemoryOntologyTab* m_ontology;
};

} // namespace velmo
