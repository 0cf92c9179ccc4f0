#pragma once
// The project explorer's state: the tree of the project folder (built on a
// worker, published here; only the newest build may publish), the expanded
// folders, the selection, the search, the marks of files agents just wrote,
// and the actions on the tree (Trash, drops, routine files). The host feeds it
// the project folder, the visibility and the organization's folders.
#include "files/FileTreeNode.h"
#include "files/ProjectTreeModel.h"
#include "files/ProjectTreeBuilder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmo {

enum class TouchRecency { underOneMinute, underFiveMinutes, underFifteenMinutes, underOneHour };

// What a routine row shows of the organization's routine for its file.
struct RoutineRowState {
    QString cadence;
    bool running = false;
    QString cadenceColor; // the badge's colour, "#rrggbb"
    bool operator==(const RoutineRowState&) const = default;
};
// Keyed by the routine file's cleaned path.
using RoutineRowStates = QHash<QString, RoutineRowState>;

class ProjectViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the project panel")
    Q_PROPERTY(QString projectFolder READ projectFolder NOTIFY projectFolderChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasRoot READ hasRoot NOTIFY treeChanged)
    Q_PROPERTY(bool hasFilteredRoot READ hasFilteredRoot NOTIFY treeChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString selectedFilePath READ selectedFilePath NOTIFY selectionChanged)
    // Why the last drop or Trash failed, shown until the next one, another
    // project folder or a dismissal; the tree's refreshes keep it.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    // Why the project folder itself cannot be read, empty when it can.
    Q_PROPERTY(QString readFailure READ readFailure NOTIFY treeChanged)
    Q_PROPERTY(velmo::ProjectTreeModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY visibilityChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY projectFolderChanged)
    // The Trash confirmation.
    Q_PROPERTY(bool showDeleteConfirmation READ showDeleteConfirmation NOTIFY deleteStateChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY deleteStateChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deleteStateChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY deleteStateChanged)
    Q_PROPERTY(QString nodeToDelete READ nodeToDelete NOTIFY deleteStateChanged)
    // Rises whenever a routine's run starts or ends, so run buttons re-read isRoutineBusy.
    Q_PROPERTY(int routineRunsRevision READ routineRunsRevision NOTIFY routineRunsChanged)

public:
    // More entries than this are reported as "more than 10,000".
    static constexpr int deleteCountCap = 10'000;

    explicit ProjectViewModel(QObject* parent = nullptr);
    ~ProjectViewModel() override;

    // Host inputs.
    void setProjectFolder(const QString& folder);
    void setVisibility(FileVisibility visibility);
    // The user mode behind the "Admin" badge (developer mode may widen the visibility beyond it).
    void setAdmin(bool admin);
    void setInternalSubfolders(const InternalSubfolderMap& map) { m_internalSubfolders = map; }
    void setOrganizationFolder(const QString& folder) { m_organizationFolder = folder; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setEnableFileViewer(bool enabled) { m_enableFileViewer = enabled; }
    // The routines' cadences and runs; the routine rows follow a change.
    void setRoutineRowStates(const RoutineRowStates& states);
    const RoutineRowStates& routineRowStates() const { return m_routineStates; }
    // Replaces how folders are listed (tests count and delay listings).
    void setLister(ProjectTreeBuilder::Lister lister) { m_lister = std::move(lister); }

    const QString& projectFolder() const { return m_projectFolder; }
    bool isLoading() const { return m_loading; }
    bool hasRoot() const { return m_root.has_value(); }
    bool hasFilteredRoot() const { return filteredRoot().has_value(); }
    const std::optional<FileTreeNode>& rootNode() const { return m_root; }
    std::optional<FileTreeNode> filteredRoot() const;
    const QString& searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    const QString& selectedFilePath() const { return m_selected; }
    const QString& errorText() const { return m_errorText; }
    const QString& readFailure() const { return m_readFailure; }
    ProjectTreeModel* rows() const { return m_rows; }
    FileVisibility visibility() const { return m_visibility; }
    bool isAdmin() const { return m_isAdmin; }
    QString headerTitle() const;
    const QSet<QString>& expandedNodes() const { return m_expanded; }

    bool showDeleteConfirmation() const { return m_showDeleteConfirmation; }
    QString deleteTitle() const;
    const QString& deleteMessage() const { return m_deleteMessage; }
    bool isDeleting() const { return m_deleting; }
    const QString& nodeToDelete() const { return m_nodeToDelete; }

    // Builds the tree of `folder` (the project folder when empty) on a worker.
    Q_INVOKABLE void loadDirectory(const QString& folder = {});
    Q_INVOKABLE void refresh() { loadDirectory(); }
    Q_INVOKABLE void toggleExpanded(const QString& id);
    // A tap on a row: folders fold, files are selected and, with the viewer
    // on, opened (fileOpenRequested).
    Q_INVOKABLE void activateRow(const QString& id);
    Q_INVOKABLE void handleAgentCreatedFile(const QString& path);
    Q_INVOKABLE void navigateToFolder(const QString& folder);
    std::optional<TouchRecency> touchRecency(const QString& path);
    bool isRoutineFile(const QString& path) const;

    // Trash: ask (counts the real contents on a worker), confirm, cancel.
    Q_INVOKABLE void requestDelete(const QString& id);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    // Moves the item to the Trash when it lies inside the project (never the
    // root or above it); calls `done` with the outcome.
    void deleteNode(const QString& path, std::function<void(bool)> done = {});
    // Moves (from inside the project) or copies (from outside) local files into
    // the folder `targetId`; false for a file target or an empty project.
    Q_INVOKABLE bool handleDrop(const QList<QUrl>& urls, const QString& targetId);
    Q_INVOKABLE void dismissError() { setError({}); }
    // Asks the host to run the routine of that file; its button stays
    // disabled until the host reports the run over (setRoutineBusy false).
    Q_INVOKABLE void runRoutine(const QString& id);
    void setRoutineBusy(const QString& path, bool busy);
    Q_INVOKABLE bool isRoutineBusy(const QString& path, int revision = 0) const;
    int routineRunsRevision() const { return m_routineRunsRevision; }
    // The item as a text/uri-list entry (percent-encoded file URL).
    Q_INVOKABLE static QString fileUrlText(const QString& path);
    Q_INVOKABLE void reveal(const QString& id);
    // The no-project state's "Open Settings": asks the app for its settings window.
    Q_INVOKABLE static void openSettings();

    // "This folder contains …" for a folder with `count` entries (-1: more than the cap).
    static QString deleteMessageFor(bool isFolder, int count);
    // Entries below `folder`, hidden ones included, links not followed; capped.
    static int countContents(const QString& folder, int cap);

signals:
    void projectFolderChanged();
    void isLoadingChanged();
    void treeChanged();
    void searchQueryChanged();
    void selectionChanged();
    void errorChanged();
    void visibilityChanged();
    void deleteStateChanged();
    void fileOpenRequested(const QString& path);
    void routineRunRequested(const QString& path);
    void loadFinished();
    void routineRunsChanged();
    void dropFinished(bool ok);
    void deleteFinished(bool ok);

private:
    void publish(quint64 generation, std::optional<FileTreeNode> root, std::optional<QString> readFailure);
    void rebuildRows();
    void appendRows(const FileTreeNode& node, int depth, bool isRoot, QVector<ProjectTreeRow>& out);
    void setSelected(const QString& id);
    void setError(const QString& text);
    // A failure is said only while the folder it happened in still shows.
    void reportFailure(const QString& folder, const QString& text);
    void revealAgentCreatedFile(const QString& path);
    bool expandAncestors(const QString& target, const FileTreeNode& from);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    QString m_projectFolder;
    QString m_organizationFolder;
    FileVisibility m_visibility = FileVisibility::standard;
    bool m_isAdmin = false;
    InternalSubfolderMap m_internalSubfolders;
    RoutineRowStates m_routineStates;
    ProjectTreeBuilder::Lister m_lister = ProjectTreeBuilder::listDirectory;
    std::function<QDateTime()> m_clock;
    bool m_enableFileViewer = true;

    std::optional<FileTreeNode> m_root;
    quint64 m_generation = 0;
    bool m_loading = false;
    QSet<QString> m_expanded;
    QString m_selected;
    QString m_searchQuery;
    QString m_errorText;
    QString m_readFailure;
    QHash<QString, QDateTime> m_agentTouched;
    QTimer m_debounce;
    QString m_pendingReveal;
    ProjectTreeModel* m_rows;

    bool m_showDeleteConfirmation = false;
    QString m_nodeToDelete;
    QString m_deleteMessage;
    bool m_deleting = false;
    quint64 m_deleteRequest = 0;
    QSet<QString> m_busyRoutines;
    int m_routineRunsRevision = 0;
};

} // namespace velmo
