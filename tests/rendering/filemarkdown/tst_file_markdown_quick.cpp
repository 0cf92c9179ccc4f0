// Runs the Markdown preview's Qt Quick test with its modules linked in
// statically, as the app does.
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MermaidPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileMarkdownPlugin)

namespace {
// Qt WebEngine must be readied before the test's application object exists.
const bool webEngineReady = [] {
    velmo::prepareMermaidWebEngine();
    return true;
}();
} // namespace

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        Q_UNUSED(webEngineReady);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(file_markdown, Setup)

#include "tst_file_markdown_quick.moc"
