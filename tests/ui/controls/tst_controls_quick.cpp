// Runs the shared controls' Qt Quick tests with the theme and controls modules
// linked in statically, as the app does.
#include "ui/controls/RemoteImageProvider.h"
#include "ui/theme/ControlPalette.h"
#include "ui/theme/IconImageProvider.h"
#include "ui/theme/Theme.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installRemoteImageProvider(engine);
        velmo::installIconProvider(engine);
        // Qt's own controls take the theme's colours, as in the app.
        new velmo::ControlPaletteFollower(*velmo::Theme::instance(), engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(controls, Setup)

#include "tst_controls_quick.moc"
