// Where a button's tip goes: below while there is room, above when not, and
// beside the button in a window too low for either; never over the button.
#include "ui/controls/ToolTipPlacement.h"

#include <QTest>

using namespace velmo;

class TestToolTipPlacement : public QObject {
    Q_OBJECT
private slots:
    void placesTheTipClearOfItsButton_data()
    {
        QTest::addColumn<QRectF>("button");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QPointF>("tip");
        // The tip is 100 x 26, 4 away from its button.
        QTest::newRow("room below: centred under it") << QRectF(200, 10, 20, 20) << QSizeF(600, 400) << QPointF(160, 34);
        QTest::newRow("at the bottom: above it") << QRectF(200, 370, 20, 20) << QSizeF(600, 400) << QPointF(160, 340);
        QTest::newRow("near the right edge: kept inside") << QRectF(570, 10, 20, 20) << QSizeF(600, 400) << QPointF(500, 34);
        QTest::newRow("a one-row bar: to its left") << QRectF(900, 4, 20, 20) << QSizeF(966, 36) << QPointF(796, 1);
        QTest::newRow("a one-row bar, no room left: to its right") << QRectF(20, 4, 20, 20) << QSizeF(966, 36)
                                                                 << QPointF(44, 1);
    }
    void placesTheTipClearOfItsButton()
    {
        QFETCH(QRectF, button);
        QFETCH(QSizeF, window);
        QFETCH(QPointF, tip);
        const QSizeF size(100, 26);
        const QPointF placed = ToolTipPlacement::place(button, size, window, 4);
        QCOMPARE(placed, tip);
        QVERIFY(!QRectF(placed, size).intersects(button));
        QVERIFY(QRectF(QPointF(), window).contains(QRectF(placed, size)));
    }
};

QTEST_APPLESS_MAIN(TestToolTipPlacement)
#include "tst_tool_tip_placement.moc"
