// The canvas's rules over the graph plane: zoom step and limits, the wheel's
// delta, the bowed link curve, which node a point names, which cards are drawn,
// and which links a frame draws within its budget of stroke length.
#include "memory/ui/graph/GraphViewport.h"
#include "memory/ui/graph/LinkBudget.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

using namespace velmo;

namespace {

ForceLayoutSnapshot frameOf(const QList<QPointF>& points)
{
    ForceLayoutSnapshot frame;
    for (int i = 0; i < points.size(); ++i) {
        frame.ids << QString("n%1").arg(i);
        frame.x.push_back(points[i].x());
        frame.y.push_back(points[i].y());
    }
    return frame;
}

double side(QPointF a, QPointF b, QPointF p)
{
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

} // namespace

class GraphViewportTest : public QObject {
    Q_OBJECT
private slots:
    void zoomStep_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("delta");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<double>("expected");
        QTest::newRow("+100 from 1") << 1.0 << 100.0 << true << std::exp(0.5);
        QTest::newRow("-100 from 1") << 1.0 << -100.0 << true << std::exp(-0.5);
        QTest::newRow("3.9 +100 stops at 4") << 3.9 << 100.0 << true << 4.0;
        QTest::newRow("at 4 a rise writes nothing") << 4.0 << 10.0 << false << 4.0;
        QTest::newRow("at 0.25 a fall writes nothing") << 0.25 << -1.0 << false << 0.25;
        QTest::newRow("0.3 -1000 stops at 0.25") << 0.3 << -1000.0 << true << 0.25;
        QTest::newRow("no delta") << 1.5 << 0.0 << false << 1.5;
    }
    void zoomStep()
    {
        QFETCH(double, scale);
        QFETCH(double, delta);
        QFETCH(bool, writes);
        QFETCH(double, expected);
        const auto next = zoomedScale(scale, delta);
        QCOMPARE(next.has_value(), writes);
        if (next)
            QVERIFY(std::abs(*next - expected) < 1e-12);
    }

    void wheelDelta_data()
    {
        QTest::addColumn<double>("pixel");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("expected");
        QTest::newRow("one wheel line") << 0.0 << 120.0 << 4.0;
        QTest::newRow("line down") << 0.0 << -120.0 << -4.0;
        QTest::newRow("precise delta wins") << 2.5 << 120.0 << 2.5;
        QTest::newRow("nothing") << 0.0 << 0.0 << 0.0;
    }
    void wheelDelta()
    {
        QFETCH(double, pixel);
        QFETCH(double, angle);
        QFETCH(double, expected);
        QCOMPARE(velmo::wheelDelta(pixel, angle), expected);
    }

    void linkCurve()
    {
        // Bend is a tenth of the length, at most 35, on the left-hand perpendicular.
        QCOMPARE(linkControlPoint({0, 0}, {100, 0}), QPointF(50, 10));
        QCOMPARE(linkControlPoint({0, 0}, {1000, 0}), QPointF(500, 35));
        // A self-link has its three points in one place (a curve of no length).
        QCOMPARE(linkControlPoint({7, 7}, {7, 7}), QPointF(7, 7));
        // Opposite directions bow to opposite sides; the same direction gives the same curve.
        const QPointF a(0, 0), b(120, 80);
        QVERIFY(side(a, b, linkControlPoint(a, b)) * side(a, b, linkControlPoint(b, a)) < 0);
        std::vector<QPointF> first, second;
        tessellateLink(a, b, 8, first);
        tessellateLink(a, b, 8, second);
        QCOMPARE(first, second);
        QCOMPARE(first.size(), std::size_t(9));
        QCOMPARE(first.front(), a);
        QCOMPARE(first.back(), b);
    }

    void transformRoundTrips()
    {
        const GraphViewport viewport{30, -20, 2.0};
        const QSizeF canvas(800, 600);
        QCOMPARE(viewport.toCanvas({0, 0}, canvas), QPointF(430, 280));
        QCOMPARE(viewport.toPlane(viewport.toCanvas({12.5, -3}, canvas), canvas), QPointF(12.5, -3));
    }

    void hitTest_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("expected");
        QTest::newRow("on a node") << QPointF(0, 0) << 0;
        QTest::newRow("nearer the second") << QPointF(130, 0) << 1;
        QTest::newRow("at the hit radius") << QPointF(0, 80) << 0;
        QTest::newRow("just beyond") << QPointF(0, 80.5) << -1;
        QTest::newRow("empty space") << QPointF(-500, 500) << -1;
    }
    void hitTest()
    {
        QFETCH(QPointF, point);
        QFETCH(int, expected);
        QCOMPARE(nodeAt(frameOf({{0, 0}, {200, 0}}), point), expected);
        QCOMPARE(nodeAt(ForceLayoutSnapshot{}, point), -1);
    }

    void culling_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("plane");
        QTest::addColumn<bool>("drawn");
        // Canvas 400 x 300: the plane's origin at (200, 150); card 170 x 38.
        QTest::newRow("centre") << 1.0 << QPointF(0, 0) << true;
        QTest::newRow("card overlaps the right edge") << 1.0 << QPointF(280, 0) << true;
        QTest::newRow("card just past the right edge") << 1.0 << QPointF(286, 0) << false;
        QTest::newRow("far below") << 1.0 << QPointF(0, 200) << false;
        QTest::newRow("zoomed out, far node comes in") << 0.25 << QPointF(700, 0) << true;
        QTest::newRow("zoomed in, near node leaves") << 4.0 << QPointF(150, 0) << false;
    }
    void culling()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, plane);
        QFETCH(bool, drawn);
        GraphViewport viewport;
        viewport.scale = scale;
        const auto shown = visibleNodes(frameOf({plane}), viewport, QSizeF(170, 38), QSizeF(400, 300));
        QCOMPARE(!shown.empty(), drawn);
    }

    void linkCulling()
    {
        const QSizeF canvas(400, 300);
        QVERIFY(linkOnCanvas({-100, 150}, {500, 150}, canvas)); // crosses with both ends outside
        QVERIFY(!linkOnCanvas({-100, -50}, {-10, -60}, canvas));
        QVERIFY(linkOnCanvas({0, 0}, {0, 0}, canvas));           // a self-link at the corner
        // The quick test of the ends' box never drops a link whose curve meets
        // the canvas: links from all around it, short and long, bowed either way.
        uint64_t seed = 3;
        const auto near = [&](double span) {
            seed = (1664525u * seed + 1013904223u) % 4294967296u;
            return (double(seed) / 4294967296.0 - 0.5) * span;
        };
        for (int i = 0; i < 24000; ++i) {
            const double span = i % 3 == 0 ? 1200 : i % 3 == 1 ? 80 : 0.5;
            QPointF a(200 + near(1200), 150 + near(1000));
            if (i % 3 == 2) // short ones (a self-link has no bow) just off an edge
                a = QPointF(i % 4 < 2 ? near(12) : 400 + near(12), 150 + near(1000));
            const QPointF b(a.x() + near(span), a.y() + near(span));
            const bool curveMeets = linkBounds(a, b).adjusted(-2, -2, 2, 2).intersects(QRectF(QPointF(0, 0), canvas));
            QVERIFY2(linkOnCanvas(a, b, canvas) == curveMeets,
                qPrintable(QStringLiteral("the link from (%1, %2) to (%3, %4) is %5 where its curve %6 the canvas")
                    .arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y())
                    .arg(linkOnCanvas(a, b, canvas) ? "drawn" : "left out", curveMeets ? "meets" : "misses")));
        }
    }

    // Links of lengths 10, 20, 30 and 40 (the second touches the selection).
    void linkBudget_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QList<int>>("drawn");
        QTest::newRow("all within the budget") << 100.0 << false << QList<int>{0, 1, 2, 3};
        QTest::newRow("exactly the budget") << 100.0 << true << QList<int>{0, 1, 2, 3};
        QTest::newRow("past it, the shortest") << 60.0 << false << QList<int>{0, 1, 2};
        QTest::newRow("the selection's first") << 45.0 << true << QList<int>{0, 1};
        QTest::newRow("it stops at the first that does not fit") << 35.0 << false << QList<int>{0, 1};
        QTest::newRow("the selection's links even past the budget") << 5.0 << true << QList<int>{1};
        QTest::newRow("nothing fits") << 5.0 << false << QList<int>{};
    }
    void linkBudget()
    {
        QFETCH(double, budget);
        QFETCH(bool, selected);
        QFETCH(QList<int>, drawn);
        const std::vector<CanvasLink> links{{{0, 0}, {10, 0}, false},
                                            {{0, 0}, {0, 20}, selected},
                                            {{5, 5}, {35, 5}, false},
                                            {{0, 0}, {24, 32}, false}};
        const std::vector<int> got = linksWithinBudget(links, budget);
        QCOMPARE(QList<int>(got.begin(), got.end()), drawn);
    }

    // The budget takes the links a full sort would: the selection's, then the
    // shortest (the first of equal lengths), up to the first that does not fit.
    void linkBudgetAsFullSort_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lengths"); // lengths are drawn from 1 .. lengths: few values, many ties
        QTest::addColumn<int>("selectedEvery"); // every n-th link touches the selection; 0 for none
        QTest::addColumn<double>("budgetShare"); // of the links' whole length
        QTest::newRow("many ties, a tenth fits") << 5000 << 8 << 0 << 0.1;
        QTest::newRow("distinct lengths, half fits") << 5000 << 1000000 << 0 << 0.5;
        QTest::newRow("selection among them") << 3000 << 50 << 7 << 0.2;
        QTest::newRow("the selection alone is past it") << 2000 << 50 << 2 << 0.1;
        QTest::newRow("almost all fit") << 4000 << 100 << 0 << 0.999;
        QTest::newRow("a few links, one fits") << 20 << 5 << 0 << 0.06;
        QTest::newRow("nothing fits") << 1000 << 1000 << 0 << 0.0;
    }
    void linkBudgetAsFullSort()
    {
        QFETCH(int, count);
        QFETCH(int, lengths);
        QFETCH(int, selectedEvery);
        QFETCH(double, budgetShare);
        uint64_t seed = 7;
        const auto draw = [&] {
            seed = (1664525u * seed + 1013904223u) % 4294967296u;
            return 1 + int(double(seed) / 4294967296.0 * lengths);
        };
        std::vector<CanvasLink> links;
        double whole = 0;
        for (int i = 0; i < count; ++i) {
            const int length = draw();
            whole += length;
            links.push_back({{double(i), 0}, {double(i), double(length)}, selectedEvery && i % selectedEvery == 0});
        }
        const double budget = whole * budgetShare;
        // The rule spelt out: order every link, then take from the front.
        std::vector<int> order(links.size());
        std::iota(order.begin(), order.end(), 0);
        const auto lengthOf = [&](int i) { return links[size_t(i)].b.y() - links[size_t(i)].a.y(); };
        std::sort(order.begin(), order.end(), [&](int x, int y) {
            if (links[size_t(x)].touchesSelection != links[size_t(y)].touchesSelection)
                return links[size_t(x)].touchesSelection;
            return lengthOf(x) != lengthOf(y) ? lengthOf(x) < lengthOf(y) : x < y;
        });
        std::vector<int> expected;
        double spent = 0;
        for (int i : order) {
            if (!links[size_t(i)].touchesSelection && spent + lengthOf(i) > budget)
                break;
            spent += lengthOf(i);
            expected.push_back(i);
        }
        std::sort(expected.begin(), expected.end());
        const std::vector<int> got = linksWithinBudget(links, budget);
        QVERIFY2(got == expected, qPrintable(QStringLiteral("the frame draws %1 links where the shortest that fit are %2")
            .arg(got.size()).arg(expected.size())));
    }
};

QTEST_APPLESS_MAIN(GraphViewportTest)
#include "tst_graph_viewport.moc"
