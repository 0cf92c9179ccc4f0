// Shows the Mobile settings tab over stand-in links with two approved phones
// and the local relay switched on at a free port, for a look at it.
#include "FakeRelayLinks.h"
#include "core/SettingsStore.h"
#include "platform/SecretStore.h"
#include "relay/MobileRelayService.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RelayPlugin)

int main(int argc, char** argv)
{
    using namespace velmo;
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    SecretStore secrets(dir.path(), false);
    test::FakeRelayLinks links;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installIconProvider(&engine);
    bool enabled = false;
    MobileRelayService::Options options;
    options.secrets = &secrets;
    options.localRelayEnabled = [&] { return enabled; };
    options.setLocalRelayEnabled = [&](bool on) { enabled = on; };
    MobileRelayService relay(&links, settings, &engine, options);
    relay.allowlist().approve(QStringLiteral("Ada's phone"), QByteArray(65, '\x04'));
    relay.allowlist().approve(QStringLiteral("Test tablet"), QByteArray(65, '\x04'));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Relay/MobileSettingsView.qml")));
    QObject* view = component.createWithInitialProperties({{QStringLiteral("relay"), QVariant::fromValue(&relay)}});
    if (!view) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(550, 480);
    window.setColor(QColor(0x14, 0x16, 0x1e));
    auto* item = qobject_cast<QQuickItem*>(view);
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    return app.exec();
}
