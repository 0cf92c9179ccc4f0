#pragma once
// The inspector's one state object: the shown tab, each tab's search, filters
// and selection, and the refresh counter every tab re-queries on. It holds no
// store data. A new one is made each time the inspector is shown.
#include "memory/ui/MemoryRefreshTimer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmo {

class MemoryInspectorViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel")
    Q_PROPERTY(Tab selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QString entitySearch READ entitySearch WRITE setEntitySearch NOTIFY entitySearchChanged)
    Q_PROPERTY(QString entityTypeFilter READ entityTypeFilterText WRITE setEntityTypeFilterText NOTIFY entityTypeFilterChanged)
    Q_PROPERTY(bool includeDeletedEntities READ includeDeletedEntities WRITE setIncludeDeletedEntities NOTIFY includeDeletedEntitiesChanged)
    Q_PROPERTY(QString relationSearch READ relationSearch WRITE setRelationSearch NOTIFY relationSearchChanged)
    Q_PROPERTY(QString relationTypeFilter READ relationTypeFilterText WRITE setRelationTypeFilterText NOTIFY relationTypeFilterChanged)
    Q_PROPERTY(bool includeDeletedRelations READ includeDeletedRelations WRITE setIncludeDeletedRelations NOTIFY includeDeletedRelationsChanged)
    Q_PROPERTY(QString transactionSearch READ transactionSearch WRITE setTransactionSearch NOTIFY transactionSearchChanged)
    Q_PROPERTY(bool transactionOnlyRejected READ transactionOnlyRejected WRITE setTransactionOnlyRejected NOTIFY transactionOnlyRejectedChanged)
    Q_PROPERTY(QString selectedEntityId READ selectedEntityIdText WRITE setSelectedEntityIdText NOTIFY selectedEntityIdChanged)
    Q_PROPERTY(QString selectedRelationId READ selectedRelationIdText WRITE setSelectedRelationIdText NOTIFY selectedRelationIdChanged)
    Q_PROPERTY(QString selectedTransactionId READ selectedTransactionIdText WRITE setSelectedTransactionIdText NOTIFY selectedTransactionIdChanged)
    Q_PROPERTY(qint64 refreshToken READ refreshToken NOTIFY refreshTokenChanged)
    Q_PROPERTY(bool pendingRefresh READ pendingRefresh NOTIFY pendingRefreshChanged)

public:
    enum class Tab { entities, relations, transactions, ontology };
    Q_ENUM(Tab)

    // Without a timer the debounce runs on the monotonic clock.
    explicit MemoryInspectorViewModel(MemoryRefreshTimer* timer = nullptr, QObject* parent = nullptr);

    static QString rawValue(Tab tab);
    // A tab only from its exact raw value ("Entities", not "entities").
    static std::optional<Tab> tabFromRaw(const QString& raw);
    Q_INVOKABLE static QString tabTitle(int tab) { return rawValue(Tab(tab)); }

    Tab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(Tab tab);
    QString entitySearch() const { return m_entitySearch; }
    void setEntitySearch(const QString& text);
    std::optional<QString> entityTypeFilter() const { return m_entityTypeFilter; }
    void setEntityTypeFilter(const std::optional<QString>& name);
    bool includeDeletedEntities() const { return m_includeDeletedEntities; }
    void setIncludeDeletedEntities(bool on);
    QString relationSearch() const { return m_relationSearch; }
    void setRelationSearch(const QString& text);
    std::optional<QString> relationTypeFilter() const { return m_relationTypeFilter; }
    void setRelationTypeFilter(const std::optional<QString>& name);
    bool includeDeletedRelations() const { return m_includeDeletedRelations; }
    void setIncludeDeletedRelations(bool on);
    QString transactionSearch() const { return m_transactionSearch; }
    void setTransactionSearch(const QString& text);
    bool transactionOnlyRejected() const { return m_transactionOnlyRejected; }
    void setTransactionOnlyRejected(bool on);
    std::optional<QString> selectedEntityId() const { return m_selectedEntityId; }
    void setSelectedEntityId(const std::optional<QString>& id);
    std::optional<QString> selectedRelationId() const { return m_selectedRelationId; }
    void setSelectedRelationId(const std::optional<QString>& id);
    std::optional<QString> selectedTransactionId() const { return m_selectedTransactionId; }
    void setSelectedTransactionId(const std::optional<QString>& id);
    qint64 refreshToken() const { return m_refreshToken; }
    bool pendingRefresh() const { return m_pendingRefresh; }

    // QML sees an absent optional as the empty text.
    QString entityTypeFilterText() const { return m_entityTypeFilter.value_or(QString()); }
    void setEntityTypeFilterText(const QString& name) { setEntityTypeFilter(orNone(name)); }
    QString relationTypeFilterText() const { return m_relationTypeFilter.value_or(QString()); }
    void setRelationTypeFilterText(const QString& name) { setRelationTypeFilter(orNone(name)); }
    QString selectedEntityIdText() const { return m_selectedEntityId.value_or(QString()); }
    void setSelectedEntityIdText(const QString& id) { setSelectedEntityId(orNone(id)); }
    QString selectedRelationIdText() const { return m_selectedRelationId.value_or(QString()); }
    void setSelectedRelationIdText(const QString& id) { setSelectedRelationId(orNone(id)); }
    QString selectedTransactionIdText() const { return m_selectedTransactionId.value_or(QString()); }
    void setSelectedTransactionIdText(const QString& id) { setSelectedTransactionId(orNone(id)); }

    // Back to the initial tab, searches, filters and selections: a new
    // showing of the panel starts fresh. The refresh counter keeps counting.
    void reset();

    // A trailing debounce of 0.2 s: a burst of calls raises the token once.
    Q_INVOKABLE void scheduleRefresh();
    // The Refresh button: raises the token at once, leaving a pending refresh as it is.
    Q_INVOKABLE void refresh();

    static constexpr int kRefreshDelayMs = 200;

signals:
    void selectedTabChanged();
    void entitySearchChanged();
    void entityTypeFilterChanged();
    void includeDeletedEntitiesChanged();
    void relationSearchChanged();
    void relationTypeFilterChanged();
    void includeDeletedRelationsChanged();
    void transactionSearchChanged();
    void transactionOnlyRejectedChanged();
    void selectedEntityIdChanged();
    void selectedRelationIdChanged();
    void selectedTransactionIdChanged();
    void refreshTokenChanged();
    void pendingRefreshChanged();

private:
    static std::optional<QString> orNone(const QString& text)
    {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    void raiseToken();
    void setPending(bool pending);

    MemoryRefreshTimer* m_timer;
    Tab m_selectedTab = Tab::entities;
    QString m_entitySearch;
    std::optional<QString> m_entityTypeFilter;
    bool m_includeDeletedEntities = false;
    QString m_relationSearch;
    std::optional<QString> m_relationTypeFilter;
    bool m_includeDeletedRelations = false;
    QString m_transactionSearch;
    bool m_transactionOnlyRejected = false;
    std::optional<QString> m_selectedEntityId;
    std::optional<QString> m_selectedRelationId;
    std::optional<QString> m_selectedTransactionId;
    qint64 m_refreshToken = 0;
    bool m_pendingRefresh = false;
};

} // namespace velmo
