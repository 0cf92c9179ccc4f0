// Window tiling on a real window manager: another application's window
// dropped on a screen half is fitted beside the real panel windows with one
// write; frames off by 7 pixels, our own windows and dialogs are left alone.
#include "platform/X11WindowObserver.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"
#include "shell/WindowTilingMediator.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)

using namespace velmo;

namespace {

// The panels sit on a 1600-pixel-wide area of the 1920 x 1080 screen, so
// both screen halves keep a strip beside them.
const QRect kPanelArea(0, 0, 1600, 1080);

unsigned long activeWindow()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    xprop.waitForFinished(5000);
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    return id.match(QString::fromLatin1(xprop.readAllStandardOutput())).captured(0).toULong(nullptr, 16);
}

// The active window once it belongs to the process, else 0.
unsigned long activeWindowOf(const QProcess& process)
{
    const unsigned long window = activeWindow();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_PID")});
    xprop.waitForFinished(5000);
    const QString pid = QString::fromLatin1(xprop.readAllStandardOutput()).section(QLatin1Char('='), 1).trimmed();
    return window && pid == QString::number(process.processId()) ? window : 0;
}

void xdotool(const QStringList& arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); }

// One move-and-resize request, as a drop ends in one frame.
void place(unsigned long window, const QRect& frame)
{
    QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window),
        QStringLiteral("-e"), QStringLiteral("0,%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())});
}

class PanelEnvironmentStub : public PanelEnvironment {
public:
    PanelLayout panelLayout() const override { return PanelLayout::docked; }
    QObject* asObject() override { return &object; }
    QObject object;
};

// Another application's window; `kind` is "normal" or "dialog".
struct Client {
    explicit Client(const QString& kind)
    {
        process.setProgram(QCoreApplication::applicationFilePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMO_TILING_CLIENT"), kind);
        process.setProcessEnvironment(env);
        process.start();
    }
    ~Client()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

} // namespace

class TestWindowTilingX11 : public QObject {
    Q_OBJECT

private slots:
    void halfScreenDropsAreFittedBesideThePanels()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        const QUrl content = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/shell/x11/TypingContent.qml"));
        PanelWindowService service;
        service.setScreenGeometrySource([] { return std::optional(kPanelArea); });
        for (PanelType kind : {PanelType::chat, PanelType::project})
            service.windowFactory().setMaker(kind, [&engine, &content](const PanelWindowRequest& request) {
                return std::make_unique<QmlPanelWindow>(engine, request.kind, request.service, content, QVariantMap{},
                    request.frame);
            });

        Client client(QStringLiteral("normal"));
        QVERIFY(client.process.waitForStarted());
        unsigned long window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = activeWindowOf(client.process)) != 0, 10000);

        PanelEnvironmentStub environment;
        service.createPanels(&environment, nullptr);
        service.showPanels();
        WindowTilingMediator* mediator = service.tilingMediator();
        QVERIFY(mediator && mediator->isActive());
        auto* chat = dynamic_cast<QmlPanelWindow*>(service.panel(PanelType::chat));
        QVERIFY(chat && QTest::qWaitForWindowExposed(chat->window()));
        // Our own panel is key now: nothing is followed.
        QTRY_COMPARE(activeWindow(), chat->window()->winId());
        QTRY_COMPARE(mediator->followedWindow(), 0UL);

        xdotool({QStringLiteral("windowactivate"), QString::number(window)});
        QTRY_COMPARE(activeWindow(), window);
        QTRY_COMPARE(mediator->followedWindow(), window);

        X11WindowObserver x11;
        const QList<QRect> panels = service.visiblePanelFrames();
        QCOMPARE(panels.size(), 2);
        const int leftEdge = panels[0].x();
        const int rightEdge = panels[1].x() + panels[1].width();
        QVERIFY(leftEdge > 100 && rightEdge < 1820);

        // Left half: the strip up to the chat panel, written once.
        place(window, QRect(0, 0, 960, 1080));
        QTRY_COMPARE(x11.readFrame(window).value_or(QRect()), QRect(0, 0, leftEdge, 1080));
        QTest::qWait(500);
        QCOMPARE(mediator->writeCount(), 1);
        QCOMPARE(x11.readFrame(window).value_or(QRect()), QRect(0, 0, leftEdge, 1080));

        // Right half: from the project panel's right edge to the screen's.
        place(window, QRect(960, 0, 960, 1080));
        QTRY_COMPARE(x11.readFrame(window).value_or(QRect()), QRect(rightEdge, 0, 1920 - rightEdge, 1080));
        QTest::qWait(500);
        QCOMPARE(mediator->writeCount(), 2);

        // 7 pixels off a half is no drop.
        place(window, QRect(7, 0, 960, 1080));
        QTRY_COMPARE(x11.readFrame(window).value_or(QRect()), QRect(7, 0, 960, 1080));
        QTest::qWait(500);
        QCOMPARE(mediator->writeCount(), 2);

        // A dialog taking the focus keeps the normal window followed, and is not moved itself.
        Client dialog(QStringLiteral("dialog"));
        QVERIFY(dialog.process.waitForStarted());
        unsigned long dialogWindow = 0;
        QTRY_VERIFY_WITH_TIMEOUT((dialogWindow = activeWindowOf(dialog.process)) != 0, 10000);
        QTest::qWait(200);
        QCOMPARE(mediator->followedWindow(), window);
        place(dialogWindow, QRect(0, 0, 960, 1080));
        QTRY_COMPARE(x11.readFrame(dialogWindow).value_or(QRect()), QRect(0, 0, 960, 1080));
        QTest::qWait(500);
        QCOMPARE(mediator->writeCount(), 2);

        // Our own window is never followed, even on a half.
        // (openbox may let the dialog keep the focus at the first request.)
        const unsigned long chatWindow = chat->window()->winId();
        for (int attempt = 0; attempt < 10 && activeWindow() != chatWindow; ++attempt) {
            xdotool({QStringLiteral("windowactivate"), QString::number(chatWindow)});
            QTest::qWait(300);
        }
        QCOMPARE(activeWindow(), chatWindow);
        QTRY_COMPARE(mediator->followedWindow(), 0UL);
        service.teardown();
    }
};

// Run with VELMO_TILING_CLIENT set, the program is another application's
// window (undecorated, so its frame is its client area) until it is killed.
int main(int argc, char** argv)
{
    const QByteArray kind = qgetenv("VELMO_TILING_CLIENT");
    if (!kind.isEmpty()) {
        QGuiApplication app(argc, argv);
        QWindow window;
        window.setFlags((kind == "dialog" ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint);
        window.setGeometry(300, 200, 600, 400);
        window.show();
        window.requestActivate();
        return app.exec();
    }
    velmo::test::isolateHome();
    QGuiApplication app(argc, argv);
    TestWindowTilingX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_tiling_x11.moc"
