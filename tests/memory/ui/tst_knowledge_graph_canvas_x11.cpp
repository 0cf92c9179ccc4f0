// The knowledge graph canvas in a window on a private X server: whatever a
// user changes (the selection, the view, the window's size, the graph, a
// node's place), a canvas that drew the state before and then the change
// shows the same pixels as a canvas made after the change. What the canvas
// keeps between frames never outlives what it was made from.
#include "../store/MemoryServiceFixture.h"
#include "core/NotificationHub.h"
#include "memory/ui/GraphCanvasItem.h"
#include "memory/ui/KnowledgeGraphPanel.h"

#include <QQuickWindow>
#include <QtTest>

#include <functional>

using namespace velmo;

namespace {

constexpr int kNodes = 36;
// Card textures sampled from other places of the texture atlas round by a level.
constexpr int kTolerance = 2;
const QSize kWindow(640, 480);
const QSize kResized(820, 560);

QString name(int node) { return QStringLiteral("Node %1").arg(node + 1); }

// A graph whose every pair is linked: seen close, its links' strokes pass the
// frame's budget, so which links show depends on the selection.
struct Scene {
    test::MemoryServiceFixture f;
    QStringList ids;
    KnowledgeGraphPanel panel;
    QQuickWindow window;
    GraphCanvasItem* canvas = nullptr;
    long long handledTick = -1; // the newest layout frame the GUI thread heard of

    Scene()
    {
        for (int i = 0; i < kNodes; ++i)
            ids << f.document(name(i));
        for (int i = 0; i < kNodes; ++i)
            for (int j = i + 1; j < kNodes; ++j)
                f.relate(QStringLiteral("references"), ids[i], ids[j]);
        QObject::connect(&panel, &KnowledgeGraphPanel::layoutAdvanced, &panel,
            [this] { handledTick = panel.layout().publishedTick(); });
        panel.setService(f.service.get());
        panel.setShown(true);
        window.resize(kWindow);
        window.setColor(Qt::black);
    }

    GraphCanvasItem* makeCanvas()
    {
        delete canvas;
        canvas = new GraphCanvasItem(window.contentItem());
        canvas->setSize(window.size());
        QObject::connect(&window, &QWindow::widthChanged, canvas, [this](int w) { canvas->setWidth(w); });
        QObject::connect(&window, &QWindow::heightChanged, canvas, [this](int h) { canvas->setHeight(h); });
        canvas->setPanel(&panel);
        return canvas;
    }

    // The layout has cooled and the GUI thread has heard of its last frame.
    bool settled()
    {
        return panel.layout().isSettled() && handledTick == panel.layout().publishedTick()
            && !panel.viewModel()->nodes().isEmpty();
    }

    QPointF at(int node) const { return canvas->nodePosition(ids[node]); }

    // The node nearest a point given in shares of the canvas's size.
    int nearest(double sx, double sy) const
    {
        std::vector<std::pair<double, int>> byDistance;
        const QPointF point(canvas->width() * sx, canvas->height() * sy);
        for (int i = 0; i < ids.size(); ++i)
            byDistance.push_back({QLineF(at(i), point).length(), i});
        return std::min_element(byDistance.begin(), byDistance.end())->second;
    }
    int first = -1, second = -1; // the nodes a row selects
    // Off the canvas a node is selected from elsewhere (the inspector's "show in graph").
    void select(int node) { emit NotificationHub::shared().memoryInspectorOpenEntity(ids[node]); }
    void tap(int node) { canvas->tapAt(at(node)); }

    // A point of the canvas with no card under it.
    QPointF emptyPoint() const
    {
        for (int y = 4; y < int(canvas->height()); y += 12)
            for (int x = 4; x < int(canvas->width()); x += 12)
                if (canvas->nodeAt(QPointF(x, y)).isEmpty())
                    return QPointF(x, y);
        return {qQNaN(), qQNaN()};
    }

    void drag(QPointF from, QPointF by)
    {
        canvas->beginDrag(from);
        for (int step = 1; step <= 4; ++step) {
            canvas->moveDrag(from + by * step / 4.0);
            QTest::qWait(30); // a drag's moves come over a few frames
        }
        canvas->endDrag();
    }
};

// What the window shows once every card is painted: painting spreads over
// frames, so it is grabbed until two grabs agree.
QImage shown(QQuickWindow& window)
{
    QImage last = window.grabWindow();
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(20);
        QImage next = window.grabWindow();
        if (next == last)
            return next;
        last = std::move(next);
    }
    return last;
}

// Where two grabs of one window differ by more than the atlas's rounding.
struct Difference {
    int pixels = 0;
    int most = 0;
    QRect box;
    QString text() const
    {
        return QStringLiteral("%1 pixels differ, by up to %2, within (%3,%4 %5x%6)")
            .arg(pixels).arg(most).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
    }
};

Difference difference(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size()) {
        d.pixels = std::max(a.width() * a.height(), b.width() * b.height());
        d.box = QRect(QPoint(), a.size().expandedTo(b.size()));
        return d;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int by = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q))});
            if (by <= kTolerance)
                continue;
            ++d.pixels;
            d.most = std::max(d.most, by);
            d.box |= QRect(col, row, 1, 1);
        }
    return d;
}

struct Row {
    const char* name;
    std::function<void(Scene&)> before; // the state the canvas draws first
    std::function<void(Scene&)> change; // what the user does next
    const char* stale;                  // what a user sees when the canvas kept its old frame
    bool budgetBinds = false;           // the before-state leaves links out, so the selection picks them
};

// Seen close, the links' strokes pass the frame's budget: which links show
// depends on the selection.
void closeIn(Scene& s)
{
    s.panel.setScale(GraphViewport::maxScale);
    // Nodes far out on opposite sides: their links cross the canvas, the
    // longest on it, which the budget leaves out unless they are the selection's.
    s.first = s.nearest(-3, -3);
    s.second = s.nearest(4, 4);
}
void selectFirst(Scene& s) { s.tap(s.first = s.nearest(0.5, 0.5)); }

const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {"select a node", closeIn, [](Scene& s) { s.select(s.first); },
            "after selecting %1 the canvas still draws the links it drew with nothing selected", true},
        {"select another", [](Scene& s) { closeIn(s); s.select(s.first); }, [](Scene& s) { s.select(s.second); },
            "after selecting %2 the canvas still draws the links it drew for %1", true},
        {"clear the selection", [](Scene& s) { closeIn(s); s.select(s.first); },
            [](Scene& s) { s.canvas->tapAt(s.emptyPoint()); },
            "after a tap on empty space the canvas still draws the links it drew for %1", true},
        {"pan", selectFirst, [](Scene& s) { s.drag(s.emptyPoint(), QPointF(90, 60)); },
            "after a pan the links and cards stay where they were while the view moved"},
        {"zoom", selectFirst, [](Scene& s) { s.panel.wheel(0, 240); },
            "after a zoom the links and cards stay at the old zoom"},
        {"resize the window", selectFirst, [](Scene& s) { s.window.resize(kResized); },
            "after the window grew the links and cards stay placed for the old size"},
        {"graph change", selectFirst,
            [](Scene& s) {
                const QString added = s.f.document(QStringLiteral("Node new"));
                s.f.relate(QStringLiteral("references"), added, s.ids[s.first]);
                s.second = s.nearest(0.8, 0.8);
                QVERIFY2(s.f.service->deleteEntity(s.ids[s.second], s.f.context).isOk(), "a node is removed");
                QTRY_VERIFY_WITH_TIMEOUT(s.panel.viewModel()->rowById().contains(added)
                        && !s.panel.viewModel()->rowById().contains(s.ids[s.second]),
                    20000);
            },
            "after Node new was added and %2 removed the canvas still draws the old graph's links and cards"},
        {"node drag", selectFirst,
            [](Scene& s) {
                s.second = s.nearest(0.8, 0.8);
                s.drag(s.at(s.second), QPointF(120, 80));
            },
            "after %2 was dragged its links and card stay where they were"},
    };
    return table;
}

} // namespace

class KnowledgeGraphCanvasX11Test : public QObject {
    Q_OBJECT
private slots:
    void changeDrawsAsAFreshCanvas_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(rows().size()); ++i)
            QTest::newRow(rows()[size_t(i)].name) << i;
    }

    void changeDrawsAsAFreshCanvas()
    {
        QFETCH(int, row);
        const Row& r = rows()[size_t(row)];
        Scene s;
        s.makeCanvas();
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), 30000);

        r.before(s);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), 30000);
        const QImage before = shown(s.window);
        if (r.budgetBinds)
            QVERIFY2(s.panel.progressText().contains(QLatin1String("not drawn")),
                qPrintable(QStringLiteral("zoomed in, the canvas still draws every link as it did seen whole "
                                          "(progress shown: \"%1\")").arg(s.panel.progressText())));

        r.change(s);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), 30000);
        const QImage kept = shown(s.window);

        s.makeCanvas();
        const QImage fresh = shown(s.window);
        QVERIFY2(difference(fresh, before).pixels > 0, qPrintable(QStringLiteral("the change (%1) shows nothing new on screen").arg(r.name)));
        if (const Difference d = difference(kept, fresh); d.pixels > 0) {
            const QString dir = QDir::temp().filePath(QStringLiteral("velmo-graph-canvas"));
            QDir().mkpath(dir);
            const QString stem = dir + QLatin1Char('/') + QString::fromLatin1(r.name).replace(' ', '-');
            kept.save(stem + QStringLiteral("-kept.png"));
            fresh.save(stem + QStringLiteral("-fresh.png"));
            const QString seen = QString::fromLatin1(r.stale)
                                     .replace(QLatin1String("%1"), s.first < 0 ? QString() : name(s.first))
                                     .replace(QLatin1String("%2"), s.second < 0 ? QString() : name(s.second));
            QFAIL(qPrintable(QStringLiteral("%1 (it and a fresh canvas differ: %2; see %3-*.png)")
                                 .arg(seen, d.text(), stem)));
        }
    }
};

QTEST_MAIN(KnowledgeGraphCanvasX11Test)

#include "tst_knowledge_graph_canvas_x11.moc"
