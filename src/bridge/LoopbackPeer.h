#pragma once
// Which user a loopback TCP peer runs as: the kernel's record of the peer's
// own end of the connection (its port on ::1, to `serverPort`) names the uid
// that opened it. Asked of the socket diagnostics (one lookup), else read
// from /proc/net/tcp6.
#include <QtGlobal>
#include <optional>
#include <sys/types.h>

namespace velmo {

// None when the table cannot be read, holds no such row, or no process holds
// that end any more (its peer closed it).
std::optional<uid_t> loopbackPeerUid(quint16 peerPort, quint16 serverPort);

} // namespace velmo
