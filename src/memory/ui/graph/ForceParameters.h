#pragma once
// The numbers of the knowledge graph's layout: the four forces and the
// cooling schedule. Defaults are the panel's own values.
#include <cmath>

namespace velmo {

struct ForceParameters {
    double chargeStrength = -210.0; // negative: nodes repel each other
    double theta = 0.9;             // Barnes-Hut opening threshold
    double distanceMin = 1.0;       // floor of the many-body distance
    double linkDistance = 150.0;
    double collideRadius = 100.0;
    double collideStrength = 0.5;
    double centerX = 0.0;
    double centerY = 0.0;
    double centerStrength = 0.08;
    double velocityDecay = 0.4;     // share of the velocity lost per tick
    double alphaMin = 0.001;
    double alphaDecay = 1.0 - std::pow(0.001, 1.0 / 300.0);
    double alphaTarget = 0.0;
};

} // namespace velmo
