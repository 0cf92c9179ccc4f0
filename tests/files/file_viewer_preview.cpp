// Opens the file viewer on the file named on the command line (or a sample
// JSON file), for a look at it as a user sees it.
#include "files/viewer/FileViewerWindowController.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MermaidPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileMarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileViewerPlugin)

int main(int argc, char** argv)
{
    velmo::prepareMermaidWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString path = app.arguments().value(1);
    if (path.isEmpty()) {
        path = dir.filePath("sample.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(R"({"name": "velmo", "version": 3, "private": true, "tags": ["a", "b"], "nested": {"x": null, "y": 1.5}})");
    }
    auto& viewer = velmo::FileViewerWindowController::shared();
    viewer.setProjectRootProvider([] { return QDir::currentPath(); });
    viewer.show(path);
    QObject::connect(&viewer, &velmo::FileViewerWindowController::hidden, &app, &QCoreApplication::quit);
    return app.exec();
}
