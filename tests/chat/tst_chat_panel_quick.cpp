// Runs the chat panel's Qt Quick tests over the real chat view model, reached
// from QML through the `Fixture` singleton of the ChatTest module.
#include "ChatQuickFixture.h"
#include "support/TestEnvironment.h"
#include "ui/controls/LocalImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ProvisioningPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OrganizationPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SpeechPlugin)

class Setup : public QObject {
    Q_OBJECT
public:
    // Made before the application: pasted pictures go to a throwaway home.
    Setup() { velmo::test::isolateHome(); }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        velmo::installLocalImageProvider(engine);
        qmlRegisterUncreatableType<velmo::ChatViewModel>("Velmo.Chat", 1, 0, "ChatViewModel", QStringLiteral("made by the app"));
        qmlRegisterSingletonInstance("ChatTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    velmo::test::ChatQuickFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(chat_panel, Setup)

#include "tst_chat_panel_quick.moc"
