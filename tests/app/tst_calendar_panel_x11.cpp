// The calendar panel as the app hosts it, on a real window manager: the
// toggle shows it as the key window, Escape in it hides it, and the next toggle
// shows it again at once, over a fresh view model.
#include "app/CalendarHosting.h"
#include "calendar/ui/CalendarPanelHost.h"
#include "calendar/ui/CalendarViewModel.h"
#include "core/NotificationHub.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"
#include "support/PanelEnvironmentStub.h"
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_CalendarPlugin)

using namespace velmo;
using velmo::test::activeWindowId;
using velmo::test::kWindowManagerWaitMs;
using velmo::test::windowIdOf;

namespace {

// The panel's content view: the item that carries the host, found through the
// visual tree (a loaded item's object parent need not be its visual one).
QQuickItem* contentView(QQuickItem* item)
{
    if (qobject_cast<CalendarPanelHost*>(item->property("host").value<QObject*>()))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = contentView(child))
            return found;
    }
    return nullptr;
}

CalendarPanelHost* hostOf(QQuickWindow* window)
{
    QQuickItem* view = contentView(window->contentItem());
    return view ? qobject_cast<CalendarPanelHost*>(view->property("host").value<QObject*>()) : nullptr;
}

// What the content view binds to, which must follow the host's current one.
QObject* boundViewModel(QQuickWindow* window)
{
    QQuickItem* view = contentView(window->contentItem());
    return view ? view->property("viewModel").value<QObject*>() : nullptr;
}

} // namespace

class TestCalendarPanelX11 : public QObject {
    Q_OBJECT

private slots:
    // A view binding to a view model or host that is already gone is a fault,
    // also while the panel is torn down.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("TypeError"))); }
    void toggleShowsEscapeHidesAndToggleShowsAFreshPanel()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        PanelWindowService service;
        CalendarHosting hosting(engine);
        hosting.install(service);
        // Only the calendar has a maker: the other panels stay unmade, and the
        // service still follows the app's toggles.
        test::PanelEnvironmentStub environment;
        service.createPanels(&environment, nullptr);

        emit NotificationHub::shared().toggleCalendarPanel();
        QVERIFY(service.isCalendarPanelVisible());
        auto* panel = dynamic_cast<QmlPanelWindow*>(service.panel(PanelType::calendar));
        QVERIFY(panel && panel->window());
        QQuickWindow* window = panel->window();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowManagerWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), windowIdOf(window), kWindowManagerWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), kWindowManagerWaitMs);

        CalendarPanelHost* host = hostOf(window);
        QVERIFY(host);
        QPointer<CalendarViewModel> first = host->viewModel();
        QVERIFY(first);
        QCOMPARE(boundViewModel(window), first.data());
        const int initialMode = first->viewModeValue();
        first->setViewModeValue(initialMode == int(CalendarViewMode::month) ? int(CalendarViewMode::day)
                                                                             : int(CalendarViewMode::month));

        // Escape typed by the user into the key panel hides it through the service.
        QVERIFY(velmo::test::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(!service.isCalendarPanelVisible());
        QTRY_VERIFY(!window->isVisible());

        // One toggle brings it back, key again, over a new view model in its
        // first state; the old one is let go.
        emit NotificationHub::shared().toggleCalendarPanel();
        QVERIFY(service.isCalendarPanelVisible());
        QCOMPARE(service.panel(PanelType::calendar), panel);
        QTRY_VERIFY_WITH_TIMEOUT(window->isExposed(), kWindowManagerWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), windowIdOf(window), kWindowManagerWaitMs);
        CalendarViewModel* second = host->viewModel();
        QVERIFY(second);
        QVERIFY(second != first.data());
        QCOMPARE(second->viewModeValue(), initialMode);
        QTRY_COMPARE(boundViewModel(window), second);
        QTRY_VERIFY(first.isNull());

        // The header's close button goes through the same hide.
        host->close();
        QVERIFY(!service.isCalendarPanelVisible());
        QTRY_VERIFY(!window->isVisible());
        emit NotificationHub::shared().toggleCalendarPanel();
        QTRY_VERIFY_WITH_TIMEOUT(window->isExposed(), kWindowManagerWaitMs);
        service.teardown();
    }
};

int main(int argc, char** argv)
{
    velmo::test::isolateHome();
    QGuiApplication app(argc, argv);
    TestCalendarPanelX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_calendar_panel_x11.moc"
