// Opens the settings window over a temporary environment on the tab named by
// the first argument ("general" unless given), for a look at it.
#include "app/environment/EnvironmentFakes.h"
#include "settings/SettingsWindow.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"

#include <QApplication>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RecordingPlugin)

int main(int argc, char** argv)
{
    velmo::test::isolateHome();
    QApplication app(argc, argv);
    velmo::test::EnvironmentFixture fixture;
    auto environment = fixture.make();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    velmo::installIconProvider(&engine);
    velmo::SettingsWindow window(engine, fixture.settings);
    window.setEnvironment(environment.get(), environment->workspaceManager());
    window.open();
    if (argc > 1 && window.window())
        window.window()->setProperty("currentKey", QString::fromLocal8Bit(argv[1]));
    return app.exec();
}
