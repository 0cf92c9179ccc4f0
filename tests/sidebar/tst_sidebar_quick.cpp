// Runs the sidebar's Qt Quick tests over a real session manager, reached from
// QML through the `Fixture` singleton of the SidebarTest module.
#include "SidebarQuickFixture.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RecordingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SidebarPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        qmlRegisterSingletonInstance("SidebarTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    velmo::test::SidebarQuickFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(sidebar, Setup)

#include "tst_sidebar_quick.moc"
