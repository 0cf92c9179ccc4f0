// Not a test: the message list over the fixture thread in a window, for a look.
#include "chat/ChatFixture.h"
#include "ui/controls/LocalImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SpeechPlugin)

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    velmo::test::ChatFixture fixture;
    fixture.loadThread();
    // "--long": a pasted log of 2 MB at the end, to look at its fold.
    if (app.arguments().contains(QStringLiteral("--long"))) {
        QString log;
        for (int line = 1; log.size() < 2 * 1024 * 1024; ++line)
            log += QStringLiteral("%1 INFO request handled in 12 ms, status 200, path /api/items\n").arg(line, 6, 10, QChar('0'));
        fixture.appendText(QStringLiteral("L1"), log);
    }
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    velmo::installIconProvider(&engine);
    velmo::installLocalImageProvider(&engine);
    qmlRegisterSingletonInstance("ChatFixture", 1, 0, "Fixture", &fixture);
    engine.load(QUrl::fromLocalFile(QStringLiteral(PREVIEW_QML)));
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
