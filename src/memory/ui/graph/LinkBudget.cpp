#include "LinkBudget.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmo {

namespace {

double lengthOf(const CanvasLink& link)
{
    return std::hypot(link.b.x() - link.a.x(), link.b.y() - link.a.y());
}

} // namespace

std::vector<int> linksWithinBudget(const std::vector<CanvasLink>& links, double lengthBudget)
{
    std::vector<double> lengths(links.size());
    std::transform(links.begin(), links.end(), lengths.begin(), lengthOf);
    std::vector<int> order(links.size());
    std::iota(order.begin(), order.end(), 0);
    if (std::accumulate(lengths.begin(), lengths.end(), 0.0) <= lengthBudget)
        return order;
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        if (links[size_t(x)].touchesSelection != links[size_t(y)].touchesSelection)
            return links[size_t(x)].touchesSelection;
        return lengths[size_t(x)] != lengths[size_t(y)] ? lengths[size_t(x)] < lengths[size_t(y)] : x < y;
    });
    std::vector<int> drawn;
    double spent = 0;
    for (int i : order) {
        const bool selected = links[size_t(i)].touchesSelection;
        if (!selected && spent + lengths[size_t(i)] > lengthBudget)
            break;
        spent += lengths[size_t(i)];
        drawn.push_back(i);
    }
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

} // namespace velmo
