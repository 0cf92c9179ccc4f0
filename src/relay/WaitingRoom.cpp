#include "relay/WaitingRoom.h"

#include <QHash>
#include <functional>

namespace velmo {
namespace {

// The oldest idle guest that `eligible` accepts.
std::optional<int> oldestIdle(const QList<WaitingRoom::Guest>& guests, const std::function<bool(const WaitingRoom::Guest&)>& eligible)
{
    std::optional<int> oldest;
    for (int i = 0; i < guests.size(); ++i) {
        if (guests[i].progressing || !eligible(guests[i]))
            continue;
        if (!oldest || guests[i].ageMs > guests[*oldest].ageMs)
            oldest = i;
    }
    return oldest;
}

} // namespace

WaitingRoom::Decision WaitingRoom::admit(const QList<Guest>& guests, const QString& network, bool hasClaim)
{
    QHash<QString, int> held;
    for (const Guest& guest : guests)
        ++held[guest.network];
    const int mine = held.value(network);
    const auto hadItsTime = [](const Guest& guest) { return guest.ageMs >= kFirstStepMs; };
    if (mine >= kPerNetwork) {
        const auto displaced = oldestIdle(guests, [&](const Guest& guest) { return guest.network == network && hadItsTime(guest); });
        return displaced ? Decision{Refusal::none, displaced} : Decision{Refusal::networkFull, std::nullopt};
    }
    if (guests.size() < kTotal)
        return {};
    // Fairness first: from the networks holding the most, the oldest idle one.
    std::optional<int> displaced;
    for (int i = 0; i < guests.size(); ++i) {
        const Guest& guest = guests[i];
        if (guest.progressing || held.value(guest.network) < mine + 2)
            continue;
        const Guest* best = displaced ? &guests[*displaced] : nullptr;
        const int bestHeld = best ? held.value(best->network) : 0;
        const int hereHeld = held.value(guest.network);
        if (!best || hereHeld > bestHeld || (hereHeld == bestHeld && guest.ageMs > best->ageMs))
            displaced = i;
    }
    if (!displaced)
        displaced = oldestIdle(guests, [&](const Guest& guest) { return held.value(guest.network) > mine && hadItsTime(guest); });
    if (!displaced && hasClaim)
        displaced = oldestIdle(guests, [](const Guest& guest) { return guest.ageMs >= kGraceMs || guest.wentIdleBefore; });
    return displaced ? Decision{Refusal::none, displaced} : Decision{Refusal::roomFull, std::nullopt};
}

} // namespace velmo
