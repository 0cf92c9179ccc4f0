#include "ForceSimulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace velmo {

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

ForceSimulation::ForceSimulation(ForceParameters parameters)
    : m_params(parameters)
{
}

void ForceSimulation::resize(int nodeCount)
{
    const size_t n = size_t(std::max(0, nodeCount));
    m_x.resize(n, 0.0);
    m_y.resize(n, 0.0);
    m_vx.resize(n, 0.0);
    m_vy.resize(n, 0.0);
    m_fx.resize(n, nan);
    m_fy.resize(n, nan);
    m_shiftedX.resize(n);
    m_shiftedY.resize(n);
    setLinks({});
}

void ForceSimulation::setLinks(const std::vector<std::pair<int, int>>& links)
{
    const int n = nodeCount();
    m_linkSource.clear();
    m_linkTarget.clear();
    m_degree.assign(size_t(n), 0);
    for (const auto& [s, t] : links) {
        if (s < 0 || t < 0 || s >= n || t >= n)
            continue; // a link to a node the layout does not have draws nothing
        m_linkSource.push_back(s);
        m_linkTarget.push_back(t);
        ++m_degree[size_t(s)];
        ++m_degree[size_t(t)];
    }
    const size_t m = m_linkSource.size();
    m_linkBias.resize(m);
    m_linkStrength.resize(m);
    for (size_t i = 0; i < m; ++i) {
        const double cs = m_degree[size_t(m_linkSource[i])], ct = m_degree[size_t(m_linkTarget[i])];
        m_linkBias[i] = cs / (cs + ct);
        m_linkStrength[i] = 1.0 / std::min(cs, ct);
    }
}

std::pair<double, double> ForceSimulation::startPosition(int i)
{
    static const double goldenAngle = M_PI * (3.0 - std::sqrt(5.0));
    const double radius = 10.0 * std::sqrt(0.5 + i);
    const double angle = i * goldenAngle;
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

void ForceSimulation::setPosition(int i, double x, double y)
{
    m_x[size_t(i)] = x;
    m_y[size_t(i)] = y;
}

void ForceSimulation::setVelocity(int i, double vx, double vy)
{
    m_vx[size_t(i)] = vx;
    m_vy[size_t(i)] = vy;
}

void ForceSimulation::pin(int i, double x, double y)
{
    m_fx[size_t(i)] = x;
    m_fy[size_t(i)] = y;
    m_x[size_t(i)] = x;
    m_y[size_t(i)] = y;
}

void ForceSimulation::unpin(int i)
{
    m_fx[size_t(i)] = nan;
    m_fy[size_t(i)] = nan;
}

double ForceSimulation::jiggle()
{
    m_seed = (1664525u * m_seed + 1013904223u) % 4294967296u;
    return (double(m_seed) / 4294967296.0 - 0.5) * 1e-6;
}

void ForceSimulation::tick()
{
    m_alpha += (m_params.alphaTarget - m_alpha) * m_params.alphaDecay;
    if (nodeCount() == 0)
        return;
    applyManyBody();
    applyLinks();
    applyCollision();
    applyCentre();
    integrate();
}

void ForceSimulation::applyManyBody()
{
    // Without strength every cell's charge is zero and pulls nothing; with
    // it no cell's is, so the walk need not look.
    if (m_params.chargeStrength == 0.0)
        return;
    const int n = nodeCount();
    m_tree.build(m_x.data(), m_y.data(), n);
    accumulateCharges();
    sumManyBody(n);
}

// Each cell's summed strength and the strength-weighted centre of its
// children, children first: they follow their parent in the tree's order.
void ForceSimulation::accumulateCharges()
{
    const int cells = m_tree.cellCount();
    m_bodies.resize(size_t(cells));
    const double strength = m_params.chargeStrength;
    const double theta2 = m_params.theta * m_params.theta;
    for (int c = cells - 1; c >= 0; --c) {
        BodyCell& body = m_bodies[size_t(c)];
        const double width = m_tree.width(c);
        const double farBeyond = width * width / theta2;
        body.farBeyond = ForceVector{farBeyond, farBeyond};
        body.skipBy = m_tree.skip(c) - c - 1;
        if (m_tree.isLeaf(c)) {
            const size_t head = size_t(m_tree.head(c));
            body.centre = ForceVector{m_x[head], m_y[head]};
            double sum = 0.0;
            for (int p = m_tree.pointCount(c); p > 0; --p)
                sum += strength;
            body.charge = sum;
            continue;
        }
        double sum = 0.0, weight = 0.0, x = 0.0, y = 0.0;
        for (int child = c + 1; child < m_tree.skip(c); child = m_tree.skip(child)) {
            const double charge = m_bodies[size_t(child)].charge;
            const double magnitude = std::abs(charge);
            if (magnitude == 0.0)
                continue;
            sum += charge;
            weight += magnitude;
            x += magnitude * m_bodies[size_t(child)].centre[0];
            y += magnitude * m_bodies[size_t(child)].centre[1];
        }
        body.centre = ForceVector{x, y} / weight;
        body.charge = sum;
    }
}

// Nodes are summed in the tree's order, where neighbours follow each other
// and walk nearly the same cells. A sum writes only its own node, so the
// order changes nothing but that of the jiggle draws: a node that needs one
// is left to a pass after all others, in index order, where the draws come
// as they would node after node. With a helper, the threads share the runs.
void ForceSimulation::sumManyBody(int n)
{
    m_order.clear();
    for (int k = 0; k < m_tree.placedCount(); ++k)
        m_order.push_back(m_tree.placedPoint(k));
    for (int i = 0; i < n; ++i)
        if (m_tree.leafOf(i) < 0)
            m_order.push_back(i);
    m_deferred.clear();
    if (m_helper && n >= parallelThreshold) {
        // Nodes walk trees of unlike depth: the two threads take runs of the
        // order as their walks come free rather than a half each.
        std::atomic<int> nextRun{0};
        const auto takeRuns = [this, n, &nextRun](std::vector<int>& deferred) {
            sumManyBodyOver(nextRun, n, deferred);
        };
        m_helperDeferred.clear();
        m_helper->start([this, takeRuns] { takeRuns(m_helperDeferred); });
        takeRuns(m_deferred);
        m_helper->wait();
        m_deferred.insert(m_deferred.end(), m_helperDeferred.begin(), m_helperDeferred.end());
    } else {
        std::atomic<int> nextRun{0};
        sumManyBodyOver(nextRun, n, m_deferred);
    }
    std::sort(m_deferred.begin(), m_deferred.end());
    for (int i : m_deferred)
        manyBodyFor(i, true);
}

namespace {
// One node's walk down the many-body tree, part way.
struct BodyWalk {
    int node = -1;
    int cell = 0;
    ForceVector at{}, velocity{};
};
using BodyMask = long long __attribute__((vector_size(16)));
// Lane by lane: a where the mask is set, else b, bit for bit.
inline ForceVector select(BodyMask mask, ForceVector a, ForceVector b)
{
    return ForceVector((BodyMask(a) & mask) | (BodyMask(b) & ~mask));
}
}

// Sums the many-body order's nodes, taking runs of it from nextRun as the
// walks come free (the threads share it), and leaves out and lists those
// that need a jiggle. A walk is a chain of loads each waiting on the
// last, so several nodes walk at once, a cell each in turn: their chains
// overlap, and the common cell costs no branch that could go either way.
// Each node still adds its pulls in its own walk's order.
void ForceSimulation::sumManyBodyOver(std::atomic<int>& nextRun, int n, std::vector<int>& deferred)
{
    const BodyCell* bodies = m_bodies.data();
    const int cells = int(m_bodies.size());
    const double alpha = m_alpha;
    const double distanceMin2 = m_params.distanceMin * m_params.distanceMin;
    int next = 0, to = 0, walking = 0;
    const auto begin = [&](BodyWalk& w) {
        if (next >= to && cells > 0) {
            next = nextRun.fetch_add(manyBodyRun, std::memory_order_relaxed);
            to = std::min(next + manyBodyRun, n);
        }
        if (next >= to || cells == 0) {
            w.node = -1;
            return false;
        }
        const size_t i = size_t(m_order[size_t(next++)]);
        w = {int(i), 0, ForceVector{m_x[i], m_y[i]}, ForceVector{m_vx[i], m_vy[i]}};
        return true;
    };
    const ForceVector zero = {0.0, 0.0}, closest = {distanceMin2, distanceMin2};
    const auto step = [&](BodyWalk& w) __attribute__((always_inline)) {
        if (w.node < 0)
            return;
        const BodyCell& body = bodies[w.cell];
        const ForceVector d = body.centre - w.at;
        const ForceVector square = d * d;
        // Both lanes hold the squared length: a sum is the same either way round.
        const ForceVector l = square + __builtin_shuffle(square, BodyMask{1, 0});
        const BodyMask far = body.farBeyond < l;
        const long long farLane = far[0];
        // A far cell on an axis of the node or nearer than the least
        // distance, and any leaf that is not far, take the long way.
        const BodyMask odd = (d == zero) | (l < closest);
        const bool rare = ((odd[0] | odd[1]) & farLane) | (~farLane & -(long long)(body.skipBy == 0));
        if (rare) [[unlikely]] {
            if (!pullFrom(w.node, w.cell, w.at, w.velocity, false)) {
                deferred.push_back(w.node);
                walking -= !begin(w);
                return;
            }
        } else {
            // A far cell pulls as one body; a near one is opened. Masks pick
            // the lanes without a branch that could go either way.
            const ForceVector pull = d * body.charge * alpha / l;
            w.velocity = select(far, w.velocity + pull, w.velocity);
            w.cell += 1 + (body.skipBy & int(farLane));
        }
        if (w.cell >= cells) {
            m_vx[size_t(w.node)] = w.velocity[0];
            m_vy[size_t(w.node)] = w.velocity[1];
            walking -= !begin(w);
        }
    };
    BodyWalk w0, w1, w2, w3;
    walking = int(begin(w0)) + int(begin(w1)) + int(begin(w2)) + int(begin(w3));
    while (walking > 0) {
        step(w0);
        step(w1);
        step(w2);
        step(w3);
    }
}

void ForceSimulation::setThreadCount(int threads)
{
    if (threads > 1 && !m_helper)
        m_helper = std::make_unique<ForceHelperThread>();
    else if (threads <= 1)
        m_helper.reset();
}

// Readies the offset d (squared length l) to a pulling body: a zero component
// is jiggled off zero, which without `mayJiggle` is refused, and the length
// is floored at the least distance.
bool ForceSimulation::readyToPull(ForceVector& d, double& l, bool mayJiggle)
{
    if (d[0] == 0.0 || d[1] == 0.0) [[unlikely]] {
        if (!mayJiggle)
            return false;
        l = jiggleApart(d, l);
    }
    const double distanceMin2 = m_params.distanceMin * m_params.distanceMin;
    if (l < distanceMin2) l = std::sqrt(distanceMin2 * l);
    return true;
}

bool ForceSimulation::manyBodyFor(int i, bool mayJiggle)
{
    const ForceVector node = {m_x[size_t(i)], m_y[size_t(i)]};
    ForceVector velocity = {m_vx[size_t(i)], m_vy[size_t(i)]};
    const int cells = int(m_bodies.size());
    for (int c = 0; c < cells;)
        if (!pullFrom(i, c, node, velocity, mayJiggle))
            return false;
    m_vx[size_t(i)] = velocity[0];
    m_vy[size_t(i)] = velocity[1];
    return true;
}

bool ForceSimulation::pullFrom(int i, int& c, ForceVector node, ForceVector& velocity, bool mayJiggle)
{
    const BodyCell& body = m_bodies[size_t(c)];
    ForceVector d = body.centre - node;
    const ForceVector square = d * d;
    double l = square[0] + square[1];
    if (body.farBeyond[0] < l) { // far enough: the cell acts as one body
        if (!readyToPull(d, l, mayJiggle))
            return false;
        velocity += d * body.charge * m_alpha / l;
        c += 1 + body.skipBy;
        return true;
    }
    if (!m_tree.isLeaf(c)) {
        ++c;
        return true;
    }
    const int count = m_tree.pointCount(c);
    if ((m_tree.head(c) != i || count > 1) && !readyToPull(d, l, mayJiggle))
        return false;
    // Every point of the leaf but i itself pulls, one after another.
    for (int p = count - int(m_tree.leafOf(i) == c); p > 0; --p)
        velocity += d * (m_params.chargeStrength * m_alpha / l);
    ++c;
    return true;
}

// Moves a zero component of d off zero by a jiggle and returns the squared
// length l grown by it; the x draw comes first.
double ForceSimulation::jiggleApart(ForceVector& d, double l)
{
    if (d[0] == 0.0) d[0] = jiggle(), l += d[0] * d[0];
    if (d[1] == 0.0) d[1] = jiggle(), l += d[1] * d[1];
    return l;
}

void ForceSimulation::applyLinks()
{
    const size_t m = m_linkSource.size();
    for (size_t i = 0; i < m; ++i) {
        const size_t s = size_t(m_linkSource[i]), t = size_t(m_linkTarget[i]);
        double x = m_x[t] + m_vx[t] - m_x[s] - m_vx[s];
        if (x == 0.0 || std::isnan(x)) x = jiggle();
        double y = m_y[t] + m_vy[t] - m_y[s] - m_vy[s];
        if (y == 0.0 || std::isnan(y)) y = jiggle();
        double l = std::sqrt(x * x + y * y);
        l = (l - m_params.linkDistance) / l * m_alpha * m_linkStrength[i];
        x *= l;
        y *= l;
        const double b = m_linkBias[i];
        m_vx[t] -= x * b;
        m_vy[t] -= y * b;
        m_vx[s] += x * (1 - b);
        m_vy[s] += y * (1 - b);
    }
}

void ForceSimulation::applyCollision()
{
    const size_t n = m_x.size();
    m_place.resize(n);
    m_speed.resize(n);
    for (size_t i = 0; i < n; ++i) {
        m_place[i] = ForceVector{m_x[i], m_y[i]};
        m_speed[i] = ForceVector{m_vx[i], m_vy[i]};
        m_shiftedX[i] = m_x[i] + m_vx[i];
        m_shiftedY[i] = m_y[i] + m_vy[i];
    }
    m_tree.build(m_shiftedX.data(), m_shiftedY.data(), int(n));
    gatherForks();
    for (size_t i = 0; i < n; ++i)
        collideWithNewer(int(i));
    for (size_t i = 0; i < n; ++i) {
        m_vx[i] = m_speed[i][0];
        m_vy[i] = m_speed[i][1];
    }
}

// Each cell with children, as the collision walk reads it: a child's box is
// its parent's quarter, on the side of the midpoint its corner lies on.
void ForceSimulation::gatherForks()
{
    const int cells = m_tree.cellCount();
    // Forks are numbered in the tree's order, side by side.
    m_forkOf.resize(size_t(cells));
    int forks = 0;
    for (int c = 0; c < cells; ++c)
        m_forkOf[size_t(c)] = m_tree.isLeaf(c) ? -1 : forks++;
    m_forks.resize(size_t(forks));
    // A walk takes one entry off and puts at most four on.
    m_collideStack.resize(size_t(3 * cells + 4));
    for (int c = 0; c < cells; ++c) {
        if (m_tree.isLeaf(c))
            continue;
        Fork& fork = m_forks[size_t(m_forkOf[size_t(c)])];
        fork.mid = (m_tree.lower(c) + m_tree.upper(c)) / 2;
        for (int q = 0; q < 4; ++q)
            fork.newest[q] = -1, fork.next[q] = 0;
        for (int child = c + 1; child < m_tree.skip(c); child = m_tree.skip(child)) {
            const ForceVector corner = m_tree.lower(child);
            const int q = int(corner[0] == fork.mid[0]) | int(corner[1] == fork.mid[1]) << 1;
            fork.newest[q] = m_tree.newest(child);
            fork.next[q] = m_tree.isLeaf(child) ? ~m_tree.head(child) : m_forkOf[size_t(child)];
        }
    }
}

// Pushes node i apart from each newer node its circle overlaps. Each pair is
// taken once, from its older node, so subtrees of older nodes are passed
// over; of coincident nodes only the newest collides, as in the reference.
// The walk takes the leaves in the tree's order: each cell it opens puts its
// children to visit on a stack, chosen from the cell's own record (a leaf by
// its node, whatever its box: its node may have been pushed out of it; a
// cell with children by its quarter's reach), so a child passed over is
// never read.
void ForceSimulation::collideWithNewer(int i)
{
    // Every node has the same radius, so each cell's largest radius is it.
    const double r0 = m_params.collideRadius, r = r0 + r0;
    const double share = r0 * r0 / (r0 * r0 + r0 * r0);
    const double strength = m_params.collideStrength;
    ForceVector velocity = m_speed[size_t(i)];
    const ForceVector at = m_place[size_t(i)] + velocity;
    const ForceVector reachLow = at - r, reachHigh = at + r;
    if (m_tree.cellCount() == 0 || m_tree.newest(0) <= i)
        return;
    int* stack = m_collideStack.data();
    int top = 0;
    if (m_tree.isLeaf(0)) {
        stack[top++] = ~m_tree.head(0);
    } else {
        const auto apart = (m_tree.lower(0) > reachHigh) | (m_tree.upper(0) < reachLow);
        if (apart[0] || apart[1])
            return;
        stack[top++] = 0;
    }
    while (top > 0) {
        const int entry = stack[--top];
        if (entry >= 0) {
            // The cell overlaps the reach: a quarter does unless the
            // midpoint leaves it on the far side.
            const Fork& fork = m_forks[size_t(entry)];
            const auto low = fork.mid < reachLow, high = fork.mid > reachHigh;
            const bool side[2][2] = {{!low[0], !high[0]}, {!low[1], !high[1]}};
            for (int q = 3; q >= 0; --q) {
                const int next = fork.next[q];
                stack[top] = next;
                top += (fork.newest[q] > i) & ((next < 0) | (side[0][q & 1] & side[1][q >> 1]));
            }
            continue;
        }
        const size_t j = size_t(~entry);
        ForceVector d = at - m_place[j] - m_speed[j];
        const ForceVector square = d * d;
        double l = square[0] + square[1];
        const bool overlaps = l < r * r; // NaN positions collide with nothing
        // Coincident on an axis is rare: the common case makes no call.
        if (overlaps & ((d[0] == 0.0) | (d[1] == 0.0))) [[unlikely]]
            l = jiggleApart(d, l);
        // Whether it overlaps is a mask, not a branch that could go either way.
        l = std::sqrt(l);
        d *= (r - l) / l * strength;
        const BodyMask push = -BodyMask{overlaps, overlaps};
        velocity = select(push, velocity + d * share, velocity);
        m_speed[j] = select(push, m_speed[j] - d * (1 - share), m_speed[j]);
    }
    m_speed[size_t(i)] = velocity;
}

void ForceSimulation::applyCentre()
{
    const size_t n = m_x.size();
    double sx = 0.0, sy = 0.0;
    for (size_t i = 0; i < n; ++i) {
        sx += m_x[i];
        sy += m_y[i];
    }
    sx = (sx / double(n) - m_params.centerX) * m_params.centerStrength;
    sy = (sy / double(n) - m_params.centerY) * m_params.centerStrength;
    for (size_t i = 0; i < n; ++i) {
        m_x[i] -= sx;
        m_y[i] -= sy;
    }
}

void ForceSimulation::integrate()
{
    const double keep = 1.0 - m_params.velocityDecay;
    const size_t n = m_x.size();
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(m_fx[i])) {
            m_vx[i] *= keep;
            m_x[i] += m_vx[i];
        } else {
            m_x[i] = m_fx[i];
            m_vx[i] = 0.0;
        }
        if (std::isnan(m_fy[i])) {
            m_vy[i] *= keep;
            m_y[i] += m_vy[i];
        } else {
            m_y[i] = m_fy[i];
            m_vy[i] = 0.0;
        }
    }
}

} // namespace velmo
