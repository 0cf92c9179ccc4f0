#include "memory/ui/MemoryInspectorViewModel.h"

namespace velmo {
namespace {

template <typename T, typename Signal>
void assign(MemoryInspectorViewModel* owner, T& field, const T& value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit (owner->*changed)();
}

} // namespace

MemoryInspectorViewModel::MemoryInspectorViewModel(MemoryRefreshTimer* timer, QObject* parent)
    : QObject(parent), m_timer(timer ? timer : new SteadyRefreshTimer)
{
    // The timer dies with the view model, so a wait pending at release ends without effect.
    m_timer->setParent(this);
    connect(m_timer, &MemoryRefreshTimer::fired, this, [this] {
        setPending(false);
        raiseToken();
    });
}

QString MemoryInspectorViewModel::rawValue(Tab tab)
{
    switch (tab) {
    case Tab::entities: return QStringLiteral("Entities");
    case Tab::relations: return QStringLiteral("Relations");
    case Tab::transactions: return QStringLiteral("Transactions");
    case Tab::ontology: return QStringLiteral("Ontology");
    }
    return {};
}

std::optional<MemoryInspectorViewModel::Tab> MemoryInspectorViewModel::tabFromRaw(const QString& raw)
{
    for (Tab tab : {Tab::entities, Tab::relations, Tab::transactions, Tab::ontology}) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

void MemoryInspectorViewModel::setSelectedTab(Tab tab) { assign(this, m_selectedTab, tab, &MemoryInspectorViewModel::selectedTabChanged); }
void MemoryInspectorViewModel::setEntitySearch(const QString& text) { assign(this, m_entitySearch, text, &MemoryInspectorViewModel::entitySearchChanged); }
void MemoryInspectorViewModel::setEntityTypeFilter(const std::optional<QString>& name) { assign(this, m_entityTypeFilter, name, &MemoryInspectorViewModel::entityTypeFilterChanged); }
void MemoryInspectorViewModel::setIncludeDeletedEntities(bool on) { assign(this, m_includeDeletedEntities, on, &MemoryInspectorViewModel::includeDeletedEntitiesChanged); }
void MemoryInspectorViewModel::setRelationSearch(const QString& text) { assign(this, m_relationSearch, text, &MemoryInspectorViewModel::relationSearchChanged); }
void MemoryInspectorViewModel::setRelationTypeFilter(const std::optional<QString>& name) { assign(this, m_relationTypeFilter, name, &MemoryInspectorViewModel::relationTypeFilterChanged); }
void MemoryInspectorViewModel::setIncludeDeletedRelations(bool on) { assign(this, m_includeDeletedRelations, on, &MemoryInspectorViewModel::includeDeletedRelationsChanged); }
void MemoryInspectorViewModel::setTransactionSearch(const QString& text) { assign(this, m_transactionSearch, text, &MemoryInspectorViewModel::transactionSearchChanged); }
void MemoryInspectorViewModel::setTransactionOnlyRejected(bool on) { assign(this, m_transactionOnlyRejected, on, &MemoryInspectorViewModel::transactionOnlyRejectedChanged); }
void MemoryInspectorViewModel::setSelectedEntityId(const std::optional<QString>& id) { assign(this, m_selectedEntityId, id, &MemoryInspectorViewModel::selectedEntityIdChanged); }
void MemoryInspectorViewModel::setSelectedRelationId(const std::optional<QString>& id) { assign(this, m_selectedRelationId, id, &MemoryInspectorViewModel::selectedRelationIdChanged); }
void MemoryInspectorViewModel::setSelectedTransactionId(const std::optional<QString>& id) { assign(this, m_selectedTransactionId, id, &MemoryInspectorViewModel::selectedTransactionIdChanged); }

void MemoryInspectorViewModel::reset()
{
    setSelectedTab(Tab::entities);
    setEntitySearch({});
    setEntityTypeFilter(std::nullopt);
    setIncludeDeletedEntities(false);
    setRelationSearch({});
    setRelationTypeFilter(std::nullopt);
    setIncludeDeletedRelations(false);
    setTransactionSearch({});
    setTransactionOnlyRejected(false);
    setSelectedEntityId(std::nullopt);
    setSelectedRelationId(std::nullopt);
    setSelectedTransactionId(std::nullopt);
}

void MemoryInspectorViewModel::scheduleRefresh()
{
    m_timer->restart(kRefreshDelayMs);
    setPending(true);
}

void MemoryInspectorViewModel::refresh()
{
    raiseToken();
}

void MemoryInspectorViewModel::raiseToken()
{
    // Wraps rather than overflowing: only a change of the value matters.
    m_refreshToken = qint64(quint64(m_refreshToken) + 1);
    emit refreshTokenChanged();
}

void MemoryInspectorViewModel::setPending(bool pending)
{
    assign(this, m_pendingRefresh, pending, &MemoryInspectorViewModel::pendingRefreshChanged);
}

} // namespace velmo
