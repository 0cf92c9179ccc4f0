// The floating panels' resize bands leave the content's edges free: a press
// on a list's scroll bar at the panel's right edge scrolls the list and never
// starts a resize, down to the scroll bar's last pixel and into the corners.
#include "shell/QmlPanelWindow.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)

using namespace velmo;

namespace {

const QStringList kHandles{QStringLiteral("resizeLeft"), QStringLiteral("resizeRight"), QStringLiteral("resizeTop"),
    QStringLiteral("resizeBottom"), QStringLiteral("resizeTopLeft"), QStringLiteral("resizeTopRight"),
    QStringLiteral("resizeBottomLeft"), QStringLiteral("resizeBottomRight")};

// Where on the scroll bar a press lands, in the bar's own coordinates: the
// bar's last pixel column and row are its edges.
QPointF spotOn(const QQuickItem& bar, const QString& spot)
{
    const qreal right = bar.width() - 1;
    const qreal bottom = bar.height() - 1;
    if (spot == QLatin1String("right edge, middle"))
        return {right, bar.height() / 2};
    if (spot == QLatin1String("right edge, bottom"))
        return {right, bottom};
    if (spot == QLatin1String("right edge, top"))
        return {right, 0};
    return {bar.width() / 2, bottom}; // "middle, bottom"
}

// A panel of the given kind whose content is one long list, shown.
struct ShownPanel {
    QQmlEngine engine;
    std::unique_ptr<QmlPanelWindow> panel;
    QQuickWindow* window = nullptr;

    explicit ShownPanel(PanelType kind)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        const QUrl content = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/shell/bands/ScrollingList.qml"));
        panel = std::make_unique<QmlPanelWindow>(engine, kind, nullptr, content, QVariantMap{}, QRect(100, 100, 400, 500));
        window = panel->window();
        if (!window)
            return;
        panel->showWithoutActivating();
        if (!QTest::qWaitForWindowExposed(window))
            window = nullptr;
    }
};

} // namespace

class TstPanelResizeBands : public QObject {
    Q_OBJECT
private slots:
    void aPressOnTheScrollBarScrollsAndNeverResizes_data()
    {
        QTest::addColumn<QString>("spot");
        QTest::addColumn<bool>("scrolls"); // a press below the bar's handle moves the list
        QTest::newRow("right edge, middle") << "right edge, middle" << true;
        QTest::newRow("right edge, bottom") << "right edge, bottom" << true;
        QTest::newRow("middle, bottom") << "middle, bottom" << true;
        QTest::newRow("right edge, top") << "right edge, top" << false;
    }
    void aPressOnTheScrollBarScrollsAndNeverResizes()
    {
        QFETCH(QString, spot);
        QFETCH(bool, scrolls);
        ShownPanel shown(PanelType::project);
        QQuickWindow* window = shown.window;
        QVERIFY(window);
        auto* list = window->findChild<QQuickItem*>(QStringLiteral("list"));
        auto* bar = window->findChild<QQuickItem*>(QStringLiteral("scrollBar"));
        QVERIFY(list && bar);
        QTRY_VERIFY(bar->isVisible() && bar->width() > 0);
        // The list fills the panel: its scroll bar runs along the content's right edge.
        const QPointF barRight = bar->mapToScene(QPointF(bar->width(), 0));
        QVERIFY2(barRight.x() > window->width() - 10, qPrintable(QString::number(barRight.x())));

        const QPoint press = bar->mapToScene(spotOn(*bar, spot)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, press);
        for (const QString& name : kHandles) {
            auto* handle = window->findChild<QQuickItem*>(name);
            QVERIFY(handle);
            QVERIFY2(!handle->property("pressed").toBool(), qPrintable(name + QStringLiteral(" took the press at %1,%2 in a %3x%4 window")
                .arg(press.x()).arg(press.y()).arg(window->width()).arg(window->height())));
        }
        QVERIFY(bar->property("pressed").toBool());
        QTest::mouseRelease(window, Qt::LeftButton, {}, press);
        QCOMPARE(list->property("contentY").toReal() > 0, scrolls);
    }

    // Whatever the content is (a list, a web page), it stays clear of the bands.
    void theContentLiesInsideTheBands()
    {
        ShownPanel panel(PanelType::browser);
        QQuickWindow* window = panel.window;
        QVERIFY(window);
        auto* area = window->findChild<QQuickItem*>(QStringLiteral("panelContent"));
        auto* handles = window->findChild<QQuickItem*>(QStringLiteral("resizeHandles"));
        QVERIFY(area && handles);
        const qreal band = handles->property("band").toReal();
        const QRectF free(band, band, window->width() - 2 * band, window->height() - 2 * band);
        const QRectF shown = area->mapRectToScene(area->boundingRect());
        QVERIFY2(free.contains(shown), qPrintable(QStringLiteral("content %1,%2 %3x%4")
            .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));

        // The compact bar has no bands: its content fills the window.
        panel.panel->setCompactBar(true);
        QTRY_COMPARE(area->mapRectToScene(area->boundingRect()).right(), window->width() - 1.0);
    }
};

int main(int argc, char** argv)
{
    velmo::test::isolateHome();
    QGuiApplication app(argc, argv);
    TstPanelResizeBands test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_panel_resize_bands.moc"
