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

    void followsAfterGlide_data()
    {
        QTest::addColumn<qreal>("endedAt");
        QTest::addColumn<qreal>("aimedAt");
        QTest::addColumn<qreal>("bottomAtStart");
        QTest::addColumn<qreal>("bottomNow");
        QTest::addColumn<bool>("follows");
        QTest::newRow("ended at the end") << 1000.0 << 1000.0 << 1000.0 << 1000.0 << true;
        QTest::newRow("ended within a pixel of the end") << 999.4 << 999.4 << 1000.0 << 1000.0 << true;
        QTest::newRow("a row arrived during a glide to the end") << 1000.0 << 1000.0 << 1000.0 << 1104.0 << true;
        QTest::newRow("a glide up while a row arrived") << 940.0 << 940.0 << 1000.0 << 1104.0 << false;
        QTest::newRow("a glide up") << 940.0 << 940.0 << 1000.0 << 1000.0 << false;
        QTest::newRow("a glide to the end cut short") << 960.0 << 1000.0 << 1000.0 << 1104.0 << false;
        QTest::newRow("a glide up that the end caught up with") << 940.0 << 940.0 << 1000.0 << 940.0 << true;
    }
    void followsAfterGlide()
    {
        QFETCH(qreal, endedAt);
        QFETCH(qreal, aimedAt);
        QFETCH(qreal, bottomAtStart);
        QFETCH(qreal, bottomNow);
        QFETCH(bool, follows);
        QCOMPARE(WheelSteps::followsAfterGlide(endedAt, aimedAt, bottomAtStart, bottomNow), follows);
    }
};

QTEST_MAIN(TestWheelSteps)
#include "tst_wheel_steps.moc"
