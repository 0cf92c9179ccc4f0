#include "files/ProjectViewModel.h"

#include "core/Log.h"
#include "core/NotificationHub.h"
#include "core/OffThread.h"
#include "files/FileManagerReveal.h"
#include "files/ProjectContainment.h"
#include "platform/FileService.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QUrl>

namespace velmo {

namespace {

std::optional<FileTreeNode> filterNode(const FileTreeNode& node, const QString& query)
{
    const bool matches = node.name.toLower().contains(query);
    if (node.isDirectory && node.children) {
        auto kept = std::make_shared<QVector<FileTreeNode>>();
        for (const FileTreeNode& child : *node.children)
            if (auto filtered = filterNode(child, query))
                kept->push_back(std::move(*filtered));
        if (kept->isEmpty() && !matches)
            return std::nullopt;
        FileTreeNode copy = node;
        copy.children = kept->isEmpty() ? nullptr : std::shared_ptr<const QVector<FileTreeNode>>(kept);
        return copy;
    }
    return matches ? std::optional<FileTreeNode>(node) : std::nullopt;
}

} // namespace

ProjectViewModel::ProjectViewModel(QObject* parent) : QObject(parent), m_rows(new ProjectTreeModel(this))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(250);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        const QString path = m_pendingReveal;
        connect(this, &ProjectViewModel::loadFinished, this, [this, path] { revealAgentCreatedFile(path); },
                Qt::SingleShotConnection);
        refresh();
    });
}

ProjectViewModel::~ProjectViewModel() = default;

void ProjectViewModel::setProjectFolder(const QString& folder)
{
    if (folder == m_projectFolder)
        return;
    m_projectFolder = folder;
    setError({});
    emit projectFolderChanged();
}

void ProjectViewModel::setVisibility(FileVisibility visibility)
{
    if (visibility == m_visibility)
        return;
    m_visibility = visibility;
    emit visibilityChanged();
}

void ProjectViewModel::setRoutineRowStates(const RoutineRowStates& states)
{
    if (states == m_routineStates)
        return;
    m_routineStates = states;
    rebuildRows();
}

void ProjectViewModel::setAdmin(bool admin)
{
    if (admin == m_isAdmin)
        return;
    m_isAdmin = admin;
    emit visibilityChanged();
}

QString ProjectViewModel::headerTitle() const
{
    if (m_projectFolder.isEmpty())
        return QStringLiteral("No Project Selected");
    // Each word's first letter upper case, the rest lower, by the locale's rules.
    const QString name = QFileInfo(m_projectFolder).fileName();
    QString out;
    bool wordStart = true;
    const QLocale locale;
    for (const QChar c : name) {
        out += wordStart ? locale.toUpper(QString(c)) : locale.toLower(QString(c));
        wordStart = c.isSpace();
    }
    return out;
}

void ProjectViewModel::loadDirectory(const QString& folder)
{
    const QString target = folder.isEmpty() ? m_projectFolder : folder;
    logDebug(project) << "loadDirectory called";
    logDebug(project) << "targetURL: " << (target.isEmpty() ? QStringLiteral("nil") : target);
    const quint64 generation = ++m_generation;
    if (target.isEmpty()) {
        logDebug(project) << "No project directory URL, clearing rootNode";
        m_root.reset();
        m_readFailure.clear();
        if (m_loading) {
            m_loading = false;
            emit isLoadingChanged();
        }
        rebuildRows();
        emit treeChanged();
        emit loadFinished();
        return;
    }
    if (!m_loading) {
        m_loading = true;
        emit isLoadingChanged();
    }
    logDebug(project) << "Building file tree at: " << target;
    ProjectTreeOptions options{m_visibility, m_internalSubfolders};
    using Built = std::pair<std::optional<FileTreeNode>, std::optional<QString>>;
    runOffThread(
        this,
        [target, options, lister = m_lister] {
            bool unlisted = false;
            std::optional<FileTreeNode> root = ProjectTreeBuilder::build(target, options, lister, &unlisted);
            std::optional<QString> failure;
            if (unlisted)
                failure = ProjectTreeBuilder::listingFailure(target).value_or(QStringLiteral("it could not be listed"));
            return Built{std::move(root), std::move(failure)};
        },
        [this, generation](Built built) { publish(generation, std::move(built.first), std::move(built.second)); });
}

void ProjectViewModel::publish(quint64 generation, std::optional<FileTreeNode> root, std::optional<QString> readFailure)
{
    if (generation != m_generation) {
        logDebug(project) << "Discarded an older tree build";
        return;
    }
    m_root = std::move(root);
    m_readFailure = readFailure ? QStringLiteral("The project folder cannot be read: ") + *readFailure : QString();
    logDebug(project) << "File tree built: " << (m_root ? m_root->name : QStringLiteral("nil"))
                      << ", children: " << (m_root && m_root->children ? m_root->children->size() : 0);
    if (m_root)
        m_expanded.insert(m_root->id);
    m_loading = false;
    rebuildRows();
    emit treeChanged();
    emit isLoadingChanged();
    emit loadFinished();
}

std::optional<FileTreeNode> ProjectViewModel::filteredRoot() const
{
    if (!m_root || m_searchQuery.isEmpty())
        return m_root;
    return filterNode(*m_root, m_searchQuery.toLower());
}

void ProjectViewModel::setSearchQuery(const QString& query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    rebuildRows();
    emit searchQueryChanged();
    emit treeChanged();
}

void ProjectViewModel::rebuildRows()
{
    QVector<ProjectTreeRow> rows;
    if (const auto root = filteredRoot())
        appendRows(*root, 0, true, rows);
    m_rows->apply(rows);
}

void ProjectViewModel::appendRows(const FileTreeNode& node, int depth, bool isRoot, QVector<ProjectTreeRow>& out)
{
    ProjectTreeRow row;
    row.id = node.id;
    row.name = node.name;
    row.depth = depth;
    row.isDirectory = node.isDirectory;
    row.isExpanded = node.isDirectory && m_expanded.contains(node.id);
    row.isRoot = isRoot;
    row.isRoutine = isRoutineFile(node.id) && !node.isDirectory;
    if (row.isRoutine) {
        const RoutineRowState state = m_routineStates.value(QDir::cleanPath(node.id));
        row.routineCadence = state.cadence;
        row.routineCadenceColor = state.cadenceColor;
        row.routineRunning = state.running;
    }
    row.isSelected = node.id == m_selected;
    if (!node.isDirectory && !row.isRoutine)
        if (const auto recency = touchRecency(node.id))
            row.recency = int(*recency);
    row.childCount = node.children ? int(node.children->size()) : 0;
    row.iconName = node.iconName();
    row.iconColorName = node.iconColorName();
    out.push_back(row);
    if (row.isExpanded && node.children)
        for (const FileTreeNode& child : *node.children)
            appendRows(child, depth + 1, false, out);
}

void ProjectViewModel::toggleExpanded(const QString& id)
{
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    rebuildRows();
}

void ProjectViewModel::setSelected(const QString& id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    rebuildRows();
    emit selectionChanged();
}

void ProjectViewModel::setError(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorChanged();
}

void ProjectViewModel::reportFailure(const QString& folder, const QString& text)
{
    if (folder == m_projectFolder)
        setError(text);
}

void ProjectViewModel::activateRow(const QString& id)
{
    const int row = m_rows->indexOf(id);
    if (row < 0)
        return;
    const ProjectTreeRow& r = m_rows->rows()[row];
    if (r.isDirectory) {
        toggleExpanded(id);
        return;
    }
    setSelected(id);
    if (m_enableFileViewer)
        emit fileOpenRequested(id);
}

bool ProjectViewModel::expandAncestors(const QString& target, const FileTreeNode& from)
{
    if (!from.children)
        return false;
    for (const FileTreeNode& child : *from.children) {
        if (child.id == target || (child.isDirectory && expandAncestors(target, child))) {
            m_expanded.insert(from.id);
            return true;
        }
    }
    return false;
}

void ProjectViewModel::handleAgentCreatedFile(const QString& path)
{
    if (m_projectFolder.isEmpty() || !ProjectContainment::isStrictlyInside(path, m_projectFolder))
        return;
    m_agentTouched.insert(path, now());
    m_pendingReveal = path;
    m_debounce.start();
}

void ProjectViewModel::revealAgentCreatedFile(const QString& path)
{
    if (!m_root)
        return;
    const QString id = QDir::cleanPath(path);
    if (!expandAncestors(id, *m_root)) {
        logWarning(project) << "Agent-created file not found in tree: " << path;
        return;
    }
    m_selected.clear();
    setSelected(id);
    logInfo(project) << "Auto-navigated to agent-created file: " << QFileInfo(id).fileName();
}

void ProjectViewModel::navigateToFolder(const QString& folder)
{
    if (!m_root)
        return;
    const QString id = QDir::cleanPath(folder);
    if (id != m_root->id && !expandAncestors(id, *m_root)) {
        logWarning(project) << "Department folder not found in tree: " << folder;
        return;
    }
    m_expanded.insert(id);
    m_selected.clear();
    setSelected(id);
}

std::optional<TouchRecency> ProjectViewModel::touchRecency(const QString& path)
{
    const auto it = m_agentTouched.constFind(path);
    if (it == m_agentTouched.cend())
        return std::nullopt;
    const qint64 age = it->secsTo(now());
    if (age < 60)
        return TouchRecency::underOneMinute;
    if (age < 300)
        return TouchRecency::underFiveMinutes;
    if (age < 900)
        return TouchRecency::underFifteenMinutes;
    if (age < 3600)
        return TouchRecency::underOneHour;
    m_agentTouched.remove(path);
    return std::nullopt;
}

bool ProjectViewModel::isRoutineFile(const QString& path) const
{
    if (m_organizationFolder.isEmpty() || !path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
        return false;
    const QString prefix = m_organizationFolder.endsWith(u'/') ? m_organizationFolder : m_organizationFolder + u'/';
    if (!path.startsWith(prefix))
        return false;
    return (u'/' + path.mid(prefix.size())).contains(QLatin1String("/knowledge/routines/"));
}

void ProjectViewModel::runRoutine(const QString& id)
{
    if (!isRoutineFile(id) || m_busyRoutines.contains(id))
        return;
    setRoutineBusy(id, true);
    emit routineRunRequested(id);
}

void ProjectViewModel::setRoutineBusy(const QString& path, bool busy)
{
    const bool changed = busy ? !m_busyRoutines.contains(path) : m_busyRoutines.remove(path);
    if (busy)
        m_busyRoutines.insert(path);
    if (changed) {
        ++m_routineRunsRevision;
        emit routineRunsChanged();
    }
}

void ProjectViewModel::openSettings()
{
    emit NotificationHub::shared().openSettingsRequested();
}

bool ProjectViewModel::isRoutineBusy(const QString& path, int) const
{
    return m_busyRoutines.contains(path);
}

QString ProjectViewModel::fileUrlText(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("\r\n");
}

void ProjectViewModel::reveal(const QString& id)
{
    QPointer<ProjectViewModel> self(this);
    FileManagerReveal::reveal(id, [self, id, root = m_projectFolder](RevealOutcome outcome) {
        if (self && outcome == RevealOutcome::nothingOpened)
            self->reportFailure(root, FileManagerReveal::failureText(id));
    });
}

QString ProjectViewModel::deleteTitle() const
{
    const QString name = m_nodeToDelete.isEmpty() ? QStringLiteral("item") : QFileInfo(m_nodeToDelete).fileName();
    return QStringLiteral("Move \"%1\" to Trash?").arg(name);
}

QString ProjectViewModel::deleteMessageFor(bool isFolder, int count)
{
    if (!isFolder || count == 0)
        return QStringLiteral("You can recover this item from the Trash.");
    const QString number = count < 0 ? QStringLiteral("more than %1").arg(QLocale(QLocale::English).toString(deleteCountCap))
                                     : QString::number(count);
    return QStringLiteral("This folder contains %1 item(s). You can recover it from the Trash.").arg(number);
}

int ProjectViewModel::countContents(const QString& folder, int cap)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories); // does not follow links without FollowSymlinks
    int count = 0;
    while (it.hasNext()) {
        it.next();
        if (++count > cap)
            return -1;
    }
    return count;
}

// The root and routine files are not offered to the Trash.
void ProjectViewModel::requestDelete(const QString& id)
{
    if ((m_root && id == m_root->id) || isRoutineFile(id))
        return;
    const quint64 request = ++m_deleteRequest;
    m_nodeToDelete = id;
    const QFileInfo info(id);
    const bool isFolder = info.isDir() && !info.isSymLink();
    m_deleteMessage = deleteMessageFor(false, 0);
    if (!isFolder) {
        m_showDeleteConfirmation = true;
        emit deleteStateChanged();
        return;
    }
    runOffThread(this, [id] { return countContents(id, deleteCountCap); }, [this, request](int count) {
        if (request != m_deleteRequest)
            return;
        m_deleteMessage = deleteMessageFor(true, count);
        m_showDeleteConfirmation = true;
        emit deleteStateChanged();
    });
}

void ProjectViewModel::cancelDelete()
{
    ++m_deleteRequest;
    m_nodeToDelete.clear();
    m_showDeleteConfirmation = false;
    emit deleteStateChanged();
}

void ProjectViewModel::confirmDelete()
{
    m_showDeleteConfirmation = false;
    if (m_nodeToDelete.isEmpty()) {
        emit deleteStateChanged();
        return;
    }
    m_deleting = true;
    emit deleteStateChanged();
    deleteNode(m_nodeToDelete, [this](bool) {
        m_deleting = false;
        m_nodeToDelete.clear();
        emit deleteStateChanged();
    });
}

void ProjectViewModel::deleteNode(const QString& path, std::function<void(bool)> done)
{
    auto finish = [this, done](bool ok) {
        if (done)
            done(ok);
        emit deleteFinished(ok);
    };
    if (m_projectFolder.isEmpty() || !ProjectContainment::mayRemove(path, m_projectFolder)) {
        logWarning(project) << "Attempted to delete project root - blocked";
        finish(false);
        return;
    }
    setError({});
    using Outcome = std::optional<QString>; // the error text, none on success
    runOffThread(
        this,
        [path] {
            const auto result = FileService::moveToTrash(path);
            return result.ok() ? Outcome() : Outcome(describe(result.error()));
        },
        [this, path, finish, root = m_projectFolder](Outcome error) {
            if (error) {
                logError(project) << "Failed to delete: " << *error;
                reportFailure(root, *error);
                finish(false);
                return;
            }
            logInfo(project) << "Moved to trash: " << QFileInfo(path).fileName();
            if (m_selected == path) {
                m_selected.clear();
                emit selectionChanged();
            }
            connect(this, &ProjectViewModel::loadFinished, this, [finish] { finish(true); }, Qt::SingleShotConnection);
            refresh();
        });
}

bool ProjectViewModel::handleDrop(const QList<QUrl>& urls, const QString& targetId)
{
    const QFileInfo target(targetId);
    if (!target.isDir() || target.isSymLink() || m_projectFolder.isEmpty()
        || !ProjectContainment::isInsideOrRoot(targetId, m_projectFolder))
        return false;
    setError({});
    const QString root = m_projectFolder;
    const QString targetPath = ProjectContainment::canonical(targetId);
    QStringList sources;
    for (const QUrl& url : urls)
        sources << (url.isLocalFile() ? url.toLocalFile() : QString());
    struct Outcome {
        bool ok = true;
        QString error;
    };
    runOffThread(
        this,
        [sources, root, targetPath] {
            Outcome outcome;
            auto fail = [&outcome](const QString& text) {
                logError(project) << "Drop operation failed: " << text;
                outcome.ok = false;
                outcome.error = text;
            };
            for (const QString& source : sources) {
                if (source.isEmpty()) {
                    fail(QStringLiteral("Only local files can be dropped"));
                    continue;
                }
                const QString clean = QDir::cleanPath(source);
                const QFileInfo info(clean);
                const bool internal = ProjectContainment::mayRemove(clean, root);
                const QString resolved = info.isSymLink() ? clean : ProjectContainment::canonical(clean);
                if (QFileInfo(clean).absolutePath() == targetPath
                    || ProjectContainment::canonical(info.absolutePath()) == targetPath)
                    continue; // already in that folder
                if (info.isDir() && !info.isSymLink()
                    && (targetPath == resolved || targetPath.startsWith(resolved + u'/'))) {
                    fail(QStringLiteral("A folder cannot be moved into itself"));
                    continue;
                }
                const auto result = internal ? FileService::moveItem(clean, targetPath)
                                             : FileService::copyItem(clean, targetPath);
                if (!result.ok()) {
                    fail(describe(result.error()));
                    continue;
                }
                logInfo(project) << (internal ? "Moved internal file: " : "Copied external file: ") << info.fileName();
            }
            return outcome;
        },
        [this, targetId, root](Outcome outcome) {
            if (!outcome.ok)
                reportFailure(root, outcome.error);
            m_expanded.insert(targetId);
            connect(this, &ProjectViewModel::loadFinished, this, [this, ok = outcome.ok] { emit dropFinished(ok); },
                    Qt::SingleShotConnection);
            refresh();
        });
    return true;
}

} // namespace velmo
