// The layout's quadtree, checked by its rules rather than by its steps: each
// point with a position sits in one leaf with exactly the points it coincides
// with, every cell is a quadrant of its parent and is split only while it
// holds two spots, a walk's skips and newest points match the cells below,
// and the placed points are listed leaf by leaf.
#include "memory/ui/graph/ForceQuadtree.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

using namespace velmo;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Points {
    std::vector<double> x, y;
    int count() const { return int(x.size()); }
    bool placed(int i) const { return !std::isnan(x[size_t(i)]) && !std::isnan(y[size_t(i)]); }
};

Points spread(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-500.0, 500.0);
    Points p;
    for (int i = 0; i < n; ++i) {
        p.x.push_back(pos(rng));
        p.y.push_back(pos(rng));
    }
    return p;
}

Points coincidentGroups()
{
    Points p = spread(20, 4);
    const double spots[][2] = {{0, 0}, {12.5, -3}, {-40, 40}, {12.5, -3.0000001}};
    for (int i = 0; i < 40; ++i) {
        p.x.push_back(spots[i % 4][0]);
        p.y.push_back(spots[i % 4][1]);
    }
    return p;
}

Points withoutPositions(Points p, std::initializer_list<int> unplacedX, std::initializer_list<int> unplacedY)
{
    for (int i : unplacedX)
        p.x[size_t(i)] = nan;
    for (int i : unplacedY)
        p.y[size_t(i)] = nan;
    return p;
}

Points listed(std::initializer_list<std::pair<double, double>> points)
{
    Points p;
    for (const auto& [x, y] : points) {
        p.x.push_back(x);
        p.y.push_back(y);
    }
    return p;
}

std::vector<int> childrenOf(const ForceQuadtree& tree, int c)
{
    std::vector<int> children;
    for (int child = c + 1; child < tree.skip(c); child = tree.skip(child))
        children.push_back(child);
    return children;
}

// Which quadrant of its parent a cell's box is (top before bottom, left
// before right), -1 for none.
int quadrantOf(const ForceQuadtree& tree, int parent, int child)
{
    const ForceVector lo = tree.lower(parent), hi = tree.upper(parent);
    const ForceVector mid = (lo + hi) / 2;
    for (int q = 0; q < 4; ++q) {
        const ForceVector x = q & 1 ? ForceVector{mid[0], hi[0]} : ForceVector{lo[0], mid[0]};
        const ForceVector y = q & 2 ? ForceVector{mid[1], hi[1]} : ForceVector{lo[1], mid[1]};
        if (tree.lower(child)[0] == x[0] && tree.upper(child)[0] == x[1] && tree.lower(child)[1] == y[0]
            && tree.upper(child)[1] == y[1])
            return q;
    }
    return -1;
}

QString rootFault(const ForceQuadtree& tree, const Points& p)
{
    double lx = INFINITY, ly = INFINITY;
    for (int i = 0; i < p.count(); ++i)
        if (p.placed(i))
            lx = std::min(lx, p.x[size_t(i)]), ly = std::min(ly, p.y[size_t(i)]);
    if (std::isinf(lx))
        return tree.cellCount() == 0 ? QString() : QStringLiteral("cells without any placed point");
    if (tree.cellCount() == 0 || tree.skip(0) != tree.cellCount())
        return QStringLiteral("the root's walk does not span every cell");
    const double width = tree.width(0);
    if (tree.lower(0)[0] != std::floor(lx) || tree.lower(0)[1] != std::floor(ly)
        || tree.upper(0)[1] - tree.lower(0)[1] != width || std::exp2(std::round(std::log2(width))) != width)
        return QStringLiteral("the root is not a power-of-two square from the floor of the lower corner");
    return {};
}

QString leafFault(const ForceQuadtree& tree, const Points& p)
{
    std::map<int, std::vector<int>> pointsOf;
    std::map<std::pair<double, double>, int> leafAt;
    for (int i = 0; i < p.count(); ++i) {
        const int leaf = tree.leafOf(i);
        if (!p.placed(i)) {
            if (leaf != -1)
                return QString("point %1 has no position but a leaf").arg(i);
            continue;
        }
        if (leaf < 0 || !tree.isLeaf(leaf))
            return QString("point %1 is in no leaf").arg(i);
        const double x = p.x[size_t(i)], y = p.y[size_t(i)];
        if (x < tree.lower(leaf)[0] || y < tree.lower(leaf)[1] || x >= tree.upper(leaf)[0] || y >= tree.upper(leaf)[1])
            return QString("point %1 lies outside its leaf").arg(i);
        if (leafAt.try_emplace({x, y}, leaf).first->second != leaf)
            return QString("point %1 is apart from the points on its spot").arg(i);
        pointsOf[leaf].push_back(i);
    }
    for (int c = 0; c < tree.cellCount(); ++c) {
        if (!tree.isLeaf(c))
            continue;
        const auto& points = pointsOf[c];
        if (int(points.size()) != tree.pointCount(c) || points.empty() || points.back() != tree.head(c))
            return QString("leaf %1 does not count its points or is not headed by the newest").arg(c);
        for (int i : points)
            if (p.x[size_t(i)] != p.x[size_t(points[0])] || p.y[size_t(i)] != p.y[size_t(points[0])])
                return QString("leaf %1 holds two spots").arg(c);
    }
    return {};
}

QString cellFault(const ForceQuadtree& tree)
{
    for (int c = 0; c < tree.cellCount(); ++c) {
        int leaves = 0, newest = -1;
        for (int d = c; d < tree.skip(c); ++d)
            if (tree.isLeaf(d))
                ++leaves, newest = std::max(newest, tree.head(d));
        if (tree.newest(c) != newest)
            return QString("cell %1 names %2 as its newest point, not %3").arg(c).arg(tree.newest(c)).arg(newest);
        if (tree.isLeaf(c)) {
            if (tree.skip(c) != c + 1)
                return QString("leaf %1 does not skip to the next cell").arg(c);
            continue;
        }
        if (leaves < 2)
            return QString("cell %1 is split around a single spot").arg(c);
        int previous = -1;
        for (int child : childrenOf(tree, c)) {
            const int quadrant = quadrantOf(tree, c, child);
            if (quadrant <= previous)
                return QString("cell %1 is not a later quadrant of cell %2").arg(child).arg(c);
            previous = quadrant;
        }
    }
    return {};
}

// The placed points come each once, leaf after leaf in visiting order.
QString orderFault(const ForceQuadtree& tree, const Points& p)
{
    std::vector<int> seen(size_t(p.count()), 0);
    int previousLeaf = -1;
    for (int k = 0; k < tree.placedCount(); ++k) {
        const int i = tree.placedPoint(k);
        if (i < 0 || i >= p.count() || !p.placed(i) || seen[size_t(i)]++)
            return QString("point %1 is listed as placed wrongly or twice").arg(i);
        if (tree.leafOf(i) < previousLeaf)
            return QString("point %1 is listed before the points of an earlier leaf").arg(i);
        previousLeaf = tree.leafOf(i);
    }
    for (int i = 0; i < p.count(); ++i)
        if (p.placed(i) && !seen[size_t(i)])
            return QString("placed point %1 is not listed").arg(i);
    return {};
}

QString faultIn(const ForceQuadtree& tree, const Points& p)
{
    for (const QString& fault : {rootFault(tree, p), leafFault(tree, p), cellFault(tree), orderFault(tree, p)})
        if (!fault.isEmpty())
            return fault;
    return {};
}

// Coordinates laid at the very end of a readable page: a build that reads
// past the count it is given faults at once instead of passing unseen.
class PageEndArray {
public:
    explicit PageEndArray(const std::vector<double>& values)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t bytes = values.size() * sizeof(double);
        m_length = (bytes + page - 1) / page * page + page;
        m_base = static_cast<char*>(mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_base + m_length - page, page, PROT_NONE);
        m_data = reinterpret_cast<double*>(m_base + m_length - page - bytes);
        std::copy(values.begin(), values.end(), m_data);
    }
    ~PageEndArray() { munmap(m_base, m_length); }
    PageEndArray(const PageEndArray&) = delete;
    PageEndArray& operator=(const PageEndArray&) = delete;
    const double* data() const { return m_data; }

private:
    char* m_base = nullptr;
    size_t m_length = 0;
    double* m_data = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Points)

class ForceQuadtreeTest : public QObject {
    Q_OBJECT
private slots:
    void keepsItsRules_data()
    {
        QTest::addColumn<Points>("points");
        QTest::newRow("one point") << listed({{3.5, -2.25}});
        QTest::newRow("spread") << spread(300, 1);
        QTest::newRow("coincident groups") << coincidentGroups();
        QTest::newRow("all on one spot") << listed({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
        QTest::newRow("on cell boundaries")
            << listed({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}, {2, 2}, {-1, -1}, {0.5, 3}});
        QTest::newRow("a hair apart") << listed({{1, 1}, {1 + 1e-9, 1}, {1, 1 + 1e-12}, {1e-300, 0}});
        QTest::newRow("some without a position") << withoutPositions(spread(50, 2), {0, 7}, {7, 30});
        QTest::newRow("none with a position") << withoutPositions(spread(3, 3), {0, 1}, {2});
        QTest::newRow("nothing") << Points{};
    }
    void keepsItsRules()
    {
        QFETCH(Points, points);
        ForceQuadtree tree;
        tree.build(points.x.data(), points.y.data(), points.count());
        const QString fault = faultIn(tree, points);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A rebuild starts from the last build's order; it must still hold the
    // new points, and only them.
    void rebuildHoldsTheNewPoints_data()
    {
        QTest::addColumn<Points>("before");
        QTest::addColumn<Points>("after");
        const Points spreadOut = spread(120, 5);
        Points moved = spreadOut;
        for (double& x : moved.x)
            x += 0.75;
        QTest::newRow("moved") << spreadOut << moved;
        QTest::newRow("another point left out")
            << withoutPositions(spreadOut, {3}, {}) << withoutPositions(spreadOut, {}, {90});
        QTest::newRow("grown") << spreadOut << spread(180, 6);
        QTest::newRow("shrunk") << spreadOut << spread(40, 7);
        QTest::newRow("spots merged") << spread(40, 8) << coincidentGroups();
        // As many placed points as before, but the last build's newest is
        // past the new count: the graph lost a node while one had no place.
        QTest::newRow("shrunk past a point left out") << withoutPositions(spreadOut, {3}, {}) << spread(119, 9);
    }
    void rebuildHoldsTheNewPoints()
    {
        QFETCH(Points, before);
        QFETCH(Points, after);
        ForceQuadtree tree;
        tree.build(before.x.data(), before.y.data(), before.count());
        const PageEndArray xs(after.x), ys(after.y);
        tree.build(xs.data(), ys.data(), after.count());
        const QString fault = faultIn(tree, after);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_GUILESS_MAIN(ForceQuadtreeTest)
#include "tst_force_quadtree.moc"
