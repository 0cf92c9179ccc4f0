// The floating panels on a real window manager: on every desktop, above
// another application's window, the chat panel key when they show and the
// others shown without focus until clicked, so the user can type into any of
// them, and hidden and shown again together.
#include "support/AtFirstKey.h"
#include "core/NotificationHub.h"
#include "platform/X11WindowHints.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"
#include "ui/theme/IconImageProvider.h"
#include "ui/theme/Theme.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)

using namespace velmo;
using velmo::test::activeWindowId;
using velmo::test::kWindowManagerWaitMs;
using velmo::test::runTool;
using velmo::test::xdotool;
using velmo::test::windowIdOf;
using velmo::test::stackingOrder;

namespace {

QmlPanelWindow* panelOf(PanelWindowService& service, PanelType kind)
{
    return dynamic_cast<QmlPanelWindow*>(service.panel(kind));
}

// The _NET_WM_PID of a window given as "0x..."; 0 without one.
qint64 windowPid(const QString& id)
{
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID")})
        .section(QLatin1Char('='), 1)
        .trimmed()
        .toLongLong();
}

using velmo::test::AtFirstKey;

// The item named `name` among `from`'s items, at any depth (a list's rows
// are its items, not its objects' children).
QQuickItem* itemNamed(QQuickItem* from, const QString& name)
{
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    return nullptr;
}

// How the control with a panel's keyboard goes.
enum class Going { loaderSwitchesSheet, listRemovesRow, deleted, deletedAsTheKeyArrives };

class PanelEnvironmentStub : public PanelEnvironment {
public:
    PanelLayout panelLayout() const override { return PanelLayout::fullHeight; }
    QObject* asObject() override { return &object; }
    QObject object;
};

// The chat and project panels of `service` show a plain typing field.
void makeTypingPanels(PanelWindowService& service, QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installIconProvider(&engine);
    const QUrl content = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/shell/x11/TypingContent.qml"));
    for (PanelType kind : {PanelType::chat, PanelType::project})
        service.windowFactory().setMaker(kind, [&engine, content](const PanelWindowRequest& request) {
            return std::make_unique<QmlPanelWindow>(engine, request.kind, request.service, content, QVariantMap{},
                request.frame);
        });
}

} // namespace

class TestPanelWindowsX11 : public QObject {
    Q_OBJECT

private slots:
    void panelsFloatOnEveryDesktopTakeFocusWhenClickedAndToggleTogether()
    {
        QQmlEngine engine;
        PanelWindowService service;
        makeTypingPanels(service, engine);

        // An ordinary window of another application, which the user works in.
        QProcess other;
        other.setProgram(QCoreApplication::applicationFilePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMO_ORDINARY_WINDOW"), QStringLiteral("1"));
        other.setProcessEnvironment(env);
        other.start();
        QVERIFY(other.waitForStarted());
        // The window manager may report a window of its own as active first.
        QString ordinaryId;
        QTRY_VERIFY_WITH_TIMEOUT(!(ordinaryId = activeWindowId()).isEmpty() && ordinaryId != QStringLiteral("0x0")
                && windowPid(ordinaryId) == other.processId(),
            10000);

        PanelEnvironmentStub environment;
        service.createPanels(&environment, nullptr);
        service.showPanels();
        QmlPanelWindow* chat = panelOf(service, PanelType::chat);
        QmlPanelWindow* project = panelOf(service, PanelType::project);
        QVERIFY(chat && chat->window() && project && project->window());
        QVERIFY(QTest::qWaitForWindowExposed(chat->window(), kWindowManagerWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(project->window(), kWindowManagerWaitMs));
        QTRY_VERIFY(X11WindowHints::isSticky(chat->window()->winId()));
        QTRY_VERIFY(X11WindowHints::isSticky(project->window()->winId()));

        // Showing the panels makes the chat panel the key window; the project
        // panel is shown without taking focus.
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), windowIdOf(chat->window()), kWindowManagerWaitMs);
        QVERIFY(!project->window()->isActive());

        // Both above the other application's window in the stacking order.
        QTRY_VERIFY(stackingOrder().indexOf(windowIdOf(chat->window())) > stackingOrder().indexOf(ordinaryId));
        QVERIFY(stackingOrder().indexOf(windowIdOf(project->window())) > stackingOrder().indexOf(ordinaryId));

        // A click in the project panel's text field focuses that panel; typing lands there.
        const QRect frame = project->window()->geometry();
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()),
            QString::number(frame.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(project->window()->isActive(), kWindowManagerWaitMs);
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("hello")}));
        auto* field = project->window()->findChild<QQuickItem*>(QStringLiteral("field"));
        QVERIFY(field);
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("hello"));

        service.hidePanels();
        QTRY_VERIFY(!chat->window()->isVisible());
        service.showPanels();
        QTRY_VERIFY_WITH_TIMEOUT(chat->window()->isExposed(), kWindowManagerWaitMs);
        QVERIFY(panelOf(service, PanelType::project)->isVisible());
        service.teardown();
        other.kill();
        other.waitForFinished();
    }

    // A window the user opens from a view (as a diagram's own window is),
    // asked for partly off the screen's corner where the panels are: it opens
    // whole on the screen's free area and above every panel.
    void aWindowTheUserOpensIsWholeAboveThePanels()
    {
        QQmlEngine engine;
        PanelWindowService service;
        makeTypingPanels(service, engine);
        PanelEnvironmentStub environment;
        service.createPanels(&environment, nullptr);
        service.showPanels();
        QStringList panelIds;
        for (PanelType kind : {PanelType::chat, PanelType::project}) {
            QVERIFY(QTest::qWaitForWindowExposed(panelOf(service, kind)->window(), kWindowManagerWaitMs));
            panelIds << windowIdOf(panelOf(service, kind)->window());
        }

        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
import Velmo.Controls
Window {
    width: 700; height: 500
    x: Screen.width - 200; y: Screen.height - 100
    Component.onCompleted: UserWindows.open(this)
})", QUrl());
        std::unique_ptr<QObject> made(component.create());
        auto* window = qobject_cast<QWindow*>(made.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowManagerWaitMs));
        const QRect available = window->screen()->availableGeometry();
        QTRY_VERIFY_WITH_TIMEOUT(window->frameMargins().top() > 0 && available.contains(window->frameGeometry()),
            kWindowManagerWaitMs);
        const auto above = [&] {
            const QStringList order = stackingOrder();
            return std::all_of(panelIds.cbegin(), panelIds.cend(),
                [&](const QString& panel) { return order.indexOf(windowIdOf(window)) > order.indexOf(panel); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(above(), kWindowManagerWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), kWindowManagerWaitMs);
        made.reset();
        service.teardown();
    }

    // A window opened by a click in a view of another window (a diagram's
    // window from the file viewer, which covers the screen above the panels)
    // opens above that window with the keys, and stays above it when the user
    // clicks that window: it cannot be buried under a window that hides the
    // whole screen.
    void aWindowOpenedFromAViewOpensAboveItsWindow()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
import Velmo.Controls
Window {
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    x: 0; y: 0; width: Screen.width; height: Screen.height
    visible: true
    property alias opened: loader.item
    MouseArea { anchors.fill: parent; onClicked: loader.active = true }
    Loader {
        id: loader
        active: false
        sourceComponent: Window { width: 700; height: 500; Component.onCompleted: UserWindows.open(this) }
    }
})", QUrl());
        std::unique_ptr<QObject> made(component.create());
        auto* viewer = qobject_cast<QWindow*>(made.get());
        QVERIFY2(viewer, qPrintable(component.errorString()));
        const QString viewerId = windowIdOf(viewer);
        QVERIFY(test::waitForStep(QStringLiteral("the viewer active"), [&] { return activeWindowId() == viewerId; }, kWindowManagerWaitMs));

        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40"), QStringLiteral("click"),
            QStringLiteral("1")}));
        QPointer<QWindow> opened;
        QVERIFY(test::waitForStep(QStringLiteral("the window opened"), [&] {
            return (opened = viewer->property("opened").value<QWindow*>()) && opened->isExposed();
        }, kWindowManagerWaitMs));
        const QString openedId = windowIdOf(opened);
        const auto above = [&] {
            const QStringList order = stackingOrder();
            return order.contains(openedId) && order.indexOf(openedId) > order.indexOf(viewerId);
        };
        QVERIFY2(test::waitForStep(QStringLiteral("the window opened above the viewer"), above, kWindowManagerWaitMs),
            qPrintable(stackingOrder().join(u' ')));
        QVERIFY(test::waitForStep(QStringLiteral("the window opened active"), [&] { return activeWindowId() == openedId; }, kWindowManagerWaitMs));

        // A click on the window it came from, beside it, gives that window the keys and leaves it below.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40"), QStringLiteral("click"),
            QStringLiteral("1")}));
        QVERIFY(test::waitForStep(QStringLiteral("the viewer active again"), [&] { return activeWindowId() == viewerId; }, kWindowManagerWaitMs));
        QVERIFY2(test::waitForStep(QStringLiteral("the window still above the viewer"), above, 5000),
            qPrintable(stackingOrder().join(u' ') + QStringLiteral(" holds ") + openedId + QStringLiteral(" below ") + viewerId));
    }

    // A frameless panel still resizes from its edges and corners, through the
    // window manager; the browser's compact bar keeps its height. The frame
    // draws the style's glow.
    void panelsResizeFromTheirEdgesAndCorners()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        const QUrl content = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/shell/x11/TypingContent.qml"));
        QmlPanelWindow panel(engine, PanelType::chat, nullptr, content, QVariantMap{}, QRect(200, 150, 400, 500));
        QVERIFY(panel.window());
        panel.showWithoutActivating();
        QVERIFY(QTest::qWaitForWindowExposed(panel.window()));
        auto* glow = panel.window()->findChild<QQuickItem*>(QStringLiteral("panelGlow"));
        QVERIFY(glow);
        QCOMPARE(glow->property("glowColor").value<QColor>(), Theme::instance()->panelGlow());
        // Rounded corners (a compositor's) clip the content to them.
        auto* wrapper = panel.window()->findChild<QQuickItem*>(QStringLiteral("panelWrapper"));
        auto* body = panel.window()->findChild<QQuickItem*>(QStringLiteral("panelBody"));
        QVERIFY(wrapper && body);
        QVERIFY(wrapper->setProperty("shownRadius", 20));
        if (panel.window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
            QVERIFY(body->property("layer").value<QObject*>()->property("enabled").toBool());

        // Says whether every press finished. The pointer goes a step past the
        // drag distance first, where the resize begins, as a hand's would.
        const auto drag = [](QPoint from, QPoint by) {
            if (!xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                    QStringLiteral("mousedown"), QStringLiteral("1")}))
                return false;
            QTest::qWait(100);
            if (!xdotool({QStringLiteral("mousemove"), QString::number(from.x() + by.x() / 4),
                    QString::number(from.y() + by.y() / 4)}))
                return false;
            QTest::qWait(100);
            if (!xdotool({QStringLiteral("mousemove"), QString::number(from.x() + by.x() / 2),
                    QString::number(from.y() + by.y() / 2)}))
                return false;
            QTest::qWait(100);
            return xdotool({QStringLiteral("mousemove"), QString::number(from.x() + by.x()),
                QString::number(from.y() + by.y()), QStringLiteral("mouseup"), QStringLiteral("1")});
        };
        QRect before = panel.frame();
        QVERIFY(drag(before.bottomRight() - QPoint(2, 2), QPoint(60, 40)));
        QTRY_VERIFY_WITH_TIMEOUT(panel.frame().width() >= before.width() + 40
                && panel.frame().height() >= before.height() + 25, 5000);
        QCOMPARE(panel.frame().topLeft(), before.topLeft());

        before = panel.frame();
        QVERIFY(drag(QPoint(before.left() + 2, before.center().y()), QPoint(-50, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(panel.frame().left() <= before.left() - 30, 5000);
        QCOMPARE(panel.frame().right(), before.right());

        auto* handles = panel.window()->findChild<QQuickItem*>(QStringLiteral("resizeHandles"));
        QVERIFY(handles && handles->isVisible());
        panel.setCompactBar(true);
        QVERIFY(!handles->isVisible());
        panel.setCompactBar(false);
        QVERIFY(handles->isVisible());
        panel.close();
    }

    // A click on any edge or corner of a panel starts no resize: once the
    // button is up the pointer moves over and past the edge, and the panel
    // keeps its size. The window manager then moves the panel as asked, which
    // it does only after the pointer's moves: by then a resize that followed
    // the pointer would have shown.
    void aClickOnAnEdgeLeavesThePanelsSize_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPoint>("outward");
        QTest::newRow("left edge") << QStringLiteral("resizeLeft") << QPoint(-1, 0);
        QTest::newRow("right edge") << QStringLiteral("resizeRight") << QPoint(1, 0);
        QTest::newRow("top edge") << QStringLiteral("resizeTop") << QPoint(0, -1);
        QTest::newRow("bottom edge") << QStringLiteral("resizeBottom") << QPoint(0, 1);
        QTest::newRow("top left corner") << QStringLiteral("resizeTopLeft") << QPoint(-1, -1);
        QTest::newRow("top right corner") << QStringLiteral("resizeTopRight") << QPoint(1, -1);
        QTest::newRow("bottom left corner") << QStringLiteral("resizeBottomLeft") << QPoint(-1, 1);
        QTest::newRow("bottom right corner") << QStringLiteral("resizeBottomRight") << QPoint(1, 1);
    }

    void aClickOnAnEdgeLeavesThePanelsSize()
    {
        QFETCH(QString, handle);
        QFETCH(QPoint, outward);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        const QUrl content = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/shell/x11/TypingContent.qml"));
        QmlPanelWindow panel(engine, PanelType::chat, nullptr, content, QVariantMap{}, QRect(300, 200, 400, 500));
        QVERIFY(panel.window());
        panel.showWithoutActivating();
        QVERIFY(QTest::qWaitForWindowExposed(panel.window()));
        auto* edge = panel.window()->findChild<QQuickItem*>(handle);
        QVERIFY(edge);
        const QRect before = panel.frame();
        // Within the band along the window's edge, a pixel in from it.
        QPointF inside = edge->mapToGlobal(QPointF(edge->width() / 2, edge->height() / 2));
        if (outward.x() != 0)
            inside.setX(outward.x() < 0 ? before.left() + 1 : before.right() - 1);
        if (outward.y() != 0)
            inside.setY(outward.y() < 0 ? before.top() + 1 : before.bottom() - 1);
        const QPoint at = inside.toPoint();
        const auto moveTo = [](QPoint to) {
            return xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
        };
        QVERIFY(moveTo(at));
        // A quick click: the button is up before the window manager could
        // take the pointer for a resize begun at the press.
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        for (int step = 1; step <= 4; ++step)
            QVERIFY(moveTo(at + outward * 20 * step));
        QVERIFY(moveTo(at - outward * 40));
        QVERIFY(moveTo(at + outward * 60));

        const QPoint movedTo = before.topLeft() + QPoint(10, 10);
        QVERIFY(xdotool({QStringLiteral("windowmove"), windowIdOf(panel.window()), QString::number(movedTo.x()),
            QString::number(movedTo.y())}));
        const bool moved = QTest::qWaitFor([&] { return panel.frame().topLeft() == movedTo; }, kWindowManagerWaitMs);
        const QString where = QStringLiteral("a click on the %1 left the panel at %2,%3 %4x%5 after the pointer moved (it was %6x%7)")
                                  .arg(QString::fromLatin1(QTest::currentDataTag()))
                                  .arg(panel.frame().x()).arg(panel.frame().y())
                                  .arg(panel.frame().width()).arg(panel.frame().height())
                                  .arg(before.width()).arg(before.height());
        QVERIFY2(moved, qPrintable(where + QStringLiteral(", not moved where asked")));
        QVERIFY2(panel.frame().size() == before.size(), qPrintable(where));
        panel.close();
    }

    // The control with a panel's keyboard goes (its loader switches the
    // sheet, its list removes its row, it is deleted, before or as a key
    // arrives) and a key comes at once: the panel's keys read no gone item.
    // Shift+Tab cycles the chat mode only with the keyboard on no control:
    // a removed row keeps it until the list lets the row go.
    void keysAsTheFocusedControlGoes_data()
    {
        QTest::addColumn<Going>("going");
        QTest::addColumn<bool>("stillOnTheControl");
        QTest::newRow("a loader switches its sheet") << Going::loaderSwitchesSheet << false;
        QTest::newRow("a list removes the row") << Going::listRemovesRow << true;
        QTest::newRow("the control is deleted") << Going::deleted << false;
        QTest::newRow("the control is deleted as the key arrives") << Going::deletedAsTheKeyArrives << false;
    }
    void keysAsTheFocusedControlGoes()
    {
        QFETCH(Going, going);
        QFETCH(bool, stillOnTheControl);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        PanelWindowService service;
        const QUrl content =
            QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/shell/x11/GoingFocusContent.qml"));
        QmlPanelWindow panel(engine, PanelType::chat, &service, content, QVariantMap{}, QRect(200, 150, 400, 500));
        QQuickWindow* window = panel.window();
        QVERIFY(window);
        panel.activate();
        QVERIFY(QTest::qWaitForWindowActive(window, kWindowManagerWaitMs));
        auto* root = window->findChild<QQuickItem*>(QStringLiteral("goingFocusContent"));
        QVERIFY(root);

        QPointer<QQuickItem> control;
        if (going == Going::loaderSwitchesSheet) {
            control = window->findChild<QQuickItem*>(QStringLiteral("sheetControl"));
        } else if (going == Going::listRemovesRow) {
            QTRY_VERIFY((control = itemNamed(root, QStringLiteral("row first"))));
        } else {
            control = new QQuickItem(root);
            control->setSize(QSizeF(40, 20));
            control->setActiveFocusOnTab(true);
        }
        QVERIFY(control);
        control->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window->activeFocusItem(), control.data());

        const auto goes = [&] {
            switch (going) {
            case Going::loaderSwitchesSheet: root->setProperty("sheet", 1); break;
            case Going::listRemovesRow: QMetaObject::invokeMethod(root, "removeRow", Q_ARG(QVariant, 0)); break;
            case Going::deleted:
            case Going::deletedAsTheKeyArrives: delete control.data(); break;
            }
        };
        QSignalSpy cycled(&NotificationHub::shared(), &NotificationHub::cycleChatModeRequested);
        AtFirstKey asTheKeyArrives(goes);
        if (going == Going::deletedAsTheKeyArrives)
            window->installEventFilter(&asTheKeyArrives);
        else
            goes();
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        window->removeEventFilter(&asTheKeyArrives);
        QVERIFY2(cycled.size() == (stillOnTheControl ? 0 : 1),
            stillOnTheControl ? "Shift+Tab on a removed row still shown cycled the chat mode"
                              : "Shift+Tab as the focused control went did not cycle the chat mode");

        // Once the control is gone for good the keys read the item that has the keyboard now.
        QTRY_VERIFY2(control.isNull(), "the control that went is still there");
        const QQuickItem* now = window->activeFocusItem();
        const bool onControl = now && (now->activeFocusOnTab() || now->flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
        const qsizetype before = cycled.size();
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(cycled.size() == before + (onControl ? 0 : 1),
            onControl ? "Shift+Tab on a control after the focused one went cycled the chat mode"
                      : "Shift+Tab on no control after the focused one went did not cycle the chat mode");
    }

    // A panel's entrance: from 30 points below its place and transparent, it
    // eases up into its place while it turns opaque.
    void aPanelSlidesIntoItsPlaceFadingIn()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        const QUrl content = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/shell/x11/TypingContent.qml"));
        QmlPanelWindow panel(engine, PanelType::analysis, nullptr, content, QVariantMap{}, QRect(200, 150, 400, 500));
        QVERIFY(panel.window());
        QList<qreal> opacities;
        QList<int> tops;
        QObject::connect(panel.window(), &QWindow::opacityChanged, [&](qreal opacity) { opacities << opacity; });
        QObject::connect(panel.window(), &QWindow::yChanged, [&](int y) { tops << y; });
        const QRect target(260, 180, 400, 500);
        panel.slideIn(target);
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.frame().topLeft(), target.topLeft() + QPoint(0, 30));
        QVERIFY(!opacities.isEmpty());
        QCOMPARE(opacities.first(), 0.0);
        QTRY_COMPARE(panel.window()->opacity(), 1.0);
        QVERIFY2(opacities.size() > 3, "it fades in steps, not at once");
        QVERIFY(std::is_sorted(opacities.cbegin(), opacities.cend()));
        // The window manager reports its own positions while it frames the
        // new window (0 relative to its frame, say); the slide's lie in the band.
        QList<int> slideTops;
        for (int top : std::as_const(tops))
            if (top >= target.y() && top <= target.y() + 30)
                slideTops << top;
        QStringList seen;
        for (int top : std::as_const(tops))
            seen << QString::number(top);
        QVERIFY2(!slideTops.isEmpty(), qPrintable(QStringLiteral("tops seen: ") + seen.join(u' ')));
        QVERIFY(std::is_sorted(slideTops.crbegin(), slideTops.crend()));
        QTRY_COMPARE_WITH_TIMEOUT(panel.frame().topLeft(), target.topLeft(), kWindowManagerWaitMs);
        panel.close();
    }
};

// Run with VELMO_ORDINARY_WINDOW set, the program is the other application:
// one ordinary window that takes focus, until it is killed.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("VELMO_ORDINARY_WINDOW")) {
        QGuiApplication app(argc, argv);
        QWindow ordinary;
        ordinary.resize(1900, 1000);
        ordinary.show();
        ordinary.requestActivate();
        return app.exec();
    }
    velmo::test::isolateHome();
    QGuiApplication app(argc, argv);
    TestPanelWindowsX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_panel_windows_x11.moc"
