// Runs the browser views' Qt Quick tests with the browser, theme and controls
// modules linked in statically, and a panel whose cookie import is scripted
// from the tests through `cookieImport`.
#include "browser/BrowserPanelModel.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_BrowserPlugin)

// The exported file and the outcome of the next import, as the tests set them.
class ScriptedCookieImport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasFile MEMBER hasFile)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString error MEMBER error)
public:
    bool hasFile = false;
    int count = 0;
    QString error;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        auto* import = new ScriptedCookieImport;
        import->setParent(engine);
        auto* panel = new velmo::BrowserPanelModel(nullptr, engine);
        panel->setCookieImport({[import] { return import->hasFile; }, [import] {
                                    velmo::CookieImportResult result;
                                    result.success = import->error.isEmpty();
                                    result.count = import->count;
                                    if (!result.success)
                                        result.error = import->error;
                                    return result;
                                }});
        engine->rootContext()->setContextProperty(QStringLiteral("cookieImport"), import);
        engine->rootContext()->setContextProperty(QStringLiteral("testPanel"), panel);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(browser, Setup)

#include "tst_browser_quick.moc"
