#include "memory/ui/MemoryInspectorPanel.h"

#include "core/NotificationHub.h"
#include "memory/store/MemoryStoreReader.h"

namespace velmo {

MemoryInspectorPanel::MemoryInspectorPanel(MemoryRefreshTimer* timer, QObject* parent)
    : QObject(parent), m_viewModel(new MemoryInspectorViewModel(timer, this)), m_colors(new MemoryTypeColors(this))
{
    // The colours are read again before any tab, so every row of one refresh
    // shows the new assignments.
    connect(m_viewModel, &MemoryInspectorViewModel::refreshTokenChanged, m_colors, &MemoryTypeColors::reload);
    m_entities = new MemoryEntitiesTab(m_viewModel, m_colors, this);
    m_relations = new MemoryRelationsTab(m_viewModel, m_colors, this);
    m_transactions = new MemoryTransactionsTab(m_viewModel, this);
    m_ontology = new MemoryOntologyTab(m_viewModel, m_colors, this);
    connect(&NotificationHub::shared(), &NotificationHub::memoryDidWrite, m_viewModel,
            &MemoryInspectorViewModel::scheduleRefresh);
    connect(m_viewModel, &MemoryInspectorViewModel::selectedTabChanged, this, &MemoryInspectorPanel::followSelectedTab);
    followSelectedTab();
}

void MemoryInspectorPanel::setService(MemoryService* service)
{
    if (service == m_service)
        return;
    m_service = service;
    // Queued on the reader in this order: the colours are read before any tab.
    m_reader = service ? std::make_shared<MemoryStoreReader>(*service) : nullptr;
    m_colors->setService(service, m_reader);
    m_entities->setService(service, m_reader);
    m_relations->setService(service, m_reader);
    m_transactions->setService(service, m_reader);
    m_ontology->setService(service);
    emit serviceChanged();
}

bool MemoryInspectorPanel::busy() const
{
    return m_colors->busy() || m_entities->busy() || m_relations->busy() || m_transactions->busy();
}

void MemoryInspectorPanel::beginShowing()
{
    m_viewModel->reset();
    m_ontology->resetSelection();
    m_viewModel->refresh();
}

void MemoryInspectorPanel::followSelectedTab()
{
    using Tab = MemoryInspectorViewModel::Tab;
    const Tab shown = m_viewModel->selectedTab();
    m_entities->setActive(shown == Tab::entities);
    m_relations->setActive(shown == Tab::relations);
    m_transactions->setActive(shown == Tab::transactions);
    m_ontology->setActive(shown == Tab::ontology);
}

} // namespace velmo
