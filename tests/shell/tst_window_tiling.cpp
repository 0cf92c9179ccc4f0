// Which screen half a window covers, the strip it is fitted into beside the
// panels, and the 6-point tolerance, in top-left coordinates. The visible
// frame starts below a 28-point top bar so that y is not always 0.
#include "shell/WindowTiling.h"
#include "shell/WindowTilingMediator.h"

#include <QTest>

using namespace velmo;

Q_DECLARE_METATYPE(std::optional<velmo::SnapSide>)
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {
const QRectF kVisible(0, 28, 1920, 1052);
} // namespace

class TestWindowTiling : public QObject {
    Q_OBJECT

private slots:
    void snapSide_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<std::optional<SnapSide>>("side");
        QTest::newRow("left half") << QRectF(0, 28, 960, 1052) << std::optional(SnapSide::left);
        QTest::newRow("right half") << QRectF(960, 28, 960, 1052) << std::optional(SnapSide::right);
        QTest::newRow("left within 6") << QRectF(6, 22, 954, 1058) << std::optional(SnapSide::left);
        QTest::newRow("right within 6") << QRectF(954, 34, 966, 1046) << std::optional(SnapSide::right);
        QTest::newRow("7 off in x") << QRectF(7, 28, 960, 1052) << std::optional<SnapSide>();
        QTest::newRow("7 off in y") << QRectF(960, 35, 960, 1052) << std::optional<SnapSide>();
        QTest::newRow("7 off in width") << QRectF(0, 28, 953, 1052) << std::optional<SnapSide>();
        QTest::newRow("7 off in height") << QRectF(960, 28, 960, 1045) << std::optional<SnapSide>();
        QTest::newRow("full screen") << kVisible << std::optional<SnapSide>();
        // Bottom-left y 0 is top-left y 28 here: a frame at top-left 0 is off.
        QTest::newRow("bottom-left form") << QRectF(0, 0, 960, 1052) << std::optional<SnapSide>();
    }
    void snapSide()
    {
        QFETCH(QRectF, frame);
        QFETCH(std::optional<SnapSide>, side);
        QCOMPARE(velmo::snapSide(frame, kVisible), side);
    }

    void targetFrame_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QList<QRectF>>("panels");
        QTest::addColumn<std::optional<QRectF>>("target");
        const QRectF chat(400, 36, 500, 1036);
        const QRectF project(1400, 36, 300, 1036);
        const QRectF browser(300, 36, 90, 400);
        const int left = int(SnapSide::left);
        const int right = int(SnapSide::right);
        QTest::newRow("left: to the chat panel") << left << QList<QRectF>{chat, project}
                                                 << std::optional(QRectF(0, 28, 400, 1052));
        QTest::newRow("left: the outermost panel") << left << QList<QRectF>{chat, browser, project}
                                                   << std::optional(QRectF(0, 28, 300, 1052));
        QTest::newRow("right: to the largest maxX") << right << QList<QRectF>{chat, project}
                                                    << std::optional(QRectF(1700, 28, 220, 1052));
        QTest::newRow("right: a panel across the middle counts")
            << right << QList<QRectF>{QRectF(800, 36, 400, 1036)} << std::optional(QRectF(1200, 28, 720, 1052));
        QTest::newRow("left: panel touching the edge") << left << QList<QRectF>{QRectF(0, 36, 400, 1036)}
                                                       << std::optional<QRectF>();
        QTest::newRow("right: panel touching the edge") << right << QList<QRectF>{QRectF(1520, 36, 400, 1036)}
                                                        << std::optional<QRectF>();
        QTest::newRow("left: no panel in that half") << left << QList<QRectF>{project} << std::optional<QRectF>();
        QTest::newRow("right: no panel in that half") << right << QList<QRectF>{browser} << std::optional<QRectF>();
        QTest::newRow("no panels") << left << QList<QRectF>{} << std::optional<QRectF>();
    }
    void targetFrame()
    {
        QFETCH(int, side);
        QFETCH(QList<QRectF>, panels);
        QFETCH(std::optional<QRectF>, target);
        QCOMPARE(velmo::targetFrame(SnapSide(side), kVisible, panels), target);
    }

    void framesMatchAtTheTolerance_data()
    {
        QTest::addColumn<QRectF>("other");
        QTest::addColumn<bool>("matches");
        const QRectF base(100, 100, 500, 400);
        QTest::newRow("same") << base << true;
        QTest::newRow("x +6") << base.translated(6, 0) << true;
        QTest::newRow("x +6.01") << base.translated(6.01, 0) << false;
        QTest::newRow("y -6") << base.translated(0, -6) << true;
        QTest::newRow("y -6.01") << base.translated(0, -6.01) << false;
        QTest::newRow("width +6") << base.adjusted(0, 0, 6, 0) << true;
        QTest::newRow("width +6.01") << base.adjusted(0, 0, 6.01, 0) << false;
        QTest::newRow("height -6") << base.adjusted(0, 0, 0, -6) << true;
        QTest::newRow("height -6.01") << base.adjusted(0, 0, 0, -6.01) << false;
    }
    void framesMatchAtTheTolerance()
    {
        QFETCH(QRectF, other);
        QFETCH(bool, matches);
        QCOMPARE(framesMatch(QRectF(100, 100, 500, 400), other), matches);
        QCOMPARE(framesMatch(other, QRectF(100, 100, 500, 400)), matches);
    }

    void describeFrameRoundsToWholePoints()
    {
        QCOMPARE(describeFrame(QRectF(12.4, 27.6, 640.5, 1080)), QStringLiteral("(x:12 y:28 w:641 h:1080)"));
        QCOMPARE(describeFrame(QRectF(-1920, 0, 2000000, 5)), QStringLiteral("(x:-1920 y:0 w:2000000 h:5)"));
    }

    // Without an X display (offscreen here, Wayland for a user) the mediator
    // says so once and never follows or moves a window.
    void withoutX11TheMediatorStaysInactive()
    {
        WindowTilingMediator mediator(nullptr);
        QTest::ignoreMessage(QtCriticalMsg,
            "[App] tiling: accessibility not granted, mediator disabled (no X11 display)");
        mediator.start();
        QVERIFY(!mediator.isActive());
        QCOMPARE(mediator.followedWindow(), 0UL);
        mediator.handleWindowEvent(1);
        QCOMPARE(mediator.writeCount(), 0);
    }
};

QTEST_MAIN(TestWindowTiling)
#include "tst_window_tiling.moc"
