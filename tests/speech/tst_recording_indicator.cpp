// The dictation indicator's view over the real theme and controls, linked in
// statically as the app links them.
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_SpeechPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(recording_indicator, Setup)

#include "tst_recording_indicator.moc"
