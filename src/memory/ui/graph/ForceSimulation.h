#pragma once
// The knowledge graph's force layout over flat arrays: many-body (Barnes-Hut),
// link, collision and centring forces, in that order, with velocity decay and
// exponential cooling. Coincident points are separated by a tiny jiggle drawn
// from a fixed linear congruential generator, so every run is repeatable.
// A tick allocates nothing once the arrays have grown to the graph's size.
#include "ForceParameters.h"
#include "ForceHelperThread.h"
#include "ForceQuadtree.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velmo {

class ForceSimulation {
public:
    explicit ForceSimulation(ForceParameters parameters = {});

    // Node i keeps its position and velocity when it already existed; new
    // nodes start at (x, y) given by the caller via setPosition. Links are
    // (source, target) index pairs; self-links and parallel links count.
    void resize(int nodeCount);
    void setLinks(const std::vector<std::pair<int, int>>& links);

    int nodeCount() const { return int(m_x.size()); }
    void setPosition(int i, double x, double y);
    // Where node i starts when it has no place yet: d3's spiral around the
    // origin (radius 10·√(i + ½), golden angle). Nodes started on one spot
    // would repel each other with the many-body force's largest push and fly
    // apart by hundreds of points per node.
    static std::pair<double, double> startPosition(int i);
    void setVelocity(int i, double vx, double vy);
    // A pinned node stays where it is put; unpinning lets it move again.
    void pin(int i, double x, double y);
    void unpin(int i);

    const std::vector<double>& xs() const { return m_x; }
    const std::vector<double>& ys() const { return m_y; }
    const std::vector<double>& vxs() const { return m_vx; }
    const std::vector<double>& vys() const { return m_vy; }

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    void setAlphaTarget(double target) { m_params.alphaTarget = target; }
    bool isCooled() const { return m_alpha < m_params.alphaMin; }
    void setTheta(double theta) { m_params.theta = theta; }
    const ForceParameters& parameters() const { return m_params; }

    void tick();

    // Two sums the many-body force over two threads for larger graphs; the
    // result is the same as on one thread, bit for bit.
    void setThreadCount(int threads);
    static constexpr int parallelThreshold = 512;

private:
    double jiggle();
    void applyManyBody();
    struct Frame { int cell; double x0, y0, x1, y1; };
    // A stack of tree cells to visit that grows only when it must.
    struct FrameStack {
        std::vector<Frame> frames;
        std::size_t top = 0;
        void clear() { top = 0; }
        bool empty() const { return top == 0; }
        void push(const Frame& f)
        {
            if (top == frames.size())
                frames.resize(frames.size() * 2 + 64);
            frames[top++] = f;
        }
        Frame pop() { return frames[--top]; }
    };
    // Sums node i's many-body pull into its velocity. Without `mayJiggle` it
    // returns false, writing nothing, where a coincident point needs a jiggle.
    bool manyBodyFor(int i, FrameStack& stack, bool mayJiggle);
    void sumManyBody(int n);
    void applyLinks();
    void applyCollision();
    void applyCentre();
    void integrate();

    ForceParameters m_params;
    double m_alpha = 1.0;
    uint64_t m_seed = 1;
    std::vector<double> m_x, m_y, m_vx, m_vy, m_fx, m_fy;
    std::vector<int> m_linkSource, m_linkTarget;
    std::vector<double> m_linkBias, m_linkStrength;
    std::vector<int> m_degree;
    std::vector<double> m_shiftedX, m_shiftedY; // position + velocity, for collision
    ForceQuadtree m_tree;
    // Each thread's stack on its own cache line, so the two never contend.
    alignas(64) FrameStack m_stack;
    alignas(64) FrameStack m_helperStack;
    std::vector<int> m_deferred, m_helperDeferred;
    std::unique_ptr<ForceHelperThread> m_helper;
    std::vector<int> m_order; // post-order of the tree's cells
};

} // namespace velmo
