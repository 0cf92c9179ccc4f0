#pragma once
// One published frame of the layout: every node's position from a single tick.
#include <QString>
#include <QStringList>
#include <vector>

namespace velmo {

struct ForceLayoutSnapshot {
    QStringList ids;          // node order of the positions
    std::vector<double> x, y;
    long long tick = 0;       // the tick these positions come from
};

} // namespace velmo
