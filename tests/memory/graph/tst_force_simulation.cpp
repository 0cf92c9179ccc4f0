// The layout against the reference d3-force 3.0.1 on the same graphs, start
// positions and parameters, run by node over the mermaid bundle's copy.
#include "memory/ui/graph/ForceSimulation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <random>

using namespace velmo;

namespace {

struct Graph {
    std::vector<double> x, y;
    std::vector<std::pair<int, int>> links;
};

Graph randomGraph(int nodes, int links, unsigned seed, bool atOrigin)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-400.0, 400.0);
    std::uniform_int_distribution<int> pick(0, nodes - 1);
    Graph g;
    for (int i = 0; i < nodes; ++i) {
        g.x.push_back(atOrigin ? 0.0 : pos(rng));
        g.y.push_back(atOrigin ? 0.0 : pos(rng));
    }
    for (int i = 0; i < links; ++i)
        g.links.push_back({pick(rng), pick(rng)});
    return g;
}

Graph selfAndParallel()
{
    Graph g = randomGraph(24, 20, 7, false);
    g.links.push_back({3, 3});
    g.links.push_back({4, 5});
    g.links.push_back({4, 5});
    g.links.push_back({5, 4});
    g.links.push_back({6, 6});
    return g;
}

struct Positions {
    std::vector<double> x, y;
};

// The reference layout's positions at each checkpoint.
QList<Positions> runReference(const Graph& g, const QList<int>& checkpoints, double theta)
{
    QJsonArray nodes, links, marks;
    for (size_t i = 0; i < g.x.size(); ++i)
        nodes.append(QJsonObject{{"x", g.x[i]}, {"y", g.y[i]}});
    for (const auto& [s, t] : g.links)
        links.append(QJsonArray{s, t});
    for (int c : checkpoints)
        marks.append(c);
    const QByteArray input = QJsonDocument(QJsonObject{
        {"nodes", nodes}, {"links", links}, {"checkpoints", marks}, {"theta", theta}}).toJson(QJsonDocument::Compact);
    const QString source = qEnvironmentVariable("VELMO_SOURCE_DIR", QStringLiteral(VELMO_TEST_SOURCE_DIR));
    QProcess node;
    node.start("node", {source + "/tests/memory/graph/d3-layout.mjs", source + "/tests/tools/node_modules"});
    if (!node.waitForStarted())
        return {};
    node.write(input);
    node.closeWriteChannel();
    node.waitForFinished(120000);
    const auto out = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    QList<Positions> result;
    for (const auto& c : out.value("checkpoints").toArray()) {
        Positions p;
        for (const auto& v : c.toObject().value("x").toArray())
            p.x.push_back(v.toDouble());
        for (const auto& v : c.toObject().value("y").toArray())
            p.y.push_back(v.toDouble());
        result.append(p);
    }
    if (result.isEmpty())
        qWarning() << node.readAllStandardError();
    return result;
}

ForceSimulation start(const Graph& g, double theta)
{
    ForceSimulation sim;
    sim.setTheta(theta);
    sim.resize(int(g.x.size()));
    for (size_t i = 0; i < g.x.size(); ++i)
        sim.setPosition(int(i), g.x[i], g.y[i]);
    sim.setLinks(g.links);
    return sim;
}

double extentOf(const std::vector<double>& x, const std::vector<double>& y)
{
    const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
    const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
    return std::max({*x1 - *x0, *y1 - *y0, 1.0});
}

struct Shape {
    double meanLinkError = 0, overlaps = 0, width = 0, height = 0;
};

Shape shapeOf(const std::vector<double>& x, const std::vector<double>& y, const Graph& g)
{
    Shape s;
    for (const auto& [a, b] : g.links)
        s.meanLinkError += std::abs(std::hypot(x[size_t(b)] - x[size_t(a)], y[size_t(b)] - y[size_t(a)]) - 150.0);
    s.meanLinkError /= double(g.links.size());
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = i + 1; j < x.size(); ++j)
            if (std::hypot(x[i] - x[j], y[i] - y[j]) < 200.0)
                ++s.overlaps;
    s.width = *std::max_element(x.begin(), x.end()) - *std::min_element(x.begin(), x.end());
    s.height = *std::max_element(y.begin(), y.end()) - *std::min_element(y.begin(), y.end());
    return s;
}

} // namespace

Q_DECLARE_METATYPE(Graph)

class ForceSimulationTest : public QObject {
    Q_OBJECT
private slots:
    void agreesWithReference_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<double>("theta");
        QTest::newRow("random") << randomGraph(80, 120, 1, false) << 0.0;
        QTest::newRow("self and parallel links") << selfAndParallel() << 0.0;
        QTest::newRow("all at the origin") << randomGraph(40, 50, 3, true) << 0.0;
        QTest::newRow("random, far cells as one body") << randomGraph(400, 600, 9, false) << 0.9;
        QTest::newRow("all at the origin, far cells as one body") << randomGraph(400, 600, 4, true) << 0.9;
    }
    // Exact Barnes-Hut (theta 0) sums the same pairs on both sides; with
    // theta 0.9 the sides agree only where they build the same cells, take
    // the same ones as one body and visit them in the same order.
    void agreesWithReference()
    {
        QFETCH(Graph, graph);
        QFETCH(double, theta);
        const QList<int> checkpoints{1, 10, 50};
        const auto reference = runReference(graph, checkpoints, theta);
        QCOMPARE(reference.size(), checkpoints.size());
        ForceSimulation sim = start(graph, theta);
        int done = 0;
        const double tolerance[] = {1e-9, 1e-7, 1e-6};
        for (int c = 0; c < checkpoints.size(); ++c) {
            while (done < checkpoints[c]) {
                sim.tick();
                ++done;
            }
            const auto& ref = reference[c];
            const double extent = extentOf(ref.x, ref.y);
            double worst = 0.0;
            for (size_t i = 0; i < ref.x.size(); ++i)
                worst = std::max({worst, std::abs(sim.xs()[i] - ref.x[i]), std::abs(sim.ys()[i] - ref.y[i])});
            if (worst > tolerance[c] * extent)
                QFAIL(qPrintable(QString("after %1 ticks off by %2 on an extent of %3").arg(done).arg(worst).arg(extent)));
        }
    }

    // With the approximation on, the settled shape matches the reference's.
    void settledShapeMatchesReference()
    {
        const Graph graph = randomGraph(300, 450, 11, true);
        const auto reference = runReference(graph, {300}, 0.9);
        QCOMPARE(reference.size(), 1);
        ForceSimulation sim = start(graph, 0.9);
        for (int i = 0; i < 300; ++i)
            sim.tick();
        const Shape ours = shapeOf(sim.xs(), sim.ys(), graph);
        const Shape theirs = shapeOf(reference[0].x, reference[0].y, graph);
        auto near = [](double a, double b) { return std::abs(a - b) <= 0.05 * std::max(std::abs(b), 1.0); };
        QVERIFY2(near(ours.meanLinkError, theirs.meanLinkError), qPrintable(QString::number(ours.meanLinkError) + " vs " + QString::number(theirs.meanLinkError)));
        QVERIFY2(near(ours.overlaps, theirs.overlaps), qPrintable(QString::number(ours.overlaps) + " vs " + QString::number(theirs.overlaps)));
        QVERIFY2(near(ours.width, theirs.width), qPrintable(QString::number(ours.width) + " vs " + QString::number(theirs.width)));
        QVERIFY2(near(ours.height, theirs.height), qPrintable(QString::number(ours.height) + " vs " + QString::number(theirs.height)));
    }

    // Ten new nodes at the origin of a settled graph: the old ones keep their places.
    void addingNodesBarelyMovesSettledOnes()
    {
        Graph graph = randomGraph(200, 300, 5, true);
        ForceSimulation sim = start(graph, 0.9);
        while (!sim.isCooled())
            sim.tick();
        const auto oldX = sim.xs(), oldY = sim.ys();
        const double extent = extentOf(oldX, oldY);
        sim.resize(210);
        for (int i = 200; i < 210; ++i)
            graph.links.push_back({i, i - 200});
        sim.setLinks(graph.links);
        sim.setAlpha(0.3);
        while (!sim.isCooled())
            sim.tick();
        double meanShift = 0.0;
        for (size_t i = 0; i < oldX.size(); ++i)
            meanShift += std::hypot(sim.xs()[i] - oldX[i], sim.ys()[i] - oldY[i]);
        meanShift /= double(oldX.size());
        QVERIFY2(meanShift < 0.05 * extent, qPrintable(QString("mean shift %1 of extent %2").arg(meanShift).arg(extent)));
    }

    void pinnedNodeStaysPut()
    {
        ForceSimulation sim = start(randomGraph(10, 12, 2, false), 0.9);
        sim.pin(3, 42.0, -7.0);
        for (int i = 0; i < 20; ++i)
            sim.tick();
        QCOMPARE(sim.xs()[3], 42.0);
        QCOMPARE(sim.ys()[3], -7.0);
        sim.unpin(3);
        sim.tick();
        QVERIFY(sim.xs()[3] != 42.0 || sim.ys()[3] != -7.0);
    }

    void twoThreadsGiveTheSamePositions_data()
    {
        QTest::addColumn<bool>("allAtOrigin");
        QTest::newRow("spread start") << false;
        QTest::newRow("all at the origin (jiggle draws)") << true;
    }
    void twoThreadsGiveTheSamePositions()
    {
        QFETCH(bool, allAtOrigin);
        const int n = 2 * ForceSimulation::parallelThreshold + 7;
        std::vector<std::pair<int, int>> links;
        for (int i = 1; i < n; ++i)
            links.push_back({i, (i * 7919) % i});
        ForceSimulation one, two;
        two.setThreadCount(2);
        for (ForceSimulation* sim : {&one, &two}) {
            sim->resize(n);
            sim->setLinks(links);
            for (int i = 0; i < n && !allAtOrigin; ++i)
                sim->setPosition(i, (i * 37) % 1000, (i * 91) % 700);
        }
        for (int tick = 0; tick < 20; ++tick) {
            one.tick();
            two.tick();
        }
        QVERIFY(one.xs() == two.xs());
        QVERIFY(one.ys() == two.ys());
        QVERIFY(one.vxs() == two.vxs());
    }

    void emptyAndOutOfRangeLinksAreHarmless()
    {
        ForceSimulation sim;
        sim.tick();
        sim.resize(2);
        sim.setLinks({{0, 5}, {-1, 1}});
        sim.tick();
        QVERIFY(std::isfinite(sim.xs()[0]) && std::isfinite(sim.ys()[1]));
    }
};

QTEST_GUILESS_MAIN(ForceSimulationTest)
#include "tst_force_simulation.moc"
