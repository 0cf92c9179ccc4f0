// Shows the analysis panel (two tabs) or the library panel over the sample
// store, for a look at them: content_preview [analysis|library]
#include "content/ContentFixture.h"
#include "ui/controls/RemoteImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ContentPlugin)

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    velmo::installIconProvider(&engine);
    velmo::installRemoteImageProvider(&engine);
    velmo::test::ContentFixture fixture;
    const bool library = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("library");
    QObject* model = library ? fixture.makeLibrary() : fixture.makeAnalysis(2);
    if (library)
        QMetaObject::invokeMethod(model, "load");
    const QUrl url(library ? QStringLiteral("qrc:/qt/qml/Velmo/Content/ContentLibraryPanelView.qml")
                           : QStringLiteral("qrc:/qt/qml/Velmo/Content/AnalysisPanelView.qml"));
    QQmlComponent component(&engine, url);
    QObject* view = component.createWithInitialProperties(
        {{library ? QStringLiteral("viewModel") : QStringLiteral("panel"), QVariant::fromValue(model)}});
    if (!view) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(library ? 720 : 600, library ? 560 : 700);
    window.setColor(Qt::black);
    auto* item = qobject_cast<QQuickItem*>(view);
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    return app.exec();
}
