// Runs the project panel's Qt Quick tests with the real view model over a fake
// environment (a real workspace manager, temporary folders) and the theme,
// controls, shell and onboarding modules linked in statically, as the app does.
#include "core/NotificationHub.h"
#include "support/TestFiles.h"
#include "tst_project_panel_environment.h"
#include "ui/controls/RemoteImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OrganizationPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OnboardingPlugin)

using namespace velmo;
using namespace velmo::test;

// What a test case sets up: a fresh environment with a base project path and
// an empty project folder, templates and an own organization on demand.
class ProjectPanelFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* environment READ environment NOTIFY environmentChanged)
    Q_PROPERTY(int toggleCount READ toggleCount CONSTANT)
public:
    ProjectPanelFixture()
    {
        connect(&NotificationHub::shared(), &NotificationHub::toggleProjectPanel, this, [this] { ++m_toggles; });
    }

    QObject* environment() const { return m_env.get(); }
    int toggleCount() const { return m_toggles; }

    Q_INVOKABLE void reset()
    {
        m_env.reset();
        m_base = std::make_unique<QTemporaryDir>();
        m_project = std::make_unique<QTemporaryDir>();
        m_env = std::make_unique<FakePanelEnvironment>(m_base->filePath(QStringLiteral("settings.json")));
        m_env->basePath = m_base->path();
        emit environmentChanged();
    }
    Q_INVOKABLE void openProject() { m_env->setProjectDirectory(m_project->path()); }
    Q_INVOKABLE void addTemplate(const QString& id, const QString& name, bool comingSoon = false)
    {
        writeTemplate(m_base->filePath(QStringLiteral("_templates")), id, name, comingSoon);
    }
    Q_INVOKABLE void removeTemplateFiles(const QString& id)
    {
        QDir(m_base->filePath(QStringLiteral("_templates/") + id)).removeRecursively();
    }
    Q_INVOKABLE void addOwnOrganization()
    {
        writeFile(m_project->filePath(QStringLiteral(".velmo/organization/general/_agents.md")), "# General\n");
        emit m_env->stateChanged();
    }
    Q_INVOKABLE bool projectHas(const QString& relative) const
    {
        return QFileInfo::exists(m_project->filePath(relative));
    }

signals:
    void environmentChanged();

private:
    std::unique_ptr<QTemporaryDir> m_base;
    std::unique_ptr<QTemporaryDir> m_project;
    std::unique_ptr<FakePanelEnvironment> m_env;
    int m_toggles = 0;
};

class Setup : public QObject {
    Q_OBJECT
public:
    Setup()
    {
        // Only the fixtures' templates are discovered, never the app's own.
        qputenv("VELMO_RESOURCE_DIR", m_noResources.filePath(QStringLiteral("none")).toLocal8Bit());
    }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installRemoteImageProvider(engine);
        installIconProvider(engine);
        qmlRegisterSingletonInstance("ProjectPanelTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    QTemporaryDir m_noResources;
    ProjectPanelFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(project_panel, Setup)

#include "tst_project_panel_quick.moc"
