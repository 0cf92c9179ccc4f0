// The knowledge graph panel on a real window manager: a drag of its toolbar at
// a person's pace moves the window, and the window lets go of the pointer when
// the button is released.
#include "app/KnowledgeGraphHosting.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"
#include "support/PanelEnvironmentStub.h"
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"
#include "support/QuickItemSearch.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MemoryPlugin)

using namespace velmo;
using velmo::test::kWindowManagerWaitMs;
using velmo::test::xdotool;

namespace {

bool moveMouse(QPoint to)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

} // namespace

class KnowledgeGraphX11Test : public QObject {
    Q_OBJECT
private slots:
    void aToolbarDragMovesThePanelAndEndsAtTheRelease()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        PanelWindowService service;
        KnowledgeGraphHosting hosting(engine);
        hosting.install(service);
        test::PanelEnvironmentStub environment;
        service.createPanels(&environment, nullptr);
        service.showKnowledgeGraphPanel();
        auto* panel = dynamic_cast<QmlPanelWindow*>(service.panel(PanelType::knowledgeGraph));
        QVERIFY(panel && panel->window());
        QVERIFY(QTest::qWaitForWindowExposed(panel->window(), kWindowManagerWaitMs));
        QQuickItem* toolbar = nullptr;
        QTRY_VERIFY((toolbar = velmo::test::findQuickItem(panel->window()->contentItem(), QStringLiteral("toolbar"))));
        QTRY_VERIFY(toolbar->width() > 0);

        // Press on the toolbar's free space, seven moves 0.1 s apart, release.
        const QPoint start = toolbar->mapToGlobal(QPointF(toolbar->width() / 2, toolbar->height() / 2)).toPoint();
        const QRect before = panel->frame();
        QVERIFY(moveMouse(start));
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        for (int step = 1; step <= 7; ++step) {
            QTest::qWait(100);
            QVERIFY(moveMouse(start + step * QPoint(10, 6)));
        }
        QTest::qWait(100);
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT((panel->frame().topLeft() - before.topLeft()).manhattanLength() >= 60, 5000);
        QTest::qWait(300);
        const QRect dropped = panel->frame();

        // The pointer moves on without a button: the window stays where it was dropped.
        QVERIFY(moveMouse(start + QPoint(170, 120)));
        QTest::qWait(200);
        QVERIFY(moveMouse(start + QPoint(220, 160)));
        QTest::qWait(500);
        QCOMPARE(panel->frame().topLeft(), dropped.topLeft());
        service.teardown();
    }
};

VELMO_GUI_TEST_MAIN(KnowledgeGraphX11Test)

#include "tst_knowledge_graph_x11.moc"
