#pragma once
// The threads the active workspace offers to restore (its archived ones and,
// in a folder, those held with no folder: AgentSessionManager::offers), newest
// first, read from the store and kept current by its saves; the search
// narrows the rows. Without a session manager every project's archived ones
// are listed. Restoring or deleting
// goes through the session manager. A record whose agent is no longer in the
// organization stays listed, marked, and restores to the organization's
// default agent; one of the app's own Assistant (a thread from before any
// organization) restores so too, unmarked.
#include "persistence/PersistedSession.h"
#include "sidebar/SidebarServices.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

class ModelContext;

class ArchivedChatsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("archived chats come from the sidebar")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countsChanged)
    // The project's archived threads, whatever the search.
    Q_PROPERTY(int projectCount READ projectCount NOTIFY countsChanged)
    // "No matches found." or "No archived chats yet." while no row is shown.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY countsChanged)
public:
    enum Role {
        SessionIdRole = Qt::UserRole + 1,
        TitleRole,
        DateTextRole,
        AgentLabelRole,
        HasSummaryRole,
        SummaryRole,
        // The record's agent is not among the loaded agents.
        IsAgentMissingRole,
    };
    Q_ENUM(Role)

    explicit ArchivedChatsModel(const SidebarServices* services, QObject* parent = nullptr);

    void setContext(ModelContext* context);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int count() const { return static_cast<int>(m_rows.size()); }
    int projectCount() const { return m_projectCount; }
    QString emptyText() const;

    // Reads the store again.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void restore(const QString& sessionId);
    Q_INVOKABLE void deletePermanently(const QString& sessionId);

    // "Untitled Thread" when the record has neither topic nor title.
    static QString titleOf(const PersistedSession& session);
    // The part of the agent id after its last "/", upper-cased.
    static QString agentLabel(const std::optional<QString>& agentId);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void searchTextChanged();
    void countsChanged();

private:
    using Record = std::shared_ptr<PersistedSession>;
    QList<Record> fetchArchived() const;
    QList<Record> projectRecords(const QList<Record>& all) const;
    bool matchesSearch(const PersistedSession& session) const;
    bool isAgentMissing(const PersistedSession& session) const;
    Record recordOf(const QString& sessionId) const;
    int rowOf(const QString& sessionId) const;
    void applyRows(const QList<Record>& records);

    const SidebarServices* m_services;
    QPointer<ModelContext> m_context;
    QString m_searchText;
    int m_projectCount = 0;
    std::vector<Record> m_rows;
};

} // namespace velmo
