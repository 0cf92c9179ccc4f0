#include "ForceSimulation.h"

#include <algorithm>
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
    const int n = nodeCount();
    m_tree.build(m_x.data(), m_y.data(), n);
    // Post-order accumulation: each cell's summed strength and the
    // strength-weighted centre of its children.
    m_order.clear();
    m_stack.clear();
    if (m_tree.root() >= 0)
        m_stack.push({m_tree.root(), 0, 0, 0, 0});
    while (!m_stack.empty()) {
        const int c = m_stack.pop().cell;
        m_order.push_back(c);
        const auto& cell = m_tree.cell(c);
        for (int k = 0; k < 4; ++k)
            if (cell.child[k] >= 0)
                m_stack.push({cell.child[k], 0, 0, 0, 0});
    }
    const double strength = m_params.chargeStrength;
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        auto& cell = m_tree.cell(*it);
        if (cell.isLeaf()) {
            cell.x = m_x[size_t(cell.point)];
            cell.y = m_y[size_t(cell.point)];
            double sum = 0.0;
            for (int p = cell.point; p >= 0; p = m_tree.next(p))
                sum += strength;
            cell.value = sum;
            continue;
        }
        double sum = 0.0, weight = 0.0, x = 0.0, y = 0.0;
        for (int k = 0; k < 4; ++k) {
            if (cell.child[k] < 0)
                continue;
            const auto& q = m_tree.cell(cell.child[k]);
            const double c = std::abs(q.value);
            if (c == 0.0)
                continue;
            sum += q.value;
            weight += c;
            x += c * q.x;
            y += c * q.y;
        }
        cell.x = x / weight;
        cell.y = y / weight;
        cell.value = sum;
    }
    sumManyBody(n);
}

// With a helper, each half of the nodes is summed by one thread in index
// order. Jiggle draws must come in node order from the one generator, so a
// node that needs one is left to a serial pass after both halves, in order:
// the draws then match a serial run exactly.
void ForceSimulation::sumManyBody(int n)
{
    if (!m_helper || n < parallelThreshold) {
        for (int i = 0; i < n; ++i)
            manyBodyFor(i, m_stack, true);
        return;
    }
    const int half = n / 2;
    m_deferred.clear();
    m_helperDeferred.clear();
    m_helper->start([this, half, n] {
        for (int i = half; i < n; ++i)
            if (!manyBodyFor(i, m_helperStack, false))
                m_helperDeferred.push_back(i);
    });
    for (int i = 0; i < half; ++i)
        if (!manyBodyFor(i, m_stack, false))
            m_deferred.push_back(i);
    m_helper->wait();
    for (int i : m_deferred)
        manyBodyFor(i, m_stack, true);
    for (int i : m_helperDeferred)
        manyBodyFor(i, m_stack, true);
}

void ForceSimulation::setThreadCount(int threads)
{
    if (threads > 1 && !m_helper)
        m_helper = std::make_unique<ForceHelperThread>();
    else if (threads <= 1)
        m_helper.reset();
}

bool ForceSimulation::manyBodyFor(int i, FrameStack& stack, bool mayJiggle)
{
    const double theta2 = m_params.theta * m_params.theta;
    const double distanceMin2 = m_params.distanceMin * m_params.distanceMin;
    const double strength = m_params.chargeStrength;
    const double nx = m_x[size_t(i)], ny = m_y[size_t(i)];
    double vx = m_vx[size_t(i)], vy = m_vy[size_t(i)];
    stack.clear();
    if (m_tree.root() >= 0)
        stack.push({m_tree.root(), m_tree.x0(), m_tree.y0(), m_tree.x1(), m_tree.y1()});
    while (!stack.empty()) {
        const Frame f = stack.pop();
        const auto& cell = m_tree.cell(f.cell);
        if (cell.value == 0.0)
            continue;
        double x = cell.x - nx, y = cell.y - ny, l = x * x + y * y;
        const double w = f.x1 - f.x0;
        if (w * w / theta2 < l) { // far enough: the cell acts as one body
            if (!mayJiggle && (x == 0.0 || y == 0.0))
                return false;
            if (x == 0.0) x = jiggle(), l += x * x;
            if (y == 0.0) y = jiggle(), l += y * y;
            if (l < distanceMin2) l = std::sqrt(distanceMin2 * l);
            vx += x * cell.value * m_alpha / l;
            vy += y * cell.value * m_alpha / l;
            continue;
        }
        if (!cell.isLeaf()) {
            const double xm = (f.x0 + f.x1) / 2, ym = (f.y0 + f.y1) / 2;
            const int* ch = cell.child;
            if (ch[3] >= 0) stack.push({ch[3], xm, ym, f.x1, f.y1});
            if (ch[2] >= 0) stack.push({ch[2], f.x0, ym, xm, f.y1});
            if (ch[1] >= 0) stack.push({ch[1], xm, f.y0, f.x1, ym});
            if (ch[0] >= 0) stack.push({ch[0], f.x0, f.y0, xm, ym});
            continue;
        }
        if (cell.point != i || m_tree.next(cell.point) >= 0) {
            if (!mayJiggle && (x == 0.0 || y == 0.0))
                return false;
            if (x == 0.0) x = jiggle(), l += x * x;
            if (y == 0.0) y = jiggle(), l += y * y;
            if (l < distanceMin2) l = std::sqrt(distanceMin2 * l);
        }
        for (int p = cell.point; p >= 0; p = m_tree.next(p)) {
            if (p == i)
                continue;
            const double k = strength * m_alpha / l;
            vx += x * k;
            vy += y * k;
        }
    }
    m_vx[size_t(i)] = vx;
    m_vy[size_t(i)] = vy;
    return true;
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
    const int n = nodeCount();
    for (int i = 0; i < n; ++i) {
        m_shiftedX[size_t(i)] = m_x[size_t(i)] + m_vx[size_t(i)];
        m_shiftedY[size_t(i)] = m_y[size_t(i)] + m_vy[size_t(i)];
    }
    m_tree.build(m_shiftedX.data(), m_shiftedY.data(), n);
    const double r0 = m_params.collideRadius;
    // Every node has the same radius, so each occupied cell's largest radius is it.
    const double ri = r0, ri2 = ri * ri, r = ri + r0;
    const double strength = m_params.collideStrength;
    for (int i = 0; i < n; ++i) {
        const double xi = m_x[size_t(i)] + m_vx[size_t(i)];
        const double yi = m_y[size_t(i)] + m_vy[size_t(i)];
        m_stack.clear();
        if (m_tree.root() >= 0)
            m_stack.push({m_tree.root(), m_tree.x0(), m_tree.y0(), m_tree.x1(), m_tree.y1()});
        while (!m_stack.empty()) {
            const Frame f = m_stack.pop();
            const auto& cell = m_tree.cell(f.cell);
            if (cell.isLeaf()) {
                // Only the chain's head collides, as in the reference layout.
                const int j = cell.point;
                if (j > i) {
                    double x = xi - m_x[size_t(j)] - m_vx[size_t(j)];
                    double y = yi - m_y[size_t(j)] - m_vy[size_t(j)];
                    double l = x * x + y * y;
                    if (l < r * r) {
                        if (x == 0.0) x = jiggle(), l += x * x;
                        if (y == 0.0) y = jiggle(), l += y * y;
                        l = std::sqrt(l);
                        l = (r - l) / l * strength;
                        x *= l;
                        y *= l;
                        const double rj2 = r0 * r0;
                        const double share = rj2 / (ri2 + rj2);
                        m_vx[size_t(i)] += x * share;
                        m_vy[size_t(i)] += y * share;
                        m_vx[size_t(j)] -= x * (1 - share);
                        m_vy[size_t(j)] -= y * (1 - share);
                    }
                }
                continue;
            }
            if (f.x0 > xi + r || f.x1 < xi - r || f.y0 > yi + r || f.y1 < yi - r)
                continue;
            const double xm = (f.x0 + f.x1) / 2, ym = (f.y0 + f.y1) / 2;
            const int* ch = cell.child;
            if (ch[3] >= 0) m_stack.push({ch[3], xm, ym, f.x1, f.y1});
            if (ch[2] >= 0) m_stack.push({ch[2], f.x0, ym, xm, f.y1});
            if (ch[1] >= 0) m_stack.push({ch[1], xm, f.y0, f.x1, ym});
            if (ch[0] >= 0) m_stack.push({ch[0], f.x0, f.y0, xm, ym});
        }
    }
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
