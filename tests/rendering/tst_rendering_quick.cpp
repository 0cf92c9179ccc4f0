// Runs the Markdown and code views' Qt Quick tests with the modules linked in
// statically and a fake highlighter as the shared one.
#include "FakeCodeHighlighter.h"
#include "rendering/highlight/SharedCodeHighlighter.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        velmo::setSharedCodeHighlighter(&m_highlighter);
    }

private:
    velmo::FakeCodeHighlighter m_highlighter;
};

QUICK_TEST_MAIN_WITH_SETUP(rendering, Setup)

#include "tst_rendering_quick.moc"
