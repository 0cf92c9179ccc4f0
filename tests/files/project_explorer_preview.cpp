// Shows the project explorer on the folder named on the command line (or the
// current one; "-" for none), for a look at it as a user sees it. The folder
// counts as the organization folder, so its routine files show as routine rows.
#include "files/ProjectViewModel.h"
#include "ui/theme/IconImageProvider.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FilesPlugin)

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = app.arguments().value(1, QDir::currentPath());
    velmo::ProjectViewModel model;
    if (folder != QLatin1String("-")) {
        model.setProjectFolder(QDir(folder).absolutePath());
        model.setOrganizationFolder(QDir(folder).absolutePath());
    }
    model.setVisibility(velmo::FileVisibility::developer);
    model.refresh();
    model.handleAgentCreatedFile(QDir(folder).absoluteFilePath(app.arguments().value(2)));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    velmo::installIconProvider(&engine);
    QQuickWindow window;
    window.setColor(QColor(0x1e, 0x22, 0x30));
    window.resize(360, 720);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Files/ProjectExplorerView.qml")));
    auto* view = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&model)}}));
    if (!view) {
        qWarning() << component.errorString();
        return 1;
    }
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    window.show();
    return app.exec();
}
