// Shows the Markdown and code views with fixture data in a window, for a look
// at them as a user sees them (not a test).
#include "../FakeCodeHighlighter.h"
#include "rendering/highlight/SharedCodeHighlighter.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    velmo::FakeCodeHighlighter highlighter;
    velmo::setSharedCodeHighlighter(&highlighter);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    velmo::installIconProvider(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(PREVIEW_QML)));
    view.resize(640, 900);
    view.show();
    return app.exec();
}
