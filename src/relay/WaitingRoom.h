#pragma once
// Who may wait beside the phone's slot while signing in. Each network (see
// peerNetwork) holds at most kPerNetwork such connections and all of them
// kTotal, so the room's cost is fixed. A connection that has shown the
// connection token (or waits for the user's answer) is never made to give way:
// an idle peer, however many addresses it has, cannot push out a phone that
// is signing in. A newcomer whose network already holds its share takes the
// place of its network's oldest idle connection that had its first step's
// time; when the room is full, a newcomer takes the place of an idle
// connection of a network holding at least two more than its own, or else of
// one that had its first step's time in a network holding more than its own,
// or else, when its network has a claim on a seat (it has not had to wait
// lately, see PeerCooldowns), of the oldest idle connection that is past its
// grace or whose network went idle before (made way, was turned away, timed
// out or closed). Otherwise it is turned away. Each displaced connection
// marks its network, which after a second mark waits and loses its claim, so
// a crowd's claims run out. The grace is what keeps a phone on a slow network
// in its seat until it shows the token, however many fresh networks come
// with a claim; the networks that went idle before are where a phone arriving
// beside reconnecting peers finds its seat. Beside a stream of more fresh
// networks than the room can hold through one grace, a newcomer finds none:
// before the token it cannot be told from the phones already waiting.
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

class WaitingRoom {
public:
    static constexpr int kTotal = 32;
    static constexpr int kPerNetwork = 2;
    // How long a connection has for its first step (the handshake with the
    // token) before it counts as idle to a newcomer from a full network.
    static constexpr int kFirstStepMs = 10000;
    // How long a connection that is the first of its network to go without
    // the token keeps its seat against newcomers with a claim: a few round
    // trips of a slow phone's network.
    static constexpr int kGraceMs = 5000;

    struct Guest {
        QString network;
        qint64 ageMs = 0;
        bool progressing = false; // showed the token, or waits for the user
        bool wentIdleBefore = false; // its network went without the token lately
    };
    enum class Refusal { none, networkFull, roomFull };
    struct Decision {
        Refusal refusal = Refusal::none;
        std::optional<int> displaced; // index into the guests
    };

    // Whether a newcomer from `network` may come in, and whom it displaces.
    static Decision admit(const QList<Guest>& guests, const QString& network, bool hasClaim = false);
};

} // namespace velmo
