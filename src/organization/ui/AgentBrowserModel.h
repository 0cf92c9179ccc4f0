#pragma once
// The chat panel's agent browser: the organization's departments, each one
// opening onto its agents' cards with their live status. Which departments are
// open is the browser's own state; it starts empty and is forgotten when the
// organization goes away. Choosing an agent or a department is reported to the
// panel that hosts the browser. Main thread only.
#include "organization/OrganizationEnums.h"
#include "organization/Template.h"
#include "organization/ui/OrgTreeListModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmo {

class AgentSessionManager;

class AgentBrowserModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat panel")
    Q_PROPERTY(velmo::OrgTreeListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool isShown READ isShown NOTIFY shownChanged)
public:
    explicit AgentBrowserModel(QObject* parent = nullptr);

    void setSessionManager(AgentSessionManager* manager);

    OrgTreeListModel* rows() { return &m_rows; }
    // Only while the session manager has an organization.
    bool isShown() const { return m_organization.has_value(); }
    const QSet<QString>& expandedDepartments() const { return m_expanded; }

    // Department rows in organization order, each followed by its agents' cards while open.
    static QList<OrgTreeRow> browserRows(const Template& organization, const std::optional<Agent>& activeAgent,
                                         const QHash<QString, AgentStatus>& statuses,
                                         const QSet<QString>& expandedDepartments);

    // A click on a department row opens or closes it.
    Q_INVOKABLE void toggleDepartment(const QString& departmentId);
    // A click on an agent card.
    Q_INVOKABLE void selectAgent(const QString& agentId);
    // "Show in Project" of a department's menu; the department stays as it is.
    Q_INVOKABLE void selectDepartment(const QString& departmentId);

signals:
    void shownChanged();
    void agentSelected(const velmo::Agent& agent);
    void departmentSelected(const velmo::Department& department);

private:
    void reload();
    void rebuild();

    QPointer<AgentSessionManager> m_manager;
    QList<QMetaObject::Connection> m_connections;
    std::optional<Template> m_organization;
    QSet<QString> m_expanded;
    OrgTreeListModel m_rows;
};

} // namespace velmo
