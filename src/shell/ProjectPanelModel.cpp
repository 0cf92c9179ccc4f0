#include "shell/ProjectPanelModel.h"

#include "core/NotificationHub.h"
#include "core/PanelLayout.h"
#include "platform/FileOpener.h"
#include "organization/AgentSessionManagerInterface.h"
#include "organization/OrgWorkspace.h"
#include "organization/TemplateParserService.h"
#include "organization/WorkspaceManager.h"
#include "organization/ui/RoutineEdits.h"
#include "agents/sessions/thread/RoutineExecution.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <qcoro/qcorotask.h>

namespace velmo {

namespace {

QString bootstrapFailure(const QString& reason)
{
    return QStringLiteral("Could not bootstrap Velmo: %1.").arg(reason);
}

bool sameFile(const QString& a, const QString& b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The explorer's run button stays disabled until the dispatch has returned.
QCoro::Task<> dispatchThenRelease(AgentSessionManagerInterface* manager, QPointer<QObject> managerObject,
                                  Routine routine, QPointer<ProjectViewModel> explorer, QString path)
{
    if (managerObject)
        co_await manager->dispatchRoutine(std::move(routine));
    if (explorer)
        explorer->setRoutineBusy(path, false);
}

} // namespace

ProjectPanelModel::ProjectPanelModel(QObject* parent)
    : QObject(parent)
    , m_chooser(new TemplateChooserModel(this))
    , m_explorer(new ProjectViewModel(this))
{
    m_chooser->setShowGalleryByDefault(true);
    connect(m_chooser, &TemplateChooserModel::templateChosen, this,
            [this](const QString& templateId) { applyTemplate(templateId); });
    auto& hub = NotificationHub::shared();
    connect(&hub, &NotificationHub::agentDidCreateFile, m_explorer, &ProjectViewModel::handleAgentCreatedFile);
    connect(&hub, &NotificationHub::navigateToDepartment, m_explorer, &ProjectViewModel::navigateToFolder);
    connect(&hub, &NotificationHub::projectDidInitialize, m_explorer, &ProjectViewModel::refresh);
    connect(m_explorer, &ProjectViewModel::fileOpenRequested, this,
            [](const QString& path) { FileOpener::open(path); });
    connect(m_explorer, &ProjectViewModel::routineRunRequested, this, &ProjectPanelModel::runExplorerRoutine);
    connect(m_explorer, &ProjectViewModel::treeChanged, this, [this] {
        const bool unreadable = !m_explorer->readFailure().isEmpty();
        if (unreadable == m_folderUnreadable)
            return;
        m_folderUnreadable = unreadable;
        emit folderStateChanged();
    });
    connect(m_explorer, &ProjectViewModel::routineRunsChanged, this, [this] { updateRoutineRows(liveEnvironment()); });
}

ProjectPanelModel::~ProjectPanelModel() = default;

void ProjectPanelModel::setEnvironment(QObject* environment)
{
    if (environment == m_environmentObject)
        return;
    m_observation = std::make_unique<QObject>();
    m_environmentObject = environment;
    m_environment = qobject_cast<ProjectPanelEnvironment*>(environment);
    if (m_environment) {
        m_environment->observeProjectPanelState(m_observation.get(), [this] { reload(); });
        m_environment->observeRoutineRuns(m_observation.get(), [this] { updateRoutineRows(liveEnvironment()); });
    }
    emit environmentChanged();
    reload();
}

ProjectPanelEnvironment* ProjectPanelModel::liveEnvironment() const
{
    return m_environmentObject ? m_environment : nullptr;
}

void ProjectPanelModel::updateExplorer(ProjectPanelEnvironment* env)
{
    const QString folder = env ? env->projectFolder() : QString();
    const auto organization = env ? env->activeOrganization() : std::nullopt;
    const FileVisibility visibility = env ? env->fileVisibility() : FileVisibility::standard;
    m_explorer->setEnableFileViewer(env ? env->fileViewerEnabled() : true);
    m_explorer->setOrganizationFolder(organization ? organization->sourcePath : QString());
    AgentSessionManagerInterface* manager = env ? env->projectSessionManager() : nullptr;
    const std::optional<Template> loaded = manager ? manager->organization() : std::nullopt;
    InternalSubfolderMap subfolders = loaded ? internalSubfolders(*loaded) : InternalSubfolderMap();
    // The department folders only hide anything in the standard visibility.
    const bool subfoldersChanged = subfolders != m_internalSubfolders && visibility == FileVisibility::standard;
    const bool changed = folder != m_explorer->projectFolder() || visibility != m_visibility || !m_explorer->hasRoot()
                      || subfoldersChanged;
    m_visibility = visibility;
    m_internalSubfolders = subfolders;
    m_explorer->setInternalSubfolders(subfolders);
    m_explorer->setProjectFolder(folder);
    m_explorer->setVisibility(visibility);
    m_explorer->setAdmin(env && env->isAdminMode());
    updateRoutineRows(env);
    if (changed)
        m_explorer->loadDirectory(folder);
}

void ProjectPanelModel::updateRoutineRows(ProjectPanelEnvironment* env)
{
    AgentSessionManagerInterface* manager = env ? env->projectSessionManager() : nullptr;
    const std::optional<Template> organization = manager ? manager->organization() : std::nullopt;
    if (!organization)
        return m_explorer->setRoutineRowStates({});
    m_explorer->setRoutineRowStates(routineRowStates(*organization, manager->activeExecutions(),
        [explorer = m_explorer](const QString& path) { return explorer->isRoutineBusy(path); }));
}

// The overview's rule: a routine runs while its dispatch is pending or a
// thread of it has the running status.
RoutineRowStates ProjectPanelModel::routineRowStates(const Template& organization,
    const QList<RoutineExecution*>& threads, const std::function<bool(const QString& path)>& dispatching)
{
    QSet<QString> running;
    for (const RoutineExecution* thread : threads) {
        if (thread && thread->routine() && thread->status() == ExecutionStatus::running)
            running.insert(thread->routine()->id);
    }
    RoutineRowStates states;
    for (const Department& department : organization.departments) {
        for (const Routine& routine : department.routines) {
            const QString path = QDir::cleanPath(routine.fileURL);
            states.insert(path, {cadenceDisplayName(routine.cadence), running.contains(routine.id) || dispatching(path),
                                 cadenceColor(routine.cadence)});
        }
    }
    return states;
}

InternalSubfolderMap ProjectPanelModel::internalSubfolders(const Template& organization)
{
    InternalSubfolderMap map;
    for (const Department& department : organization.departments)
        map.insert(QDir::cleanPath(department.folderURL),
                   department.knownSubfolders | organization.runtimeKnownSubfolders);
    return map;
}

std::optional<Routine> ProjectPanelModel::routineForFile(const Template& organization, const QString& path)
{
    for (const Department& department : organization.departments) {
        for (const Routine& routine : department.routines) {
            if (sameFile(routine.fileURL, path))
                return routine;
        }
    }
    return std::nullopt;
}

void ProjectPanelModel::runExplorerRoutine(const QString& path)
{
    ProjectPanelEnvironment* env = liveEnvironment();
    AgentSessionManagerInterface* manager = env ? env->projectSessionManager() : nullptr;
    const auto lookUp = [&]() -> std::optional<Routine> {
        const std::optional<Template> organization = manager ? manager->organization() : std::nullopt;
        return organization ? routineForFile(*organization, path) : std::nullopt;
    };
    std::optional<Routine> routine = lookUp();
    // A routine file written since the organization was last read is picked up by a reload.
    if (!routine && manager) {
        env->reloadProjectOrganization();
        manager = env->projectSessionManager();
        routine = lookUp();
    }
    if (!routine || !manager) {
        m_explorer->setRoutineBusy(path, false);
        return;
    }
    dispatchThenRelease(manager, manager->asObject(), *routine, m_explorer, path);
}

void ProjectPanelModel::reload()
{
    ProjectPanelEnvironment* env = liveEnvironment();
    updateExplorer(env);
    const QString folder = env ? env->projectFolder() : QString();
    const QString organization = env ? ownOrganizationPath(env->activeOrganization()) : QString();
    if (folder == m_projectFolder && organization == m_organizationPath)
        return;
    m_projectFolder = folder;
    m_organizationPath = organization;
    emit folderStateChanged();
}

QString ProjectPanelModel::ownOrganizationPath(const std::optional<PanelOrganization>& organization)
{
    if (!organization || organization->isDefault)
        return {};
    return organization->sourcePath;
}

void ProjectPanelModel::toggleOrganizationSection()
{
    m_organizationExpanded = !m_organizationExpanded;
    emit sectionsChanged();
}

void ProjectPanelModel::toggleProjectSection()
{
    m_projectExpanded = !m_projectExpanded;
    emit sectionsChanged();
}

void ProjectPanelModel::hidePanel()
{
    emit NotificationHub::shared().toggleProjectPanel();
}

void ProjectPanelModel::chooseFolder(const QUrl& folder)
{
    ProjectPanelEnvironment* env = liveEnvironment();
    if (!env || !folder.isLocalFile())
        return;
    const QString path = folder.toLocalFile();
    if (path.isEmpty())
        return;
    env->setProjectDirectory(QDir::cleanPath(path));
}

QList<TemplateManifest> ProjectPanelModel::discoverTemplates(const QString& velmoProjectPath,
                                                             const QList<TemplateManifest>& previous)
{
    QList<TemplateManifest> templates = previous;
    if (const auto folder = TemplateParserService::templatesDirectory(velmoProjectPath))
        templates = TemplateParserService::loadTemplateManifests(*folder);
    if (templates.isEmpty()) {
        if (const auto legacy = TemplateParserService::legacyTemplateManifest(velmoProjectPath))
            templates = {*legacy};
    }
    return templates;
}

void ProjectPanelModel::openTemplateSelector()
{
    if (ProjectPanelEnvironment* env = liveEnvironment())
        m_chooser->setTemplates(discoverTemplates(env->velmoProjectPath(), m_chooser->templates()));
    // Each opening starts on the gallery, with no detail page and no waitlist sheet.
    m_chooser->closeWaitlist();
    m_chooser->closeDetail();
    setErrorText({});
    m_showingTemplateSelector = true;
    emit selectorChanged();
}

void ProjectPanelModel::closeTemplateSelector()
{
    if (!m_showingTemplateSelector)
        return;
    m_showingTemplateSelector = false;
    emit selectorChanged();
}

bool ProjectPanelModel::applyTemplate(const QString& templateId)
{
    const std::optional<TemplateManifest> manifest = m_chooser->manifest(templateId);
    closeTemplateSelector();
    if (!manifest) {
        setErrorText(bootstrapFailure(QStringLiteral("the template is no longer offered")));
        return false;
    }
    if (manifest->comingSoon) {
        setErrorText(bootstrapFailure(QStringLiteral("the template is not available yet")));
        return false;
    }
    ProjectPanelEnvironment* env = liveEnvironment();
    WorkspaceManager* manager = env ? env->workspaceManager() : nullptr;
    OrgWorkspace* workspace = manager ? manager->activeWorkspace() : nullptr;
    if (!workspace) {
        setErrorText(bootstrapFailure(QStringLiteral("no project folder is open")));
        return false;
    }
    if (const auto error = workspace->initializeProject(*manifest, manager->modelContext())) {
        setErrorText(bootstrapFailure(describe(*error).toLower()));
        return false;
    }
    setErrorText({});
    reload();
    return true;
}

void ProjectPanelModel::dismissError() { setErrorText({}); }

double ProjectPanelModel::backgroundOpacity(int layoutStyle)
{
    switch (static_cast<LayoutStyle>(layoutStyle)) {
    case LayoutStyle::deepOcean: return 0.5;
    case LayoutStyle::liquidGlass: return 0.15;
    case LayoutStyle::matrix: return 0.4;
    case LayoutStyle::solidSnake: return 0.45;
    case LayoutStyle::roseGold: return 0.3;
    case LayoutStyle::neutralGlass: return 0.05;
    }
    return 0.5;
}

void ProjectPanelModel::setErrorText(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

} // namespace velmo
