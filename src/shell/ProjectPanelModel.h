#pragma once
// The project panel's state and actions: which form the content takes (the
// placeholder without a folder, the sections with one, the bootstrap card while
// the folder has no organization of its own), the open sections, the template
// selector (the template chooser, opened on its gallery) with the templates
// discovered for it, and applying the chosen template into the active workspace. The view binds to it; every rule lives here.
#include "shell/ProjectPanelEnvironment.h"
#include "files/ProjectViewModel.h"
#include "onboarding/TemplateChooserModel.h"
#include "organization/Template.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velmo {

class RoutineExecution;

class ProjectPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The app environment as the panel window hands it to its views; anything
    // that does not implement ProjectPanelEnvironment counts as none.
    Q_PROPERTY(QObject* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QString projectFolder READ projectFolder NOTIFY folderStateChanged)
    Q_PROPERTY(bool hasProjectFolder READ hasProjectFolder NOTIFY folderStateChanged)
    Q_PROPERTY(QString organizationPath READ organizationPath NOTIFY folderStateChanged)
    Q_PROPERTY(bool hasOrganization READ hasOrganization NOTIFY folderStateChanged)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY folderStateChanged)
    Q_PROPERTY(bool showsSections READ showsSections NOTIFY folderStateChanged)
    Q_PROPERTY(bool showsOrganizationSection READ showsOrganizationSection NOTIFY folderStateChanged)
    Q_PROPERTY(bool showsBootstrapCard READ showsBootstrapCard NOTIFY folderStateChanged)
    Q_PROPERTY(bool organizationExpanded READ organizationExpanded NOTIFY sectionsChanged)
    Q_PROPERTY(bool projectExpanded READ projectExpanded NOTIFY sectionsChanged)
    Q_PROPERTY(bool showingTemplateSelector READ showingTemplateSelector NOTIFY selectorChanged)
    // The selector's content; its choice is applied with applyTemplate.
    Q_PROPERTY(velmo::TemplateChooserModel* chooser READ chooser CONSTANT)
    // The PROJECT section's file explorer.
    Q_PROPERTY(velmo::ProjectViewModel* explorer READ explorer CONSTANT)
    // Why the last bootstrap failed; empty after a success or a new attempt.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit ProjectPanelModel(QObject* parent = nullptr);
    ~ProjectPanelModel() override;

    QObject* environment() const { return m_environmentObject.data(); }
    void setEnvironment(QObject* environment);

    const QString& projectFolder() const { return m_projectFolder; }
    bool hasProjectFolder() const { return !m_projectFolder.isEmpty(); }
    const QString& organizationPath() const { return m_organizationPath; }
    bool hasOrganization() const { return !m_organizationPath.isEmpty(); }
    bool showsPlaceholder() const { return !hasProjectFolder(); }
    bool showsSections() const { return hasProjectFolder(); }
    bool showsOrganizationSection() const { return hasProjectFolder() && hasOrganization(); }
    // Not over a folder the explorer cannot read: a bootstrap could not write there either.
    bool showsBootstrapCard() const { return hasProjectFolder() && !hasOrganization() && !m_folderUnreadable; }
    bool organizationExpanded() const { return m_organizationExpanded; }
    bool projectExpanded() const { return m_projectExpanded; }
    bool showingTemplateSelector() const { return m_showingTemplateSelector; }
    TemplateChooserModel* chooser() const { return m_chooser; }
    ProjectViewModel* explorer() const { return m_explorer; }
    const QString& errorText() const { return m_errorText; }

    Q_INVOKABLE void toggleOrganizationSection();
    Q_INVOKABLE void toggleProjectSection();
    // Asks the panel window service to hide the panel; a later toggle shows it again.
    Q_INVOKABLE void hidePanel();
    // The folder chooser's answer: a local folder opens in the active workspace;
    // an empty or non-local address changes nothing.
    Q_INVOKABLE void chooseFolder(const QUrl& folder);
    // Discovers the templates, then opens the selector on its gallery whatever
    // discovery found.
    Q_INVOKABLE void openTemplateSelector();
    Q_INVOKABLE void closeTemplateSelector();
    // Closes the selector and scaffolds the template into the active workspace's
    // folder; false, with errorText saying why, when that did not happen.
    Q_INVOKABLE bool applyTemplate(const QString& templateId);
    Q_INVOKABLE void dismissError();
    // The opacity of the panel's background colour under a layout style.
    Q_INVOKABLE static double backgroundOpacity(int layoutStyle);

    // The templates of the base project path's templates folder (else of the
    // app's own); a missing folder keeps `previous`; an empty result falls back
    // to the legacy organization folder when there is one.
    static QList<TemplateManifest> discoverTemplates(const QString& velmoProjectPath,
                                                     const QList<TemplateManifest>& previous);
    // The organization folder that counts as the project's own: none without
    // one and none for the built-in default.
    static QString ownOrganizationPath(const std::optional<PanelOrganization>& organization);
    // Each department folder → the internal subfolder names it hides: its own
    // known subfolders and the organization's runtime ones (a later department
    // with the same folder replaces an earlier one).
    static InternalSubfolderMap internalSubfolders(const Template& organization);
    // Each routine's file with its cadence and whether a thread runs it now
    // (or its run is being dispatched, `dispatching`).
    static RoutineRowStates routineRowStates(const Template& organization, const QList<RoutineExecution*>& threads,
                                             const std::function<bool(const QString& path)>& dispatching);
    // The routine that the file at `path` defines; none when no routine has that file.
    static std::optional<Routine> routineForFile(const Template& organization, const QString& path);

signals:
    void environmentChanged();
    void folderStateChanged();
    void sectionsChanged();
    void selectorChanged();
    void errorTextChanged();

private:
    ProjectPanelEnvironment* liveEnvironment() const;
    void reload();
    // Feeds the explorer the folder and settings; reloads its tree when they changed.
    void updateExplorer(ProjectPanelEnvironment* env);
    void updateRoutineRows(ProjectPanelEnvironment* env);
    // Runs the routine of an explorer routine file; its button is released when
    // the dispatch is over, or at once when no routine has that file.
    void runExplorerRoutine(const QString& path);
    void setErrorText(const QString& text);

    QPointer<QObject> m_environmentObject;
    ProjectPanelEnvironment* m_environment = nullptr;
    // Receiver of the environment's change calls; replaced with the environment.
    std::unique_ptr<QObject> m_observation;
    TemplateChooserModel* m_chooser;
    ProjectViewModel* m_explorer;
    bool m_folderUnreadable = false;
    FileVisibility m_visibility = FileVisibility::standard;
    InternalSubfolderMap m_internalSubfolders;
    QString m_projectFolder;
    QString m_organizationPath;
    bool m_organizationExpanded = true;
    bool m_projectExpanded = true;
    bool m_showingTemplateSelector = false;
    QString m_errorText;
};

} // namespace velmo
