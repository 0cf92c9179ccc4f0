// Every panel kind in every layout against the frames worked out by hand in
// bottom-left coordinates (y grows upwards from the screen's bottom edge),
// converted once to Qt's top-left coordinates here; and every panel's window
// inside the screen at any scale factor.
#include "shell/PanelGeometry.h"

#include <QTest>

using namespace velmo;

namespace {

using K = PanelType;
using L = PanelLayout;

// A visible frame in bottom-left coordinates on a screen of the given height.
struct Screen {
    double x, y, width, height, screenHeight;
    QRect availableGeometry() const
    {
        return QRect(int(x), int(screenHeight - (y + height)), int(width), int(height));
    }
};

// A laptop with a dock along the bottom; a larger screen right of it with a bar along the top.
const Screen kScreens[] = {{0, 25, 1440, 875, 900}, {1440, 0, 2560, 1400, 1440}};

struct Row {
    K kind;
    L layout;
    int screen;
    bool projectVisible;
    double x, y, width, height;
};

const Row kRows[] = {
    {K::chat, L::fullHeight, 0, true, 8, 33, 403.2, 859},
    {K::chat, L::fullHeight, 0, false, 8, 33, 403.2, 859},
    {K::chat, L::compact, 0, true, 8, 112.25, 403.2, 743.75},
    {K::chat, L::compact, 0, false, 8, 112.25, 403.2, 743.75},
    {K::chat, L::docked, 0, true, 324, 33, 792, 350},
    {K::chat, L::docked, 0, false, 324, 33, 792, 350},
    {K::chat, L::zen, 0, true, 8, 33, 944, 859},
    {K::chat, L::zen, 0, false, 8, 33, 944, 859},
    {K::chat, L::spotlight, 0, true, 338.4, 316.6667, 763.2, 291.6667},
    {K::chat, L::spotlight, 0, false, 338.4, 316.6667, 763.2, 291.6667},
    {K::project, L::fullHeight, 0, true, 1144, 33, 288, 859},
    {K::project, L::fullHeight, 0, false, 1144, 33, 288, 859},
    {K::project, L::compact, 0, true, 1144, 112.25, 288, 743.75},
    {K::project, L::compact, 0, false, 1144, 112.25, 288, 743.75},
    {K::project, L::docked, 0, true, 1124, 33, 288, 437.5},
    {K::project, L::docked, 0, false, 1124, 33, 288, 437.5},
    {K::project, L::zen, 0, true, 960, 33, 472, 859},
    {K::project, L::zen, 0, false, 960, 33, 472, 859},
    {K::project, L::spotlight, 0, true, 1540, 25, 288, 875},
    {K::project, L::spotlight, 0, false, 1540, 25, 288, 875},
    {K::browser, L::fullHeight, 0, true, 419.2, 33, 716.8, 859},
    {K::browser, L::fullHeight, 0, false, 419.2, 33, 1004.8, 859},
    {K::browser, L::compact, 0, true, 419.2, 112.25, 716.8, 743.75},
    {K::browser, L::compact, 0, false, 419.2, 112.25, 1004.8, 743.75},
    {K::browser, L::docked, 0, true, 324, 391, 792, 501},
    {K::browser, L::docked, 0, false, 324, 391, 792, 501},
    {K::browser, L::zen, 0, true, 8, 33, 944, 859},
    {K::browser, L::zen, 0, false, 8, 33, 944, 859},
    {K::browser, L::spotlight, 0, true, 338.4, 316.6667, 763.2, 291.6667},
    {K::browser, L::spotlight, 0, false, 338.4, 316.6667, 763.2, 291.6667},
    {K::analysis, L::fullHeight, 0, true, 419.2, 33, 716.8, 859},
    {K::analysis, L::fullHeight, 0, false, 419.2, 33, 1004.8, 859},
    {K::analysis, L::compact, 0, true, 419.2, 112.25, 716.8, 743.75},
    {K::analysis, L::compact, 0, false, 419.2, 112.25, 1004.8, 743.75},
    {K::analysis, L::docked, 0, true, 324, 391, 792, 501},
    {K::analysis, L::docked, 0, false, 324, 391, 1088, 501},
    {K::analysis, L::zen, 0, true, 8, 33, 944, 859},
    {K::analysis, L::zen, 0, false, 8, 33, 1424, 859},
    {K::analysis, L::spotlight, 0, true, 338.4, 616.3333, 763.2, 275.6667},
    {K::analysis, L::spotlight, 0, false, 338.4, 616.3333, 763.2, 275.6667},
    {K::library, L::fullHeight, 0, true, 436, 90.625, 648, 743.75},
    {K::library, L::fullHeight, 0, false, 436, 90.625, 648, 743.75},
    {K::library, L::compact, 0, true, 436, 90.625, 648, 743.75},
    {K::library, L::compact, 0, false, 436, 90.625, 648, 743.75},
    {K::library, L::docked, 0, true, 436, 90.625, 648, 743.75},
    {K::library, L::docked, 0, false, 436, 90.625, 648, 743.75},
    {K::library, L::zen, 0, true, 436, 90.625, 648, 743.75},
    {K::library, L::zen, 0, false, 436, 90.625, 648, 743.75},
    {K::library, L::spotlight, 0, true, 436, 90.625, 648, 743.75},
    {K::library, L::spotlight, 0, false, 436, 90.625, 648, 743.75},
    {K::calendar, L::fullHeight, 0, true, 360, 112.5, 720, 700},
    {K::calendar, L::fullHeight, 0, false, 360, 112.5, 720, 700},
    {K::calendar, L::compact, 0, true, 360, 112.5, 720, 700},
    {K::calendar, L::compact, 0, false, 360, 112.5, 720, 700},
    {K::calendar, L::docked, 0, true, 360, 112.5, 720, 700},
    {K::calendar, L::docked, 0, false, 360, 112.5, 720, 700},
    {K::calendar, L::zen, 0, true, 360, 112.5, 720, 700},
    {K::calendar, L::zen, 0, false, 360, 112.5, 720, 700},
    {K::calendar, L::spotlight, 0, true, 360, 112.5, 720, 700},
    {K::calendar, L::spotlight, 0, false, 360, 112.5, 720, 700},
    {K::memoryInspector, L::fullHeight, 0, true, 419.2, 33, 716.8, 859},
    {K::memoryInspector, L::fullHeight, 0, false, 419.2, 33, 1004.8, 859},
    {K::memoryInspector, L::compact, 0, true, 419.2, 112.25, 716.8, 743.75},
    {K::memoryInspector, L::compact, 0, false, 419.2, 112.25, 1004.8, 743.75},
    {K::memoryInspector, L::docked, 0, true, 324, 391, 792, 501},
    {K::memoryInspector, L::docked, 0, false, 324, 391, 1088, 501},
    {K::memoryInspector, L::zen, 0, true, 8, 33, 944, 859},
    {K::memoryInspector, L::zen, 0, false, 8, 33, 1424, 859},
    {K::memoryInspector, L::spotlight, 0, true, 338.4, 616.3333, 763.2, 275.6667},
    {K::memoryInspector, L::spotlight, 0, false, 338.4, 616.3333, 763.2, 275.6667},
    {K::knowledgeGraph, L::fullHeight, 0, true, 419.2, 33, 716.8, 859},
    {K::knowledgeGraph, L::fullHeight, 0, false, 419.2, 33, 1004.8, 859},
    {K::knowledgeGraph, L::compact, 0, true, 419.2, 112.25, 716.8, 743.75},
    {K::knowledgeGraph, L::compact, 0, false, 419.2, 112.25, 1004.8, 743.75},
    {K::knowledgeGraph, L::docked, 0, true, 324, 391, 792, 501},
    {K::knowledgeGraph, L::docked, 0, false, 324, 391, 1088, 501},
    {K::knowledgeGraph, L::zen, 0, true, 8, 33, 944, 859},
    {K::knowledgeGraph, L::zen, 0, false, 8, 33, 1424, 859},
    {K::knowledgeGraph, L::spotlight, 0, true, 338.4, 616.3333, 763.2, 275.6667},
    {K::knowledgeGraph, L::spotlight, 0, false, 338.4, 616.3333, 763.2, 275.6667},
    {K::chat, L::fullHeight, 1, true, 1448, 8, 716.8, 1384},
    {K::chat, L::fullHeight, 1, false, 1448, 8, 716.8, 1384},
    {K::chat, L::compact, 1, true, 1448, 166, 716.8, 1190},
    {K::chat, L::compact, 1, false, 1448, 166, 716.8, 1190},
    {K::chat, L::docked, 1, true, 2016, 8, 1408, 560},
    {K::chat, L::docked, 1, false, 2016, 8, 1408, 560},
    {K::chat, L::zen, 1, true, 1448, 8, 1690.6667, 1384},
    {K::chat, L::zen, 1, false, 1448, 8, 1690.6667, 1384},
    {K::chat, L::spotlight, 1, true, 2041.6, 466.6667, 1356.8, 466.6667},
    {K::chat, L::spotlight, 1, false, 2041.6, 466.6667, 1356.8, 466.6667},
    {K::project, L::fullHeight, 1, true, 3480, 8, 512, 1384},
    {K::project, L::fullHeight, 1, false, 3480, 8, 512, 1384},
    {K::project, L::compact, 1, true, 3480, 166, 512, 1190},
    {K::project, L::compact, 1, false, 3480, 166, 512, 1190},
    {K::project, L::docked, 1, true, 3432, 8, 512, 700},
    {K::project, L::docked, 1, false, 3432, 8, 512, 700},
    {K::project, L::zen, 1, true, 3146.6667, 8, 845.3333, 1384},
    {K::project, L::zen, 1, false, 3146.6667, 8, 845.3333, 1384},
    {K::project, L::spotlight, 1, true, 4100, 0, 512, 1400},
    {K::project, L::spotlight, 1, false, 4100, 0, 512, 1400},
    {K::browser, L::fullHeight, 1, true, 2172.8, 8, 1299.2, 1384},
    {K::browser, L::fullHeight, 1, false, 2172.8, 8, 1811.2, 1384},
    {K::browser, L::compact, 1, true, 2172.8, 166, 1299.2, 1190},
    {K::browser, L::compact, 1, false, 2172.8, 166, 1811.2, 1190},
    {K::browser, L::docked, 1, true, 2016, 576, 1408, 816},
    {K::browser, L::docked, 1, false, 2016, 576, 1408, 816},
    {K::browser, L::zen, 1, true, 1448, 8, 1690.6667, 1384},
    {K::browser, L::zen, 1, false, 1448, 8, 1690.6667, 1384},
    {K::browser, L::spotlight, 1, true, 2041.6, 466.6667, 1356.8, 466.6667},
    {K::browser, L::spotlight, 1, false, 2041.6, 466.6667, 1356.8, 466.6667},
    {K::analysis, L::fullHeight, 1, true, 2172.8, 8, 1299.2, 1384},
    {K::analysis, L::fullHeight, 1, false, 2172.8, 8, 1811.2, 1384},
    {K::analysis, L::compact, 1, true, 2172.8, 166, 1299.2, 1190},
    {K::analysis, L::compact, 1, false, 2172.8, 166, 1811.2, 1190},
    {K::analysis, L::docked, 1, true, 2016, 576, 1408, 816},
    {K::analysis, L::docked, 1, false, 2016, 576, 1928, 816},
    {K::analysis, L::zen, 1, true, 1448, 8, 1690.6667, 1384},
    {K::analysis, L::zen, 1, false, 1448, 8, 2544, 1384},
    {K::analysis, L::spotlight, 1, true, 2041.6, 941.3333, 1356.8, 450.6667},
    {K::analysis, L::spotlight, 1, false, 2041.6, 941.3333, 1356.8, 450.6667},
    {K::library, L::fullHeight, 1, true, 2184, 105, 1152, 1190},
    {K::library, L::fullHeight, 1, false, 2184, 105, 1152, 1190},
    {K::library, L::compact, 1, true, 2184, 105, 1152, 1190},
    {K::library, L::compact, 1, false, 2184, 105, 1152, 1190},
    {K::library, L::docked, 1, true, 2184, 105, 1152, 1190},
    {K::library, L::docked, 1, false, 2184, 105, 1152, 1190},
    {K::library, L::zen, 1, true, 2184, 105, 1152, 1190},
    {K::library, L::zen, 1, false, 2184, 105, 1152, 1190},
    {K::library, L::spotlight, 1, true, 2184, 105, 1152, 1190},
    {K::library, L::spotlight, 1, false, 2184, 105, 1152, 1190},
    {K::calendar, L::fullHeight, 1, true, 2080, 140, 1280, 1120},
    {K::calendar, L::fullHeight, 1, false, 2080, 140, 1280, 1120},
    {K::calendar, L::compact, 1, true, 2080, 140, 1280, 1120},
    {K::calendar, L::compact, 1, false, 2080, 140, 1280, 1120},
    {K::calendar, L::docked, 1, true, 2080, 140, 1280, 1120},
    {K::calendar, L::docked, 1, false, 2080, 140, 1280, 1120},
    {K::calendar, L::zen, 1, true, 2080, 140, 1280, 1120},
    {K::calendar, L::zen, 1, false, 2080, 140, 1280, 1120},
    {K::calendar, L::spotlight, 1, true, 2080, 140, 1280, 1120},
    {K::calendar, L::spotlight, 1, false, 2080, 140, 1280, 1120},
    {K::memoryInspector, L::fullHeight, 1, true, 2172.8, 8, 1299.2, 1384},
    {K::memoryInspector, L::fullHeight, 1, false, 2172.8, 8, 1811.2, 1384},
    {K::memoryInspector, L::compact, 1, true, 2172.8, 166, 1299.2, 1190},
    {K::memoryInspector, L::compact, 1, false, 2172.8, 166, 1811.2, 1190},
    {K::memoryInspector, L::docked, 1, true, 2016, 576, 1408, 816},
    {K::memoryInspector, L::docked, 1, false, 2016, 576, 1928, 816},
    {K::memoryInspector, L::zen, 1, true, 1448, 8, 1690.6667, 1384},
    {K::memoryInspector, L::zen, 1, false, 1448, 8, 2544, 1384},
    {K::memoryInspector, L::spotlight, 1, true, 2041.6, 941.3333, 1356.8, 450.6667},
    {K::memoryInspector, L::spotlight, 1, false, 2041.6, 941.3333, 1356.8, 450.6667},
    {K::knowledgeGraph, L::fullHeight, 1, true, 2172.8, 8, 1299.2, 1384},
    {K::knowledgeGraph, L::fullHeight, 1, false, 2172.8, 8, 1811.2, 1384},
    {K::knowledgeGraph, L::compact, 1, true, 2172.8, 166, 1299.2, 1190},
    {K::knowledgeGraph, L::compact, 1, false, 2172.8, 166, 1811.2, 1190},
    {K::knowledgeGraph, L::docked, 1, true, 2016, 576, 1408, 816},
    {K::knowledgeGraph, L::docked, 1, false, 2016, 576, 1928, 816},
    {K::knowledgeGraph, L::zen, 1, true, 1448, 8, 1690.6667, 1384},
    {K::knowledgeGraph, L::zen, 1, false, 1448, 8, 2544, 1384},
    {K::knowledgeGraph, L::spotlight, 1, true, 2041.6, 941.3333, 1356.8, 450.6667},
    {K::knowledgeGraph, L::spotlight, 1, false, 2041.6, 941.3333, 1356.8, 450.6667},
};

} // namespace


class TestPanelGeometry : public QObject {
    Q_OBJECT
private slots:
    void framesOfEveryKindInEveryLayout_data()
    {
        QTest::addColumn<PanelType>("kind");
        QTest::addColumn<PanelLayout>("layout");
        QTest::addColumn<bool>("projectVisible");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRectF>("expected");
        for (const Row& row : kRows) {
            const Screen& screen = kScreens[row.screen];
            const double top = screen.screenHeight - (row.y + row.height);
            const QString name = QStringLiteral("%1 %2 screen %3 project %4")
                                     .arg(QVariant::fromValue(row.kind).toString(), rawValue(row.layout))
                                     .arg(row.screen)
                                     .arg(row.projectVisible);
            QTest::newRow(qPrintable(name)) << row.kind << row.layout << row.projectVisible
                                            << screen.availableGeometry() << QRectF(row.x, top, row.width, row.height);
        }
    }

    // Windows take whole pixels: each edge lies within half a pixel of the exact one.
    void framesOfEveryKindInEveryLayout()
    {
        QFETCH(PanelType, kind);
        QFETCH(PanelLayout, layout);
        QFETCH(bool, projectVisible);
        QFETCH(QRect, available);
        QFETCH(QRectF, expected);
        const QRect frame = panelLayoutFrame(layout, projectVisible, kind, available);
        const auto near = [](double actual, double wanted) { return std::abs(actual - wanted) <= 0.5 + 1e-9; };
        QVERIFY2(near(frame.x(), expected.left()) && near(frame.y(), expected.top())
                && near(frame.x() + frame.width(), expected.right()) && near(frame.y() + frame.height(), expected.bottom()),
            qPrintable(QStringLiteral("got %1,%2 %3x%4")
                           .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // The window takes the layout's frame wherever it is no smaller than the window can be.
        const QSize minimum = panelMinimumSize(kind);
        if (frame.width() >= minimum.width() && frame.height() >= minimum.height())
            QCOMPARE(panelFrame(layout, projectVisible, kind, available), frame);
    }

    // Neighbours keep the full gap after rounding.
    void gapsBetweenNeighboursStayEight()
    {
        const QRect available = kScreens[0].availableGeometry();
        const QRect chat = panelFrame(L::fullHeight, true, K::chat, available);
        const QRect browser = panelFrame(L::fullHeight, true, K::browser, available);
        const QRect project = panelFrame(L::fullHeight, true, K::project, available);
        QCOMPARE(browser.left() - (chat.right() + 1), kPanelGap);
        QCOMPARE(project.left() - (browser.right() + 1), kPanelGap);
    }

    void withoutScreenEveryFrameIsTheFallback()
    {
        for (PanelType kind : kAllPanelTypes) {
            for (PanelLayout layout : {L::fullHeight, L::compact, L::docked, L::zen, L::spotlight})
                QCOMPARE(panelFrame(layout, false, kind, std::nullopt), QRect(100, 100, 400, 600));
        }
    }

    // A scale factor leaves fewer points of the same screen: at 2 and 3 on a
    // 1920 x 1080 screen with a bar along the top, and at 2 on a 1366 x 768
    // laptop, every panel is whole inside the available area, at least its
    // minimum size (no more than the area holds), in every layout; only the
    // project panel in spotlight lies wholly beyond the right edge.
    void everyFrameFitsTheScreenAtEveryScale_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<PanelType>("kind");
        QTest::addColumn<PanelLayout>("layout");
        QTest::addColumn<bool>("projectVisible");
        const struct {
            const char* name;
            QRect available;
        } screens[] = {
            {"1920x1080 at 1", QRect(0, 27, 1920, 1053)},
            {"1920x1080 at 2", QRect(0, 14, 960, 526)},
            {"1920x1080 at 3", QRect(0, 9, 640, 351)},
            {"1366x768 at 2", QRect(0, 0, 683, 384)},
        };
        for (const auto& screen : screens)
            for (PanelType kind : kAllPanelTypes)
                for (PanelLayout layout : {L::fullHeight, L::compact, L::docked, L::zen, L::spotlight})
                    for (bool projectVisible : {true, false})
                        QTest::addRow("%s %s %s project %d", screen.name, qPrintable(QVariant::fromValue(kind).toString()),
                            qPrintable(rawValue(layout)), projectVisible)
                            << screen.available << kind << layout << projectVisible;
    }

    void everyFrameFitsTheScreenAtEveryScale()
    {
        QFETCH(QRect, available);
        QFETCH(PanelType, kind);
        QFETCH(PanelLayout, layout);
        QFETCH(bool, projectVisible);
        const QRect frame = panelFrame(layout, projectVisible, kind, available);
        const QString got = QStringLiteral("the panel's window at %1,%2 %3x%4 on a screen of %5,%6 %7x%8")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height());
        if (kind == K::project && layout == L::spotlight) {
            QVERIFY2(frame.left() > available.right(), qPrintable(got + QStringLiteral(" shows in spotlight")));
            return;
        }
        QVERIFY2(available.contains(frame), qPrintable(got + QStringLiteral(" runs off the screen")));
        const QSize minimum = panelMinimumSize(kind, available.size());
        QVERIFY2(frame.width() >= minimum.width() && frame.height() >= minimum.height(),
            qPrintable(got + QStringLiteral(" is smaller than the window can be")));
        QVERIFY(minimum.width() <= available.width() && minimum.height() <= available.height());
    }

    void minimumSizes_data()
    {
        QTest::addColumn<PanelType>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("chat") << K::chat << QSize(280, 400);
        QTest::newRow("project") << K::project << QSize(250, 400);
        QTest::newRow("browser") << K::browser << QSize(400, 300);
        QTest::newRow("analysis") << K::analysis << QSize(600, 500);
        QTest::newRow("library") << K::library << QSize(500, 450);
        QTest::newRow("calendar") << K::calendar << QSize(500, 400);
        QTest::newRow("memoryInspector") << K::memoryInspector << QSize(720, 480);
        QTest::newRow("knowledgeGraph") << K::knowledgeGraph << QSize(800, 500);
    }

    void minimumSizes()
    {
        QFETCH(PanelType, kind);
        QFETCH(QSize, size);
        QCOMPARE(panelMinimumSize(kind), size);
    }
};

QTEST_GUILESS_MAIN(TestPanelGeometry)
#include "tst_panel_geometry.moc"
