// The chat panel in a real floating panel on a window manager: an image put on
// the X clipboard and pasted with Ctrl+V becomes an attachment, and one
// Shift+Tab changes the chat mode exactly once.
#include "ChatQuickFixture.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"
#include "ui/controls/LocalImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ProvisioningPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OrganizationPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SpeechPlugin)

using namespace velmo;

namespace {

void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

class PanelEnvironmentStub : public PanelEnvironment {
public:
    PanelLayout panelLayout() const override { return PanelLayout::fullHeight; }
    QObject* asObject() override { return &object; }
    QObject object;
};

} // namespace

class TestChatPanelX11 : public QObject {
    Q_OBJECT

    QTemporaryDir m_cache;

private slots:
    void initTestCase()
    {
        // Pasted images go under the cache location: keep them in the test's folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    }

    void clipboardImagePastesAndShiftTabCyclesOnce()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        installLocalImageProvider(&engine);
        qmlRegisterUncreatableType<ChatViewModel>("Velmo.Chat", 1, 0, "ChatViewModel", QStringLiteral("made by the app"));
        test::ChatQuickFixture fixture;
        fixture.reset();

        const QUrl chatContent(QStringLiteral("qrc:/qt/qml/Velmo/Chat/ChatPanelView.qml"));
        const QUrl otherContent = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/shell/x11/TypingContent.qml"));
        PanelWindowService service;
        for (PanelType kind : {PanelType::chat, PanelType::project})
            service.windowFactory().setMaker(kind, [&](const PanelWindowRequest& request) {
                const bool chat = request.kind == PanelType::chat;
                const QVariantMap properties = chat ? QVariantMap{{QStringLiteral("chat"), QVariant::fromValue(fixture.chat())}}
                                                    : QVariantMap{};
                return std::make_unique<QmlPanelWindow>(engine, request.kind, request.service,
                                                        chat ? chatContent : otherContent, properties, request.frame);
            });
        PanelEnvironmentStub environment;
        service.createPanels(&environment, nullptr);
        service.showPanels();
        auto* chat = dynamic_cast<QmlPanelWindow*>(service.panel(PanelType::chat));
        QVERIFY(chat && chat->window());
        QVERIFY(QTest::qWaitForWindowExposed(chat->window()));
        QTRY_VERIFY_WITH_TIMEOUT(chat->window()->isActive(), velmo::test::kWindowManagerWaitMs);
        auto* field = chat->window()->findChild<QQuickItem*>(QStringLiteral("inputField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());

        // A PNG on the clipboard, owned by xclip for as long as it runs.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString png = m_cache.filePath(QStringLiteral("clip.png"));
        QVERIFY(image.save(png));
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png});
        QVERIFY(xclip.waitForStarted());
        // The paste reads what the clipboard holds when Ctrl+V arrives: a
        // loaded machine can take a while to start xclip and let it claim it.
        QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::clipboard()->mimeData()->hasImage(), "xclip never put the picture on the clipboard",
                                  15000);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
        QTRY_COMPARE_WITH_TIMEOUT(fixture.attachments().size(), 1, 15000);
        const QFileInfo attached(fixture.attachments().first());
        QVERIFY(attached.fileName().startsWith(QStringLiteral("pasted_")));
        QCOMPARE(attached.suffix(), QStringLiteral("png"));
        QVERIFY(attached.absoluteFilePath().startsWith(m_cache.path()));
        QCOMPARE(field->property("text").toString(), QString());
        xclip.kill();
        xclip.waitForFinished();

        // One Shift+Tab: from the default mode to plan mode, and no further.
        auto* chatModel = qobject_cast<ChatViewModel*>(fixture.chat());
        QCOMPARE(chatModel->chatMode(), ChatMode::default_);
        xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab")});
        QTRY_COMPARE(chatModel->chatMode(), ChatMode::plan);
        QTest::qWait(300);
        QCOMPARE(chatModel->chatMode(), ChatMode::plan);
        QVERIFY(field->hasActiveFocus());
    }
};

QTEST_MAIN(TestChatPanelX11)
#include "tst_chat_panel_x11.moc"
