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

// Below this many links a range is sorted whole rather than split further.
constexpr std::ptrdiff_t sortedRun = 32;

} // namespace

std::vector<int> linksWithinBudget(const std::vector<CanvasLink>& links, double lengthBudget)
{
    std::vector<double> lengths(links.size());
    std::transform(links.begin(), links.end(), lengths.begin(), lengthOf);
    std::vector<int> order(links.size());
    std::iota(order.begin(), order.end(), 0);
    if (std::accumulate(lengths.begin(), lengths.end(), 0.0) <= lengthBudget)
        return order;
    // The drawing order: the selection's links, then the shortest, then the first.
    const auto before = [&](int x, int y) {
        return lengths[size_t(x)] != lengths[size_t(y)] ? lengths[size_t(x)] < lengths[size_t(y)] : x < y;
    };
    const auto others = std::stable_partition(order.begin(), order.end(),
        [&](int i) { return links[size_t(i)].touchesSelection; });
    std::sort(order.begin(), others, before);
    std::vector<int> drawn(order.begin(), others);
    double spent = 0;
    for (int i : drawn)
        spent += lengths[size_t(i)];
    // Only the links up to the first that does not fit need their order: the
    // range where the budget runs out is halved around its median until it is
    // short, so a frame sorts about the links it draws, not all on canvas.
    auto fitting = others, open = order.end();
    double fitted = spent;
    while (open - fitting > sortedRun) {
        const auto middle = fitting + (open - fitting) / 2;
        std::nth_element(fitting, middle, open, before);
        const double half = std::accumulate(fitting, middle, 0.0,
            [&](double sum, int i) { return sum + lengths[size_t(i)]; });
        if (fitted + half > lengthBudget) {
            open = middle;
        } else {
            fitted += half;
            fitting = middle;
        }
    }
    // The sums above ran in another order than the drawing's: should the
    // sorted run still fit, the rest is sorted and taken on.
    for (auto from = others; from != order.end();) {
        const auto to = open == order.end() || from != others ? order.end() : open + 1;
        std::sort(from, to, before);
        for (auto it = from; it != to; ++it) {
            if (spent + lengths[size_t(*it)] > lengthBudget) {
                std::sort(drawn.begin(), drawn.end());
                return drawn;
            }
            spent += lengths[size_t(*it)];
            drawn.push_back(*it);
        }
        from = to;
    }
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

} // namespace velmo
