#pragma once
// One published frame of the layout: every node's position from a single tick.
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace velmo {

struct ForceLayoutSnapshot {
    QStringList ids;          // node order of the positions
    std::vector<double> x, y;
    long long tick = 0;       // the tick these positions come from
    // The links as (source, target) indexes into ids, the same for every
    // frame of one content.
    std::shared_ptr<const std::vector<std::pair<int, int>>> links;
};

} // namespace velmo
