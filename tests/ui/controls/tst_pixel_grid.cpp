// The pixel wave's model: the grid and its rings read from JSON, the colour of
// each dot per animation and time, the cycle, the per-frame colour pass, and
// the item's size in a window.
#include "ui/controls/PixelDotColor.h"
#include "ui/controls/PixelFrame.h"
#include "ui/controls/PixelGrid.h"
#include "ui/controls/PixelWaveClock.h"
#include "ui/controls/PixelWaveCycle.h"
#include "ui/controls/PixelWaveText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)

using namespace velmo;

Q_DECLARE_METATYPE(velmo::AnimMode)
Q_DECLARE_METATYPE(velmo::DotColor)

namespace {

QByteArray gridJson(int cols, int rows, const QList<QPoint>& lit)
{
    QJsonArray pixels;
    for (const QPoint& p : lit)
        pixels.append(QJsonObject{{"col", p.x()}, {"row", p.y()}});
    return QJsonDocument(QJsonObject{{"gridCols", cols}, {"gridRows", rows}, {"pixels", pixels}}).toJson();
}

QList<QPoint> block(int left, int top, int width, int height)
{
    QList<QPoint> cells;
    for (int r = top; r < top + height; ++r)
        for (int c = left; c < left + width; ++c)
            cells.append({c, r});
    return cells;
}

QList<int> ringSizes(const QList<PixelCellSet>& rings)
{
    QList<int> sizes;
    for (const PixelCellSet& ring : rings)
        sizes.append(int(ring.size()));
    return sizes;
}

PixelCellSet cellsOf(const QList<QPoint>& points, int cols)
{
    PixelCellSet cells;
    for (const QPoint& p : points)
        cells.insert(qint64(p.y()) * cols + p.x());
    return cells;
}

// A 3 by 3 block in the middle of a 21 by 21 grid: room for all six outer rings.
constexpr int blockGridSide = 21;
const PixelGrid& blockGrid()
{
    static const PixelGrid grid = parsePixelGrid(gridJson(blockGridSide, blockGridSide, block(9, 9, 3, 3)));
    return grid;
}

} // namespace

class TestPixelGrid : public QObject {
    Q_OBJECT

private slots:
    void rings_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<QPoint>>("lit");
        QTest::addColumn<QList<int>>("outerRingSizes");
        QTest::addColumn<QList<QPoint>>("outline");

        QList<QPoint> blockBorder = block(9, 9, 3, 3);
        blockBorder.removeAll(QPoint(10, 10));
        QTest::newRow("3x3 block with room") << 21 << 21 << block(9, 9, 3, 3)
                                             << QList<int>{16, 24, 32, 40, 48, 56} << blockBorder;
        // Rings are cut where the grid ends: two columns to the right of the block.
        QTest::newRow("3x3 block near the right edge")
            << 14 << 21 << block(9, 9, 3, 3) << QList<int>{16, 24, 23, 27, 31, 35} << blockBorder;
        // Edge cells are outline even with every neighbour on the grid lit.
        QTest::newRow("two lit columns on the left edge")
            << 5 << 3 << block(0, 0, 2, 3) << QList<int>{3, 3, 3} << block(0, 0, 2, 3);
        QList<QPoint> smallBorder = block(0, 0, 3, 3);
        smallBorder.removeAll(QPoint(1, 1));
        QTest::newRow("filled but for one column") << 4 << 3 << block(0, 0, 3, 3) << QList<int>{3} << smallBorder;
        QTest::newRow("fully lit") << 3 << 3 << block(0, 0, 3, 3) << QList<int>{} << smallBorder;
        QTest::newRow("nothing lit") << 4 << 4 << QList<QPoint>{} << QList<int>{} << QList<QPoint>{};
    }

    void rings()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QList<QPoint>, lit);
        QFETCH(QList<int>, outerRingSizes);
        QFETCH(QList<QPoint>, outline);

        const PixelGrid grid = parsePixelGrid(gridJson(cols, rows, lit));
        QCOMPARE(grid.gridCols, cols);
        QCOMPARE(grid.gridRows, rows);
        QCOMPARE(grid.pixels, cellsOf(lit, cols));
        QCOMPARE(ringSizes(grid.outerRings), outerRingSizes);
        for (const PixelCellSet& ring : grid.outerRings)
            QVERIFY(!ring.intersects(grid.pixels));
        const QList<PixelCellSet> expectedInner = outline.isEmpty() ? QList<PixelCellSet>{}
                                                                    : QList<PixelCellSet>{cellsOf(outline, cols)};
        QCOMPARE(grid.innerRings, expectedInner);
    }

    void blockRingsByDistance()
    {
        // Ring k holds exactly the cells k + 1 steps (diagonals counting one) from the block.
        const PixelGrid& grid = blockGrid();
        for (int r = 0; r < blockGridSide; ++r) {
            for (int c = 0; c < blockGridSide; ++c) {
                const int distance = std::max({0, 9 - c, c - 11, 9 - r, r - 11});
                const int expected = distance >= 1 && distance <= 6 ? distance - 1 : -1;
                QCOMPARE(grid.outerRingOf(r * blockGridSide + c), expected);
            }
        }
        QCOMPARE(grid.innerRingOf(10 * blockGridSide + 10), -1);
        QVERIFY(grid.isLit(10 * blockGridSide + 10));
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<qint64>>("pixels");

        const QList<qint64> none;
        QTest::newRow("duplicates count once")
            << QByteArray(R"({"gridCols":4,"gridRows":2,"pixels":[{"col":1,"row":0},{"col":1,"row":0},{"row":1,"col":3}]})")
            << 4 << 2 << QList<qint64>{1, 7};
        QTest::newRow("objects without col or row skipped")
            << QByteArray(R"({"gridCols":4,"gridRows":2,"pixels":[{"col":1},{"row":1},{},{"col":2,"row":1,"size":3}]})")
            << 4 << 2 << QList<qint64>{6};
        QTest::newRow("a column beyond the grid lands on a later row")
            << QByteArray(R"({"gridCols":4,"gridRows":2,"pixels":[{"col":5,"row":0}]})") << 4 << 2 << QList<qint64>{5};
        QTest::newRow("other keys ignored")
            << QByteArray(R"({"name":"x","gridCols":2,"gridRows":1,"pixels":[]})") << 2 << 1 << none;
        QTest::newRow("integral number with a fraction part of zero")
            << QByteArray(R"({"gridCols":2.0,"gridRows":1,"pixels":[{"col":1.0,"row":0}]})") << 2 << 1 << QList<qint64>{1};

        const auto empty = [&](const char* name, const char* json) {
            QTest::newRow(name) << QByteArray(json) << 0 << 0 << none;
        };
        empty("no bytes", "");
        empty("malformed JSON", R"({"gridCols":4,"gridRows":2,"pixels":[)");
        empty("not an object", R"([{"col":1,"row":0}])");
        empty("gridCols missing", R"({"gridRows":2,"pixels":[]})");
        empty("gridRows missing", R"({"gridCols":2,"pixels":[]})");
        empty("pixels missing", R"({"gridCols":2,"gridRows":2})");
        empty("gridCols a string", R"({"gridCols":"4","gridRows":2,"pixels":[]})");
        empty("gridRows a fraction", R"({"gridCols":4,"gridRows":2.5,"pixels":[]})");
        empty("pixels an object", R"({"gridCols":4,"gridRows":2,"pixels":{}})");
        empty("a pixel not an object", R"({"gridCols":4,"gridRows":2,"pixels":[[1,0]]})");
        empty("a pixel value a string", R"({"gridCols":4,"gridRows":2,"pixels":[{"col":"1","row":0}]})");
        empty("a pixel value null", R"({"gridCols":4,"gridRows":2,"pixels":[{"col":1,"row":null}]})");
        empty("no columns", R"({"gridCols":0,"gridRows":2,"pixels":[{"col":1,"row":0}]})");
        empty("negative rows", R"({"gridCols":2,"gridRows":-1,"pixels":[]})");
        empty("more cells than any title needs", R"({"gridCols":2000,"gridRows":2000,"pixels":[]})");
        empty("a row too large for an index", R"({"gridCols":4,"gridRows":2,"pixels":[{"col":1,"row":3000000000}]})");
    }

    void parse()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QList<qint64>, pixels);

        const PixelGrid grid = parsePixelGrid(json);
        QCOMPARE(grid.gridCols, cols);
        QCOMPARE(grid.gridRows, rows);
        QCOMPARE(grid.pixels, PixelCellSet(pixels.begin(), pixels.end()));
        if (cols == 0) {
            QVERIFY(grid.outerRings.isEmpty());
            QVERIFY(grid.innerRings.isEmpty());
            QVERIFY(grid.cells.empty());
        }
    }

    void dotColorPerMode_data()
    {
        QTest::addColumn<AnimMode>("mode");
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<double>("wave");
        QTest::addColumn<double>("phase");
        QTest::addColumn<DotColor>("expected");

        // On the block grid: (10,10) the block's centre, (9,9) its border,
        // (8 - k, 10) outer ring k, (2,10) seven steps away, in no ring.
        const QPoint centre(10, 10), border(9, 9), noRing(2, 10);
        const auto ring = [](int k) { return QPoint(8 - k, 10); };
        const auto row = [](const char* name, AnimMode mode, QPoint cell, double wave, double phase, DotColor expected) {
            QTest::newRow(name) << mode << cell << wave << phase << expected;
        };
        using M = AnimMode;
        using C = DotColor;
        row("outer: lit is base", M::outerPulse, centre, 0.3, 0.15, C::base);
        row("outer: wave 0 at ring 0", M::outerPulse, ring(0), 0.0, 0.0, C::primary);
        row("outer: wave 0 beside ring 0", M::outerPulse, ring(1), 0.0, 0.0, C::secondary);
        row("outer: wave 0 far from ring 0", M::outerPulse, ring(2), 0.0, 0.0, C::none);
        row("outer: wave 0.5 at ring 3", M::outerPulse, ring(3), 0.5, 0.25, C::primary);
        row("outer: wave 0.5 inside ring 3", M::outerPulse, ring(2), 0.5, 0.25, C::secondary);
        row("outer: wave 0.5 outside ring 3", M::outerPulse, ring(4), 0.5, 0.25, C::secondary);
        row("outer: wave 0.5 at ring 0", M::outerPulse, ring(0), 0.5, 0.25, C::none);
        row("outer: wave 1 held on the last ring", M::outerPulse, ring(5), 1.0, 0.5, C::primary);
        row("outer: wave 1 beside the last ring", M::outerPulse, ring(4), 1.0, 0.5, C::secondary);
        row("outer: in no ring", M::outerPulse, noRing, 0.0, 0.0, C::none);
        row("inner: outline primary all cycle", M::innerPulse, border, 0.9, 0.55, C::primary);
        row("inner: outline primary at wave 0", M::innerPulse, border, 0.0, 0.0, C::primary);
        row("inner: interior base", M::innerPulse, centre, 0.9, 0.55, C::base);
        row("inner: unlit not drawn", M::innerPulse, ring(0), 0.0, 0.0, C::none);
        row("negative: outline secondary", M::negative, border, 0.7, 0.35, C::secondary);
        row("negative: interior dim", M::negative, centre, 0.7, 0.35, C::dim);
        row("negative: ring 0 primary", M::negative, ring(0), 0.7, 0.35, C::primary);
        row("negative: ring 1 secondary", M::negative, ring(1), 0.7, 0.35, C::secondary);
        row("negative: ring 4 primary", M::negative, ring(4), 0.7, 0.35, C::primary);
        row("negative: ring 5 secondary", M::negative, ring(5), 0.7, 0.35, C::secondary);
        row("negative: in no ring", M::negative, noRing, 0.7, 0.35, C::none);
        for (const double phase : {0.125, 0.625}) {
            const QByteArray at = QByteArray::number(phase);
            row("breathe " + at + ": outline primary", M::breathe, border, 0.25, phase, C::primary);
            row("breathe " + at + ": interior base", M::breathe, centre, 0.25, phase, C::base);
            row("breathe " + at + ": ring 0 hidden", M::breathe, ring(0), 0.25, phase, C::none);
            row("breathe " + at + ": ring 1 hidden", M::breathe, ring(1), 0.25, phase, C::none);
        }
        for (const double phase : {0.375, 0.875}) {
            const QByteArray at = QByteArray::number(phase);
            row("breathe " + at + ": outline base", M::breathe, border, 0.75, phase, C::base);
            row("breathe " + at + ": ring 0 primary", M::breathe, ring(0), 0.75, phase, C::primary);
            row("breathe " + at + ": ring 1 secondary", M::breathe, ring(1), 0.75, phase, C::secondary);
            row("breathe " + at + ": in no ring", M::breathe, noRing, 0.75, phase, C::none);
        }
        // At phase 0, b is exactly one half: neither side is coloured.
        row("breathe 0: outline base", M::breathe, border, 0.0, 0.0, C::base);
        row("breathe 0: ring 0 hidden", M::breathe, ring(0), 0.0, 0.0, C::none);
    }

    void dotColorPerMode()
    {
        QFETCH(AnimMode, mode);
        QFETCH(QPoint, cell);
        QFETCH(double, wave);
        QFETCH(double, phase);
        QFETCH(DotColor, expected);

        const PixelGrid& grid = blockGrid();
        const PixelCell index = qint64(cell.y()) * grid.gridCols + cell.x();
        QCOMPARE(dotColor(grid, index, grid.isLit(index), mode, wave, phase), expected);
    }

    void dotColorWithoutRings_data()
    {
        QTest::addColumn<AnimMode>("mode");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<DotColor>("expected");

        QTest::newRow("outer, unlit") << AnimMode::outerPulse << false << DotColor::none;
        QTest::newRow("inner, lit") << AnimMode::innerPulse << true << DotColor::base;
        QTest::newRow("negative, lit") << AnimMode::negative << true << DotColor::dim;
        QTest::newRow("negative, unlit") << AnimMode::negative << false << DotColor::none;
        QTest::newRow("breathe, lit") << AnimMode::breathe << true << DotColor::base;
        QTest::newRow("breathe, unlit") << AnimMode::breathe << false << DotColor::none;
    }

    void dotColorWithoutRings()
    {
        QFETCH(AnimMode, mode);
        QFETCH(bool, lit);
        QFETCH(DotColor, expected);

        const DotPlace place{lit, -1, -1, 0, 0};
        for (const double phase : {0.0, 0.125, 0.375, 0.6, 0.99})
            QCOMPARE(dotColor(place, mode, triangleWave(phase), phase), expected);
    }

    void clock_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("phase");
        QTest::addColumn<double>("wave");

        QTest::newRow("cycle start") << 0.0 << 6.0 << 0.0 << 0.0;
        QTest::newRow("quarter, rising") << 1.5 << 6.0 << 0.25 << 0.5;
        QTest::newRow("half, top") << 3.0 << 6.0 << 0.5 << 1.0;
        QTest::newRow("three quarters, falling") << 4.5 << 6.0 << 0.75 << 0.5;
        QTest::newRow("next cycle") << 6.0 << 6.0 << 0.0 << 0.0;
        QTest::newRow("many cycles on") << 600.75 << 1.0 << 0.75 << 0.5;
        QTest::newRow("before the reference date") << -1.5 << 6.0 << 0.75 << 0.5;
    }

    void clock()
    {
        QFETCH(double, seconds);
        QFETCH(double, duration);
        QFETCH(double, phase);
        QFETCH(double, wave);

        QCOMPARE(cyclePhase(seconds, duration), phase);
        QCOMPARE(triangleWave(cyclePhase(seconds, duration)), wave);
    }

    void referenceDate()
    {
        QCOMPARE(secondsSinceReferenceDate(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
        QCOMPARE(secondsSinceReferenceDate(QDateTime(QDate(2001, 1, 1), QTime(0, 1, 2, 500), Qt::UTC)), 62.5);
        QCOMPARE(secondsSinceReferenceDate(QDateTime(QDate(2001, 1, 1), QTime(2, 0), QTimeZone(7200))), 0.0);
    }

    void cycleAdvancesModeAndPalette()
    {
        const QList<NeonPalette>& palettes = defaultNeonPalettes();
        PixelWaveCycle cycle;
        QCOMPARE(cycle.mode, AnimMode::outerPulse);
        QCOMPARE(&cycle.palette(palettes), &palettes[0]);
        const AnimMode modes[] = {AnimMode::innerPulse, AnimMode::negative, AnimMode::breathe, AnimMode::outerPulse};
        for (int firing = 1; firing <= 25; ++firing) {
            cycle.advance(true);
            QCOMPARE(cycle.cycleIndex, firing);
            QCOMPARE(cycle.mode, modes[(firing - 1) % 4]);
            QCOMPARE(&cycle.palette(palettes), &palettes[firing % 6]);
        }
    }

    void cycleStandsStillWhenNotAnimating()
    {
        PixelWaveCycle cycle;
        cycle.advance(true);
        for (int firing = 0; firing < 10; ++firing)
            cycle.advance(false);
        QCOMPARE(cycle.cycleIndex, 1);
        QCOMPARE(cycle.mode, AnimMode::innerPulse);
        QCOMPARE(&cycle.palette(defaultNeonPalettes()), &defaultNeonPalettes()[1]);
    }

    void defaultPalettes()
    {
        const float expected[6][6] = {
            {0.1f, 0.4f, 1.0f, 0.0f, 0.6f, 0.8f},   {1.0f, 0.15f, 0.45f, 0.7f, 0.0f, 0.9f},
            {0.0f, 0.85f, 0.3f, 0.0f, 0.6f, 0.2f},  {1.0f, 0.65f, 0.0f, 0.9f, 0.3f, 0.0f},
            {0.55f, 0.1f, 1.0f, 0.9f, 0.2f, 0.55f}, {0.0f, 0.7f, 0.6f, 0.0f, 0.5f, 0.4f},
        };
        const QList<NeonPalette>& palettes = defaultNeonPalettes();
        QCOMPARE(palettes.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const float* e = expected[i];
            QCOMPARE(palettes[i].primary, QColor::fromRgbF(e[0], e[1], e[2]));
            QCOMPARE(palettes[i].secondary, QColor::fromRgbF(e[3], e[4], e[5]));
        }
    }

    void colorComponents_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<DotRgba>("expected");

        QTest::newRow("opaque") << QColor(255, 128, 0) << DotRgba{255, 128, 0, 255};
        QTest::newRow("premultiplied by alpha") << QColor::fromRgbF(1, 1, 1, 0.5f) << DotRgba{128, 128, 128, 128};
        QTest::newRow("another colour model") << QColor::fromHsvF(0, 1, 1) << DotRgba{255, 0, 0, 255};
        QTest::newRow("invalid is opaque white") << QColor() << DotRgba{255, 255, 255, 255};
    }

    void colorComponents()
    {
        QFETCH(QColor, color);
        QFETCH(DotRgba, expected);
        QCOMPARE(premultiplied(rgbaComponents(color)), expected);
    }

    void framePassAgreesWithDotColor_data()
    {
        QTest::addColumn<bool>("shipped");
        QTest::addColumn<AnimMode>("mode");
        QTest::addColumn<double>("phase");

        for (const bool shipped : {false, true}) {
            for (const AnimMode mode : allAnimModes) {
                for (const double phase : {0.0, 0.2, 0.375, 0.5, 0.9}) {
                    const QByteArray name = QByteArray(shipped ? "shipped" : "block") + " mode "
                                            + QByteArray::number(int(mode)) + " phase " + QByteArray::number(phase);
                    QTest::newRow(name) << shipped << mode << phase;
                }
            }
        }
    }

    void framePassAgreesWithDotColor()
    {
        QFETCH(bool, shipped);
        QFETCH(AnimMode, mode);
        QFETCH(double, phase);

        const PixelGrid& grid = shipped ? loadPixelGrid() : blockGrid();
        const PixelFrameColors colors = frameColors(Qt::white, Qt::gray, defaultNeonPalettes()[1]);
        const double wave = triangleWave(phase);
        std::vector<DotRgba> cellColors;
        colorPixelFrame(grid, colors, mode, {wave, phase}, cellColors);
        QCOMPARE(qint64(cellColors.size()), grid.cellCount());
        for (qint64 cell = 0; cell < grid.cellCount(); ++cell) {
            const DotColor which = dotColor(grid, cell, grid.pixels.contains(cell), mode, wave, phase);
            QCOMPARE(cellColors[size_t(cell)], colorOf(which, colors));
        }
    }

    void shippedPictureParses()
    {
        const PixelGrid& grid = loadPixelGrid();
        QVERIFY(grid.gridCols > 0);
        QVERIFY(grid.gridRows > 0);
        QVERIFY(!grid.pixels.isEmpty());
        QCOMPARE(grid.innerRings.size(), 1);
        QVERIFY(!grid.outerRings.isEmpty());
        for (const PixelCell cell : grid.pixels)
            QVERIFY(cell >= 0 && cell < grid.cellCount());
        QCOMPARE(&loadPixelGrid(), &grid);
    }

    void itemTakesTheShippedGridsSize()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import Velmo.Controls\nPixelWaveText { dotSpacing: 3.5; dotSize: 2.5 }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* item = qobject_cast<PixelWaveText*>(object.get());
        QVERIFY(item);

        const PixelGrid& grid = loadPixelGrid();
        QCOMPARE(item->implicitWidth(), grid.gridCols * 3.5);
        QCOMPARE(item->implicitHeight(), grid.gridRows * 3.5);
        QCOMPARE(item->cycleDuration(), 6.0);
        QVERIFY(item->animating());

        // Drawn in a window, frame after frame while animating; when not
        // animating the picture stands still and no more frames are asked for.
        QQuickWindow window;
        window.resize(400, 200);
        item->setParentItem(window.contentItem());
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.show();
        QTRY_VERIFY(frames.count() >= 3);
        item->setAnimating(false);
        QTest::qWait(100);
        const qsizetype framesWhenStill = frames.count();
        QTest::qWait(300);
        QCOMPARE(frames.count(), framesWhenStill);
    }
};

QTEST_MAIN(TestPixelGrid)
#include "tst_pixel_grid.moc"
