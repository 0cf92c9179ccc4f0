#pragma once
// The knowledge graph's force layout over flat arrays: many-body (Barnes-Hut),
// link, collision and centring forces, in that order, with velocity decay and
// exponential cooling. Coincident points are separated by a tiny jiggle drawn
// from a fixed linear congruential generator, so every run is repeatable.
// A tick allocates nothing once the arrays have grown to the graph's size.
#include "ForceParameters.h"
#include "ForceHelperThread.h"
#include "ForceQuadtree.h"
#include "ForceVector.h"

#include <atomic>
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
    double jiggleApart(ForceVector& d, double l);
    // Inlined: the many-body walk asks it for every body that pulls.
    inline __attribute__((always_inline)) bool readyToPull(ForceVector& d, double& l, bool mayJiggle);
    void applyManyBody();
    void accumulateCharges();
    // Sums node i's many-body pull into its velocity. Without `mayJiggle` it
    // returns false, writing nothing, where a coincident point needs a jiggle.
    bool manyBodyFor(int i, bool mayJiggle);
    // One cell of node i's walk from c: adds its pull to velocity and moves c
    // on; without `mayJiggle` it returns false, changing neither, where a
    // coincident point needs a jiggle.
    inline __attribute__((always_inline)) bool pullFrom(int i, int& c, ForceVector node, ForceVector& velocity,
                                                        bool mayJiggle);
    void sumManyBody(int n);
    void sumManyBodyOver(std::atomic<int>& nextRun, int n, std::vector<int>& deferred);
    void applyLinks();
    void applyCollision();
    void gatherForks();
    void collideWithNewer(int i);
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
    // The collision pass's positions and velocities, each node's pair side
    // by side: a push reads both of a node and writes its velocity.
    std::vector<ForceVector> m_place, m_speed;
    // A collision tree cell with children: its midpoint and, per quarter,
    // the newest node under the child (-1 where there is none) and the
    // child's fork, or ~node for a leaf.
    struct Fork {
        ForceVector mid;
        int newest[4], next[4];
    };
    std::vector<Fork> m_forks; // the cells with children, in the tree's order
    std::vector<int> m_forkOf; // by cell: its fork, -1 for a leaf
    std::vector<int> m_collideStack;
    ForceQuadtree m_tree;
    // What the many-body walk reads of a tree cell, side by side: the centre
    // of its charges, the squared distance beyond which it acts as one body
    // (width² / theta², in both lanes), their sum, and how many cells its
    // subtree holds below it (none for a leaf).
    struct BodyCell {
        ForceVector centre, farBeyond;
        double charge;
        int skipBy;
    };
    std::vector<BodyCell> m_bodies;
    std::vector<int> m_order; // nodes in the order the many-body pass sums them
    std::vector<int> m_deferred, m_helperDeferred;
    static constexpr int manyBodyRun = 64; // nodes a thread takes at once
    std::unique_ptr<ForceHelperThread> m_helper;
};

} // namespace velmo
