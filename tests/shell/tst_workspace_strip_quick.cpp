// Runs the workspace strip's Qt Quick tests over a real workspace manager,
// reached from QML through the `Fixture` singleton of the StripTest module.
#include "ui/theme/IconImageProvider.h"
#include "WorkspaceStripFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OrganizationPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OnboardingPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        qmlRegisterSingletonInstance("StripTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    velmo::test::WorkspaceStripFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(workspace_strip, Setup)

#include "tst_workspace_strip_quick.moc"
