// The threaded layout: frames come whole from one tick, content changes keep
// placed nodes, and pins hold.
#include "memory/ui/graph/ForceLayoutWorker.h"

#include <QtTest>

using namespace velmo;

namespace {

QStringList idsOf(int n, int from = 0)
{
    QStringList ids;
    for (int i = from; i < from + n; ++i)
        ids << QString("n%1").arg(i);
    return ids;
}

QList<std::pair<QString, QString>> chain(int n)
{
    QList<std::pair<QString, QString>> links;
    for (int i = 1; i < n; ++i)
        links.append({QString("n%1").arg(i - 1), QString("n%1").arg(i)});
    return links;
}

// The same layout stepped on this thread, for the positions of tick k.
ForceSimulation serialRun(int n, long long ticks)
{
    ForceSimulation sim;
    sim.resize(n);
    std::vector<std::pair<int, int>> links;
    for (int i = 1; i < n; ++i)
        links.push_back({i - 1, i});
    sim.setLinks(links);
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = ForceSimulation::startPosition(i);
        sim.setPosition(i, x, y);
    }
    for (long long k = 0; k < ticks; ++k)
        sim.tick();
    return sim;
}

} // namespace

class ForceLayoutWorkerTest : public QObject {
    Q_OBJECT
private slots:
    void framesComeWholeFromOneTick()
    {
        const int n = 150;
        ForceLayoutWorker worker;
        worker.setContent(idsOf(n), chain(n));
        QTRY_VERIFY_WITH_TIMEOUT(worker.publishedTick() >= 5, 5000);
        QList<ForceLayoutSnapshot> frames;
        while (frames.size() < 4) {
            const auto frame = worker.snapshot();
            if (frames.isEmpty() || frame.tick != frames.last().tick)
                frames.append(frame);
            QTest::qWait(5);
        }
        for (const auto& frame : frames) {
            const ForceSimulation expected = serialRun(n, frame.tick);
            QCOMPARE(frame.ids, idsOf(n));
            QVERIFY(frame.x == expected.xs());
            QVERIFY(frame.y == expected.ys());
        }
    }

    void contentChangeKeepsPlacedNodes()
    {
        ForceLayoutWorker worker;
        worker.setContent(idsOf(20), chain(20));
        QTRY_VERIFY_WITH_TIMEOUT(worker.publishedTick() >= 10, 5000);
        worker.setRunning(false);
        QTest::qWait(30);
        const auto before = worker.snapshot();
        // n0 leaves, n20 arrives: the others keep their places.
        QStringList next = idsOf(19, 1);
        next << "n20";
        worker.setContent(next, {});
        QTRY_COMPARE_WITH_TIMEOUT(worker.snapshot().ids, next, 5000);
        const auto after = worker.snapshot();
        for (int i = 0; i < 19; ++i) {
            QCOMPARE(after.x[size_t(i)], before.x[size_t(i + 1)]);
            QCOMPARE(after.y[size_t(i)], before.y[size_t(i + 1)]);
        }
        // The newcomer starts on the spiral at its own index.
        const auto [x, y] = ForceSimulation::startPosition(19);
        QCOMPARE(after.x.back(), x);
        QCOMPARE(after.y.back(), y);
    }

    // Unlinked nodes push each other apart, but from the spiral they settle
    // within a view: a few hundred nodes stay within a few thousand points.
    void aGraphWithoutLinksSettlesInView()
    {
        const int n = 300;
        ForceLayoutWorker worker;
        worker.setContent(idsOf(n), {});
        QTRY_VERIFY_WITH_TIMEOUT(worker.publishedTick() >= 300, 20000);
        const auto frame = worker.snapshot();
        double extent = 0.0;
        for (int i = 0; i < n; ++i)
            extent = std::max({extent, std::abs(frame.x[size_t(i)]), std::abs(frame.y[size_t(i)])});
        QVERIFY2(extent < 5000.0, QByteArray::number(extent).constData());
    }

    void pinnedNodeHoldsWhileRunning()
    {
        ForceLayoutWorker worker;
        worker.setContent(idsOf(10), chain(10));
        worker.pin("n3", 500.0, -250.0);
        const long long from = worker.publishedTick();
        QTRY_VERIFY_WITH_TIMEOUT(worker.publishedTick() > from + 5, 5000);
        const auto frame = worker.snapshot();
        QCOMPARE(frame.x[3], 500.0);
        QCOMPARE(frame.y[3], -250.0);
    }
};

QTEST_GUILESS_MAIN(ForceLayoutWorkerTest)
#include "tst_force_layout_worker.moc"
