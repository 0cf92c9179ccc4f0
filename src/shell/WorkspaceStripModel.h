#pragma once
// The workspace strip as a list: one row per open workspace of a
// WorkspaceManager, in the manager's order, kept in step with it by row
// inserts, removes, moves and dataChanged so that each pill keeps its hover and
// pulse state while workspaces come and go.
#include "organization/WorkspaceManager.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <vector>

namespace velmo {

class OrgWorkspace;

class WorkspaceStripModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // A WorkspaceManager; any other object leaves the strip empty.
    Q_PROPERTY(QObject* workspaceManager READ workspaceManagerObject WRITE setWorkspaceManager NOTIFY
                   workspaceManagerChanged)
    Q_PROPERTY(int count READ rowCountValue NOTIFY countChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY countChanged)
    Q_PROPERTY(QString addToolTip READ addToolTip NOTIFY countChanged)
public:
    enum Role {
        WorkspaceIdRole = Qt::UserRole + 1,
        NameRole,
        NumberRole,
        IsActiveRole,
        HasUnreadRole,
        // Not active and unread: the pill wears the unread stroke.
        ShowsUnreadRole,
        // The unread pulse runs: set when ShowsUnread turns true while the row
        // is shown (a row first shown unread does not pulse), cleared when it turns false.
        IsPulsingRole,
        CanCloseRole,
        ShortcutLabelRole,
        ToolTipRole,
        // The folder the workspace was stored with is gone: the pill says so
        // and offers to choose the folder again.
        FolderMissingRole,
    };
    Q_ENUM(Role)

    explicit WorkspaceStripModel(QObject* parent = nullptr);
    ~WorkspaceStripModel() override;

    static QString shortcutLabel(int number);
    static QString pillToolTip(int number, const QString& name);
    // The tooltip of a workspace whose folder is gone, naming the path it had.
    static QString missingFolderToolTip(int number, const QString& name, const QString& folder);
    static QString addToolTip(int openCount);

    WorkspaceManager* workspaceManager() const { return m_manager; }
    QObject* workspaceManagerObject() const;
    void setWorkspaceManager(QObject* manager);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool canAdd() const;
    QString addToolTip() const;

    // Switches to the workspace of the row, also when it is active already.
    Q_INVOKABLE void switchTo(int row);
    // Closes the workspace of the row; the manager keeps the last one.
    Q_INVOKABLE void close(int row);
    // Opens a chosen local folder as a new workspace; false when nothing was added
    // (no local folder, no bookmark for it, or nine are open).
    Q_INVOKABLE bool addFolder(const QUrl& folder);
    // The workspace of the row, switched to, moves to the chosen folder (as
    // Change Project Directory moves it); false when it is not a local folder.
    Q_INVOKABLE bool chooseFolder(int row, const QUrl& folder);

signals:
    void workspaceManagerChanged();
    void countChanged();

private:
    struct Row {
        OrgWorkspace* workspace = nullptr;
        QObject* object = nullptr;   // the same object, for matching it while it is destroyed
        bool showsUnread = false;
        bool isPulsing = false;
    };

    void attach(WorkspaceManager* manager);
    int rowCountValue() const { return static_cast<int>(m_rows.size()); }
    OrgWorkspace* workspaceAt(int row) const;
    int rowOf(const QObject* object) const;
    bool isActive(const OrgWorkspace* workspace) const;
    Row makeRow(OrgWorkspace* workspace);
    void watch(OrgWorkspace* workspace);
    void unwatch(const Row& row);
    void syncRows();
    void removeRow(int row);
    void refreshUnread(int row);
    void refreshAllUnread();
    void emitRowChanged(int row, const QList<int>& roles);
    void emitAllChanged(const QList<int>& roles);
    void onWorkspaceDestroyed(QObject* object);

    QPointer<WorkspaceManager> m_manager;
    std::vector<Row> m_rows;
    int m_lastCount = 0;
};

} // namespace velmo
