// The message list in a real window, drawn by the threaded render loop as in
// the app: once a thread of long answers has settled, nothing keeps drawing.
#include "chat/ChatFixture.h"
#include "rendering/FakeCodeHighlighter.h"
#include "rendering/highlight/SharedCodeHighlighter.h"
#include "ui/controls/LocalImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SpeechPlugin)

using namespace velmo;

class TestMessageListX11 : public QObject {
    Q_OBJECT

    FakeCodeHighlighter m_highlighter;

    // Waits until the window has drawn nothing for `quietMs`; false if that
    // does not happen within `timeoutMs`.
    static bool waitUntilQuiet(QQuickWindow& window, int quietMs, int timeoutMs)
    {
        // The render thread's frame signals come queued, and one posted before
        // the disconnect is still delivered after it: the timer outlives this call.
        const auto sinceFrame = std::make_shared<QElapsedTimer>();
        sinceFrame->start();
        const QMetaObject::Connection counting =
            connect(&window, &QQuickWindow::frameSwapped, &window, [sinceFrame] { sinceFrame->restart(); });
        const bool quiet = QTest::qWaitFor([&] { return sinceFrame->elapsed() >= quietMs; }, timeoutMs);
        disconnect(counting);
        return quiet;
    }

private slots:
    void initTestCase() { setSharedCodeHighlighter(&m_highlighter); }

    // A list view's hidden highlight used to glide after the newest row for
    // half a minute after each long answer settled, drawing every frame.
    void aSettledThreadOfLongAnswersDrawsNothing()
    {
        test::ChatFixture fixture;
        fixture.loadLongAnswers(3);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        installLocalImageProvider(&engine);
        engine.rootContext()->setContextProperty(QStringLiteral("fixture"), &fixture);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Velmo.Chat
            Window {
                width: 480
                height: 620
                visible: true
                MessageListView { anchors.fill: parent; chat: fixture.chat }
            })",
            QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QVERIFY2(waitUntilQuiet(*window, 1500, 20000), "the window kept drawing after its rows settled");
    }
};

QTEST_MAIN(TestMessageListX11)
#include "tst_message_list_x11.moc"
