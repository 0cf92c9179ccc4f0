// Where a context menu opens: at the pressed point while the window has room,
// flipped above or to the left of it where it has not, and moved in only as
// far as needed in a window too small for either side; always inside.
#include "ui/controls/MenuPlacement.h"

#include <QTest>

using namespace velmo;

class TestMenuPlacement : public QObject {
    Q_OBJECT
private slots:
    void opensWhereItFits_data()
    {
        QTest::addColumn<QPointF>("pressed");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QPointF>("menu");
        // The menu is 200 x 150, kept 4 from the window's edges.
        QTest::newRow("room below and right: at the point") << QPointF(20, 30) << QSizeF(420, 800) << QPointF(20, 30);
        QTest::newRow("near the bottom: above the point") << QPointF(20, 780) << QSizeF(420, 800) << QPointF(20, 630);
        QTest::newRow("near the right: left of the point") << QPointF(400, 30) << QSizeF(420, 800) << QPointF(200, 30);
        QTest::newRow("at the bottom right: above and left") << QPointF(400, 790) << QSizeF(420, 800)
                                                           << QPointF(200, 640);
        QTest::newRow("low window: as low as fits") << QPointF(20, 100) << QSizeF(420, 200) << QPointF(20, 46);
        QTest::newRow("window lower than the menu: at the top") << QPointF(20, 60) << QSizeF(420, 120)
                                                              << QPointF(20, 4);
    }
    void opensWhereItFits()
    {
        QFETCH(QPointF, pressed);
        QFETCH(QSizeF, window);
        QFETCH(QPointF, menu);
        const QSizeF size(200, 150);
        const QPointF placed = MenuPlacement::place(pressed, size, window, 4);
        QCOMPARE(placed, menu);
        if (size.height() + 8 <= window.height())
            QVERIFY(QRectF(QPointF(4, 4), window - QSizeF(8, 8)).contains(QRectF(placed, size)));
    }
};

QTEST_APPLESS_MAIN(TestMenuPlacement)
#include "tst_menu_placement.moc"
