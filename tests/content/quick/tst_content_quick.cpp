// Runs the analysis and library panels' Qt Quick tests over a temporary store
// with two saved formulas, one post and two analysis tabs.
#include "content/ContentFixture.h"
#include "ui/controls/RemoteImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ContentPlugin)

using namespace velmo;

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(engine);
        installRemoteImageProvider(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), new test::ContentFixture(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(content, Setup)

#include "tst_content_quick.moc"
