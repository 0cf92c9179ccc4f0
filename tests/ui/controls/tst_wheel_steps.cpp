// How far a wheel turn moves a list: notches by the desktop's wheel lines,
// touchpad pixels as given, and never past either end.
#include "ui/controls/WheelSteps.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

using namespace velmo;

class TestWheelSteps : public QObject {
    Q_OBJECT

private slots:
    void scrolledTo_data()
    {
        const qreal notch = QGuiApplication::styleHints()->wheelScrollLines() * WheelSteps::kLineHeight;
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("angle");
        QTest::addColumn<qreal>("pixels");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("bottom");
        QTest::addColumn<qreal>("to");
        QTest::newRow("a notch up") << 500.0 << 120.0 << 0.0 << 0.0 << 1000.0 << 500 - notch;
        QTest::newRow("a notch down") << 500.0 << -120.0 << 0.0 << 0.0 << 1000.0 << 500 + notch;
        QTest::newRow("half a notch") << 500.0 << 60.0 << 0.0 << 0.0 << 1000.0 << 500 - notch / 2;
        QTest::newRow("touchpad pixels win") << 500.0 << 120.0 << 7.0 << 0.0 << 1000.0 << 493.0;
        QTest::newRow("stops at the top") << 10.0 << 120.0 << 0.0 << 0.0 << 1000.0 << 0.0;
        QTest::newRow("stops at the bottom") << 990.0 << -120.0 << 0.0 << 0.0 << 1000.0 << 1000.0;
        QTest::newRow("a negative top") << -300.0 << 120.0 << 0.0 << -310.0 << 1000.0 << -310.0;
        QTest::newRow("content shorter than the list") << -16.0 << -120.0 << 0.0 << -16.0 << -40.0 << -16.0;
    }
    void scrolledTo()
    {
        QFETCH(qreal, from);
        QFETCH(qreal, angle);
        QFETCH(qreal, pixels);
        QFETCH(qreal, top);
        QFETCH(qreal, bottom);
        QFETCH(qreal, to);
        QCOMPARE(WheelSteps::scrolledTo(from, angle, pixels, top, bottom), to);
    }
};

QTEST_MAIN(TestWheelSteps)
#include "tst_wheel_steps.moc"
