// Runs the message views' Qt Quick tests with the modules linked in
// statically, a fake highlighter and the fixture chat as "ChatFixture".
#include "rendering/FakeCodeHighlighter.h"
#include "chat/ChatFixture.h"
#include "rendering/highlight/SharedCodeHighlighter.h"
#include "ui/controls/LocalImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SpeechPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        velmo::installLocalImageProvider(engine);
        velmo::setSharedCodeHighlighter(&m_highlighter);
        qmlRegisterType<velmo::test::ChatFixture>("ChatFixture", 1, 0, "ChatFixture");
    }

private:
    velmo::FakeCodeHighlighter m_highlighter;
};

QUICK_TEST_MAIN_WITH_SETUP(chat, Setup)

#include "tst_chat_quick.moc"
